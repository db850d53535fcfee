#include <gtest/gtest.h>

#include <algorithm>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"
#include "tests/support/Printable.h"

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
void PrintTo(const Job& job, std::ostream* os) {
    *os << job.model;
    if (job.firmware != 0)
        *os << " V" << job.firmware;
    if (!job.suffix.empty())
        *os << " " << printable::Quoted(job.suffix);
}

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
    // Every code of the model, family by family.
    const std::pair<Slot, const char*> codes[] = {
        {Slot::HSPD_value, "84"},
        {Slot::HSPD_var, "85"},
        {Slot::HSPD_read, "83"},
        {Slot::LSPD_value, "128"},
        {Slot::LSPD_var, "129"},
        {Slot::LSPD_read, "127"},
        {Slot::ACC_value, "2"},
        {Slot::ACC_var, "3"},
        {Slot::ACC_read, "1"},
        {Slot::DEC_value, "35"},
        {Slot::DEC_var, "36"},
        {Slot::DEC_read, "34"},
        {Slot::SSPDX_value, "168"},
        {Slot::SSPDX_var, "242"},
        {Slot::SSPDM_value, "249"},
        {Slot::SSPDM_var, "248"},
        {Slot::TOC_value, "17"},
        {Slot::DRVMS_value, "5"},
        {Slot::DRVIT_value, "6"},
        {Slot::DRVIC_value, "7"},
        {Slot::DRVRC_value, "8"},
        {Slot::EDIO_value, "10"},
        {Slot::SR_value, "14"},
        {Slot::SL_value, "9"},
        {Slot::SLS_read, "16"},
        {Slot::RW, "253"},
        {Slot::RWSTAT_read, "254"},
        {Slot::DN_value, "20"},
        {Slot::DN_var, "21"},
        {Slot::DN_read, "22"},
        {Slot::DO_value, "41"},
        {Slot::DO_var, "50"},
        {Slot::DO_read, "32"},
        {Slot::DObit_value, "42"},
        {Slot::DObit_var, "51"},
        {Slot::DObit_read, "33"},
        {Slot::DI_read, "23"},
        {Slot::DIbit_read, "24"},
        {Slot::EO_value, "60"},
        {Slot::EO_var, "61"},
        {Slot::EO_read, "59"},
        {Slot::EObit_value, "63"},
        {Slot::EObit_var, "64"},
        {Slot::EObit_read, "62"},
        {Slot::PX_value, "177"},
        {Slot::PX_var, "178"},
        {Slot::PX_read, "176"},
        {Slot::EX_value, "72"},
        {Slot::EX_var, "73"},
        {Slot::EX_read, "71"},
        {Slot::DX_read, "74"},
        {Slot::PSX_read, "161"},
        {Slot::MSTX_read, "145"},
        {Slot::SCV_value, "166"},
        {Slot::SCV_var, "167"},
        {Slot::SYNON, "230"},
        {Slot::SYNOFF, "231"},
        {Slot::SYNCFG_value, "233"},
        {Slot::SYNCFG_var, "234"},
        {Slot::SYNCFG_read, "232"},
        {Slot::SYNPOS_value, "236"},
        {Slot::SYNPOS_var, "237"},
        {Slot::SYNTIME_value, "251"},
        {Slot::SYNTIME_var, "252"},
        {Slot::SYNTIME_read, "250"},
        {Slot::SYNSTAT_read, "238"},
        {Slot::LT_value, "140"},
        {Slot::LTS_read, "144"},
        {Slot::LTE_read, "142"},
        {Slot::LTP_read, "143"},
        {Slot::X_value, "179"},
        {Slot::X_var, "180"},
        {Slot::HOMEX_plus, "95"},
        {Slot::HOMEX_minus, "99"},
        {Slot::HLHOMEX_plus, "100"},
        {Slot::HLHOMEX_minus, "101"},
        {Slot::LHOMEX_plus, "125"},
        {Slot::LHOMEX_minus, "124"},
        {Slot::ZHOMEX_plus, "204"},
        {Slot::ZHOMEX_minus, "208"},
        {Slot::ZOMEX_plus, "196"},
        {Slot::ZOMEX_minus, "200"},
        {Slot::JOG_plus, "119"},
        {Slot::JOG_minus, "123"},
        {Slot::STOP, "172"},
        {Slot::ABORT, "0"},
        {Slot::ECLEAR, "15"},
        {Slot::ABS, "246"},
        {Slot::INC, "247"},
        {Slot::STORE, "4"},
        {Slot::TAR, "11"},
    };
    ASSERT_EQ(std::size(codes), 91u);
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
void PrintTo(const VariantCase& c, std::ostream* os) {
    PrintTo(c.job, os);
}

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

// The codes known of the other models: one row per table, the same columns for each.
struct KnownRow {
    Job job;
    std::vector<std::string> codes;  // HSPD value, variable, read; HSPDX value; ABORT; STOP; combined
                                     // home; HOMEX +; T value; multi-axis move; DEC value
};
void PrintTo(const KnownRow& row, std::ostream* os) {
    PrintTo(row.job, os);
}

class KnownCodes : public ::testing::TestWithParam<KnownRow> {};

