// A model of the ZRN-HV family with a paged program store of its own behind "SA" and variables of its own
// behind "V" (by default V0 to V(count - 1), "V5" or "V 5" read, at most two digits).
#pragma once

#include "sim/HvDevice.h"
#include "sim/ProgramStore.h"

namespace sim {

// What such a model keeps: store lines, lines a page, its variables, and the instruction codes its
// threads carry out.
struct StoreLayout {
    long long storeLines;
    int pageLines;
    VariableRules variables;
    const programCode::WordTable* words;
};

class HvStoreDevice : public HvDevice {
  public:
    std::map<long long, std::string> storedLines() const;
    void putLine(long long index, const std::string& line);

  protected:
    HvStoreDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry,
                  StoreLayout layout);
    long long programLines() const override;
    std::optional<std::string> storedLine(long long index) const override;
    std::optional<long long> findLine(const std::string& text) const override;

  private:
    ProgramStore programs_;
};

}  // namespace sim
