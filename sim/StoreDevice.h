// The controllers whose programs only the loader handles (the KVX and XRL families): a program store
// behind "SA" commands, written in pages. A line written goes into its page's buffer; the page reaches
// the store when its last line is written, so a writer must fill a page to its end.
//
// Text models store compiled text lines; "SA" + n reads a line back, empty when it holds nothing. The
// record models (KVX-44, KVX-44F, KVX-44S and KVX-44T) store six bytes of any value per line and answer
// six blanks for a line never written; KVX-44T keeps its lines in four blocks of 2097152.
#pragma once

#include <map>
#include <string>

#include "sim/Device.h"
#include "sim/ProgramStore.h"

namespace sim {

class StoreDevice : public Device {
  public:
    // The models this device can be; the model's tag in its USB product string.
    static bool knows(const std::string& model);
    static std::string tagOf(const std::string& model);

    // capacity 0: the model's own (1785 lines, 1700 with 170-line pages, four blocks for KVX-44T).
    StoreDevice(std::shared_ptr<Clock> clock, std::string model, std::string address = "01", int baud = 9600,
                long long capacity = 0);

    std::string productString() const override;
    // A record write carries its six bytes whatever they are, zero bytes too.
    std::string usbCommandText(const unsigned char* block, int length) const override;
    const std::string& model() const { return model_; }
    long long capacity() const { return store_.capacity(); }
    int pageSize() const { return store_.pageSize(); }
    bool recordModel() const { return store_.records(); }

    // Test hooks: the lines in the store, and lines put straight into it.
    std::map<long long, std::string> storedLines() const;
    void putLine(long long index, const std::string& line);

  private:
    std::string model_;
    ProgramStore store_;
};

}  // namespace sim
