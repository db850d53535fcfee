// A model of the ZRN-HV family with a paged program store of its own behind "SA" and variables V0 to
// V(count - 1) behind "V": "V5" or "V 5" reads, "V5=12" writes; a number of more than two digits, or one
// past the last variable, is refused.
#pragma once

#include <vector>

#include "sim/HvDevice.h"
#include "sim/ProgramStore.h"

namespace sim {

// What such a model keeps: store lines, lines a page, how many variables.
struct StoreLayout {
    long long storeLines;
    int pageLines;
    int variables;
};

class HvStoreDevice : public HvDevice {
  public:
    std::map<long long, std::string> storedLines() const;
    long long variable(int n) const;  // V0 .. V(count - 1)

  protected:
    HvStoreDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry,
                  StoreLayout layout);
    long long programLines() const override;

  private:
    ProgramStore programs_;
    std::vector<long long> storeVars_;
};

}  // namespace sim