TEST_P(KnownCodes, MatchTheRow) {
    const Slot columns[] = {Slot::HSPD_value, Slot::HSPD_var, Slot::HSPD_read, Slot::HSPDX_value,
                            Slot::ABORT,      Slot::STOP,     Slot::HOME,      Slot::HOMEX_plus,
                            Slot::T_value,    Slot::MOVE,     Slot::DEC_value};
    const auto& row = GetParam();
    const auto t = tableFor(row.job);
    ASSERT_EQ(row.codes.size(), std::size(columns));
    for (std::size_t k = 0; k < std::size(columns); ++k)
        EXPECT_EQ(t[columns[k]], row.codes[k]) << row.job.model << " column " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Models, KnownCodes,
    ::testing::Values(
        KnownRow{{"KVX-43", 155}, {"84", "85", "83", "10", "0", "8", "", "95", "", "107", ""}},
        KnownRow{{"KVX-43", 156}, {"84", "85", "83", "10", "0", "8", "241", "", "", "107", "96"}},
        KnownRow{{"KVX-44F"}, {"84", "85", "83", "10", "0", "8", "241", "", "", "107", "96"}},
        KnownRow{{"KVX-44S"}, {"84", "85", "83", "10", "0", "8", "241", "", "", "107", "96"}},
        KnownRow{{"KVX-44T"}, {"84", "85", "83", "10", "0", "8", "241", "", "", "107", "96"}},
        KnownRow{{"KVX-42", 218}, {"84", "85", "83", "10", "0", "8", "120", "", "", "107", "122"}},
        KnownRow{{"KVX-41"}, {"84", "85", "83", "10", "0", "8", "", "95", "", "107", ""}},
        KnownRow{{"KVX-22"}, {"84", "85", "83", "10", "0", "8", "", "95", "", "107", "69"}},
        KnownRow{{"KVX-21"}, {"84", "85", "83", "10", "0", "8", "", "95", "", "107", "69"}},
        KnownRow{{"XRL-E1"}, {"84", "85", "83", "", "0", "172", "", "95", "181", "", "35"}},
        KnownRow{{"XRL-X2"}, {"84", "85", "83", "", "0", "172", "", "95", "181", "", "35"}},
        KnownRow{{"XRL-21"}, {"", "", "", "", "", "", "", "", "", "", ""}},
        KnownRow{{"ZRN-TC-L"}, {"84", "85", "83", "", "0", "172", "", "95", "", "", "12"}},
        KnownRow{{"ZRN-GB"}, {"84", "85", "83", "", "0", "172", "", "95", "", "", ""}}),
    [](const auto& info) {
        std::string name = info.param.job.model + "_" + std::to_string(info.param.job.firmware);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(OpcodeTable, SmallTablesAndSharedCodes) {
    const std::pair<Slot, const char*> common[] = {{Slot::STORE, "250"},
                                                   {Slot::DN_value, "8"},
                                                   {Slot::DN_var, "9"},
                                                   {Slot::DN_read, "7"},
                                                   {Slot::SR_value, "17"}};
    const auto xrl21 = tableFor({"XRL-21"});
    const auto kvx90 = tableFor({"KVX-90"});
    for (const auto& [slot, code] : common) {
        EXPECT_EQ(xrl21[slot], code);
        EXPECT_EQ(kvx90[slot], code);
    }
    EXPECT_EQ(xrl21[Slot::ECLEAR], "15");
    EXPECT_EQ(xrl21[Slot::TOC_value], "10");
    EXPECT_EQ(kvx90[Slot::AI_read], "238");
    EXPECT_EQ(kvx90[Slot::AO_read], "239");
    EXPECT_EQ(kvx90[Slot::AO_value], "240");
    EXPECT_EQ(kvx90[Slot::AO_var], "241");

    const auto x2 = tableFor({"XRL-X2"});
    const auto tcs = tableFor({"ZRN-TC-S"});
    const auto kvx44 = tableFor({"KVX-44S"});
    const std::pair<Slot, Slot> eoBit[] = {{Slot::EObit_read, Slot::CPAR1_value},
                                           {Slot::EObit_value, Slot::CPAR2_value},
                                           {Slot::EObit_var, Slot::CPAR3_value}};
    const Slot dl[] = {Slot::DL_read, Slot::DL_value, Slot::DL_var};
    for (int k = 0; k < 3; ++k) {
        const std::string code = std::to_string(62 + k);
        EXPECT_EQ(x2[eoBit[k].first], code);
        EXPECT_EQ(x2[eoBit[k].second], code);
        EXPECT_EQ(tcs[eoBit[k].first], code);
        EXPECT_EQ(tcs[dl[k]], code);
    }
    const std::pair<Slot, Slot> pwm[] = {{Slot::PWM_read, Slot::JOYTOL_var},
                                         {Slot::PWM_value, Slot::JOYNO_value},
                                         {Slot::PWM_var, Slot::JOYNO_var}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(kvx44[pwm[k].first], std::to_string(20 + k));
        EXPECT_EQ(kvx44[pwm[k].second], std::to_string(20 + k));
    }
}

TEST(OpcodeTable, UnknownAndLowerCaseModelsSelectNothing) {
    for (const char* model : {"XRL-X1", "zrn-hv", "ZRN-HV ", "", "KVX-44"}) {
        EXPECT_EQ(tableFor({model, 200}).filledCount(), 0) << model;
    }
}

}  // namespace
