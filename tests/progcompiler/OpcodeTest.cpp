#include <gtest/gtest.h>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"

namespace {

using compiler::OpcodeTable;
using compiler::Slot;

struct Job {
    Job(std::string m, std::int32_t f = 0, std::string s = {})
        : model(std::move(m)), firmware(f), suffix(std::move(s)) {}
    std::string model;
    std::int32_t firmware;
    std::string suffix;
};

OpcodeTable tableFor(const Job& job, bool* combinedHome = nullptr) {
    compiler::CompilerState s;
    s.jobModel = job.model;
    s.firmwareNumber = job.firmware;
    s.firmwareSuffix = job.suffix;
    s.combinedHome = false;
    auto t = compiler::selectOpcodeTable(s);
    if (combinedHome)
        *combinedHome = s.combinedHome;
    return t;
}

TEST(OpcodeTable, ZrnHvHasItsWholeTable) {
    bool combined = false;
    const auto t = tableFor({"ZRN-HV"}, &combined);
    EXPECT_EQ(t.filledCount(), 91);
    EXPECT_TRUE(combined);
    const std::pair<Slot, const char*> codes[] = {
        {Slot::HSPD_value, "84"},     {Slot::HSPD_var, "85"},
        {Slot::HSPD_read, "83"},      {Slot::ABORT, "0"},
        {Slot::STOP, "172"},          {Slot::X_value, "179"},
        {Slot::X_var, "180"},         {Slot::ZHOMEX_minus, "208"},
        {Slot::JOG_minus, "123"},     {Slot::EObit_read, "62"},
        {Slot::SYNTIME_value, "251"}, {Slot::RW, "253"},
        {Slot::SSPDX_var, "242"},     {Slot::TAR, "11"},
    };
    for (const auto& [slot, code] : codes)
        EXPECT_EQ(t[slot], code) << static_cast<int>(slot);
    for (Slot empty : {Slot::STOP_value, Slot::STOP_var, Slot::DRVIT_var, Slot::HSPDX_value, Slot::T_value,
                       Slot::HOME, Slot::MOVE}) {
        EXPECT_EQ(t[empty], "") << static_cast<int>(empty);
    }
}

struct VariantCase {
    const char* name;
    Job job;
    bool combinedHome;
    std::vector<std::pair<Slot, std::string>> codes;  // "" expects an empty slot
};

class FirmwareVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(FirmwareVariant, FillsTheVariant) {
    const auto& c = GetParam();
    bool combined = false;
    const auto t = tableFor(c.job, &combined);
    EXPECT_EQ(combined, c.combinedHome);
    for (const auto& [slot, code] : c.codes)
        EXPECT_EQ(t[slot], code) << static_cast<int>(slot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareVariant,
    ::testing::Values(
        VariantCase{"Kvx43Below156",
                    {"KVX-43", 155},
                    false,
                    {{Slot::HOMEX_plus, "95"},
                     {Slot::HOMEU_minus, "102"},
                     {Slot::ZOMEY_plus, "197"},
                     {Slot::HOME, ""},
                     {Slot::DEC_value, ""},
                     {Slot::DN_value, ""},
                     {Slot::JOYDEL_value, "17"},
                     {Slot::STOP, "8"}}},
        VariantCase{"Kvx43From156",
                    {"KVX-43", 156},
                    true,
                    {{Slot::HOME, "241"},
                     {Slot::HOMEX_plus, ""},
                     {Slot::ZHOMEX_plus, ""},
                     {Slot::DEC_value, "96"},
                     {Slot::DECU_var, "204"},
                     {Slot::DN_read, "205"},
                     {Slot::JOYPO_var, "234"},
                     {Slot::MPG_value, ""}}},
        VariantCase{"Kvx43From178",
                    {"KVX-43", 178},
                    true,
                    {{Slot::HOME, "241"},
                     {Slot::MPG_value, "17"},
                     {Slot::MPGD_var, "22"},
                     {Slot::JOYDEL_value, ""},
                     {Slot::JOYPO_var, ""}}},
        VariantCase{"Kvx42Below218",
                    {"KVX-42", 217},
                    false,
                    {{Slot::HOMEX_plus, "95"},
                     {Slot::ZHOMEU_minus, "211"},
                     {Slot::HOME, ""},
                     {Slot::DEC_value, ""},
                     {Slot::TOC_value, "94"},
                     {Slot::LTP_read, "94"}}},
        VariantCase{
            "Kvx42From218",
            {"KVX-42", 218},
            true,
            {{Slot::HOME, "120"}, {Slot::HOMEX_plus, ""}, {Slot::DEC_value, "122"}, {Slot::DECU_var, "241"}}},
        VariantCase{
            "Kvx44Shared",
            {"KVX-44T", 0},
            true,
            {{Slot::HOME, "241"}, {Slot::MOVE, "107"}, {Slot::PWM_value, "21"}, {Slot::JOYNO_value, "21"}}},
        VariantCase{
            "TclWithSuffix", {"ZRN-TC-L", 331, "QZT"}, true, {{Slot::T_value, "251"}, {Slot::T_var, "252"}}},
        VariantCase{
            "TclWithoutSuffix", {"ZRN-TC-L", 331, ""}, true, {{Slot::T_value, ""}, {Slot::T_var, ""}}},
        VariantCase{"TclOtherVersion",
                    {"ZRN-TC-L", 330, "QZT"},
                    true,
                    {{Slot::T_value, ""}, {Slot::DEC_value, "12"}}},
        VariantCase{"XrlE1Target", {"XRL-E1", 0}, true, {{Slot::T_value, "181"}, {Slot::STOP, "172"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpcodeTable, UnknownAndLowerCaseModelsSelectNothing) {
    for (const char* model : {"XRL-X1", "zrn-hv", "ZRN-HV ", "", "KVX-44"}) {
        EXPECT_EQ(tableFor({model, 200}).filledCount(), 0) << model;
    }
}

}  // namespace
