// The table selection: which table and variant a job gets. The codes themselves are stated by the
// source-in / result-out cases (cases/), from the devices' documented codes.
#include <gtest/gtest.h>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"

namespace {

compiler::OpcodeTable tableFor(const std::string& model, std::int32_t firmware = 0,
                               bool* combinedHome = nullptr) {
    compiler::CompilerState s;
    s.jobModel = model;
    s.firmwareNumber = firmware;
    auto t = compiler::selectOpcodeTable(s);
    if (combinedHome)
        *combinedHome = s.combinedHome;
    return t;
}

int filledSlots(const compiler::OpcodeTable& table) {
    int n = 0;
    for (int slot = 0; slot < compiler::kSlotCount; ++slot)
        n += table[static_cast<compiler::Slot>(slot)].empty() ? 0 : 1;
    return n;
}

// The one table documented in full has exactly its 91 codes: no slot beyond them is filled.
TEST(OpcodeTable, ZrnHvFillsItsDocumentedSlotsOnly) {
    EXPECT_EQ(filledSlots(tableFor("ZRN-HV")), 91);
}

TEST(OpcodeTable, HomesAreCombinedExceptOnOldFirmware) {
    const struct {
        const char* model;
        std::int32_t firmware;
        bool combined;
    } cases[] = {{"ZRN-HV", 0, true},   {"KVX-43", 155, false}, {"KVX-43", 156, true}, {"KVX-42", 217, false},
                 {"KVX-42", 218, true}, {"KVX-44F", 0, true},   {"XRL-X1", 0, true}};
    for (const auto& c : cases) {
        bool combined = !c.combined;
        (void)tableFor(c.model, c.firmware, &combined);
        EXPECT_EQ(combined, c.combined) << c.model << " V" << c.firmware;
    }
}

TEST(OpcodeTable, UnknownAndLowerCaseModelsSelectNothing) {
    for (const char* model : {"XRL-X1", "zrn-hv", "ZRN-HV ", "", "KVX-44"}) {
        EXPECT_EQ(filledSlots(tableFor(model, 200)), 0) << model;
    }
}

}  // namespace
