// Each model of the ZRN-HV family answers only the command words its device has: a word of the family that
// the model lacks gets "?" and the word, and every word it has is answered.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/CommandWords.h"
#include "sim/GbDevice.h"
#include "sim/NwDevice.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

// A model at its newest firmware, so no firmware gate refuses a word it has.
using Make = std::function<std::shared_ptr<sim::HvDevice>(std::shared_ptr<sim::Clock>)>;

// One model under test: how to build it, the word list the simulator publishes for it, and two
// lists of commands written out by hand. The hand-written ones check the device without leaning on
// the published list.
struct ModelCase {
    // Becomes the last part of the test name, so it must be unique among the cases and hold
    // nothing but letters and digits.
    const char* name;
    Make make;
    const std::vector<std::string>& (*words)();
    std::vector<std::string> has;                            // commands of words the model has, answered
    // The reply drops the value but keeps digits that belong to the word: "EDIO=1" gives "?EDIO",
    // "MPF0=3" gives "?MPF0". A word the model has but whose value it refuses echoes the whole
    // command instead, so comparing the exact reply tells the two apart.
    std::vector<std::pair<std::string, std::string>> lacks;  // family words it lacks: command, reply
};

// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

// A command that uses the word as the consoles do.
std::vector<std::string> UseOf(const std::string& word) {
    // Words that are refused or mean little when sent bare get a direction, number or value here.
    // T changes the target of a move under way, so an X has to come first. V1 is an index that
    // both the Hv range, which starts at 1, and the Gb range, which starts at 0, accept.
    static const std::map<std::string, std::vector<std::string>> uses = {
        {"J", {"J+"}},         {"H", {"H+"}},   {"ZH", {"ZH-"}}, {"Z", {"Z+"}},
        {"L", {"L-"}},         {"HL", {"HL+"}}, {"X", {"X100"}}, {"T", {"X50000", "T60000"}},
        {"SSPD", {"SSPD500"}}, {"SA", {"SA0"}}, {"V", {"V1"}},   {"LT", {"LT=1"}},
        {"SR", {"SR=0"}},
    };
    auto it = uses.find(word);
    // A word without an entry is sent bare, so a new word that needs an argument must be added to
    // the table above.
    return it == uses.end() ? std::vector<std::string>{word} : it->second;
}

// Extra arguments follow the clock in the model's constructor; the cases below pass none and so
// use its defaults. The model must derive from HvDevice, or its pointer would not convert to what
// Make returns.
template <typename Model, typename... Args>
Make Newest(int firmware, Args... args) {
    // Captured by copy, because the returned function runs long after this call has ended.
    return [=](std::shared_ptr<sim::Clock> clock) {
        auto device = std::make_shared<Model>(clock, args...);
        device->setFirmware(firmware);
        return device;
    };
}

// Each test gets its own clock, and no test here advances it. A move that a command starts is
// therefore still under way when the next command arrives.
class ModelWords : public ::testing::TestWithParam<ModelCase> {
  protected:
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
};

TEST_P(ModelWords, LackedWordsAnswerQuestionMarkAndTheWord) {
    auto device = GetParam().make(clock);
    for (const auto& [command, reply] : GetParam().lacks)
        EXPECT_EQ(device->command(command), reply) << command;
}

TEST_P(ModelWords, WordsItHasAreAnswered) {
    // One device takes the whole list in order, so settings and moves from earlier commands are
    // still in force for the later ones.
    auto device = GetParam().make(clock);
    // Answered means the reply does not begin with a question mark; an empty reply passes too,
    // since substr(0, 1) of an empty string is empty.
    for (const std::string& command : GetParam().has)
        EXPECT_NE(device->command(command).substr(0, 1), "?") << command;
}

// Ties the published list to the device: a word put on the list that the model does not handle
// fails here under its own name.
TEST_P(ModelWords, EveryWordOfItsListIsAnswered) {
    for (const std::string& word : GetParam().words()) {
        // A new device for each word keeps a jog or a setting left by one word from getting the
        // next one refused.
        auto device = GetParam().make(clock);
        std::string reply;
        // The last reply is the one judged; for T the X50000 before it is just the set-up.
        for (const std::string& command : UseOf(word))
            reply = device->command(command);
        EXPECT_NE(reply.substr(0, 1), "?") << word;
    }
}

// Runs the three tests above once for each model, fifteen in all, so a new model needs just one
// more ModelCase. Every word the Hv case lacks is one another case shows as present, such as CM on
// Tcl, CCR on Gb, MS on Tcs and IP on Nw. The function at the end puts the case name in the test
// name in place of a running number.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelWords,
    ::testing::Values(
        ModelCase{"Hv",
                  Newest<sim::HvDevice>(226),
                  sim::commandWords::hv,
                  {"EDIO=1", "AI1", "ALM", "JV1=5", "JO", "MP32", "DRVMS", "RR", "R2", "SYNT=10", "DB", "RT"},
                  {{"CM", "?CM"},
                   {"AR", "?AR"},
                   {"CURR", "?CURR"},
                   {"EDO", "?EDO"},
                   {"SLM", "?SLM"},
                   {"CCR", "?CCR"},
                   {"ACR", "?ACR"},
                   {"ICN", "?ICN"},
                   {"DL", "?DL"},
                   {"MS", "?MS"},
                   {"IP", "?IP"},
                   {"CLRS", "?CLRS"},
                   {"DRVTP", "?DRVTP"}}},
        ModelCase{
            "Tcl",
            Newest<sim::TclDevice>(339),
            sim::commandWords::tcl,
            {"CM", "AR=1", "EDO=1", "CURR=800", "CURI", "CURT", "SLM", "SLS", "SYNT=10", "SSPDM=1", "DX"},
            {{"EDIO=1", "?EDIO"},
             {"AI1", "?AI1"},
             {"AI2", "?AI2"},
             {"ALM", "?ALM"},
             {"JV1", "?JV1"},
             {"JO", "?JO"},
             {"JF", "?JF"},
             {"MPF0=3", "?MPF0"},
             {"DRVMS", "?DRVMS"},
             {"DRVRC=900", "?DRVRC"},
             {"RR", "?RR"},
             {"RW", "?RW"},
             {"R2", "?R2"},
             {"R4", "?R4"},
             {"DL", "?DL"},
             {"MS", "?MS"},
             {"CCR", "?CCR"},
             {"IP", "?IP"},
             {"CLRS", "?CLRS"}}},
        ModelCase{"Tcs",
                  Newest<sim::TcsDevice>(322),
                  sim::commandWords::tcs,
                  {"MS=8", "DL=1", "CURR", "CURI", "HL+", "L-", "SYNC=2", "SYNO", "DO=1", "RT=1", "DB"},
                  {{"LSPD=300", "?LSPD"}, {"DEC=300", "?DEC"},     {"SSPDM=1", "?SSPDM"}, {"DX", "?DX"},
                   {"PS", "?PS"},         {"SLS", "?SLS"},         {"DI", "?DI"},         {"ALM", "?ALM"},
                   {"LTP", "?LTP"},       {"LTE", "?LTE"},         {"SYNS", "?SYNS"},     {"SYNT=5", "?SYNT"},
                   {"TOC", "?TOC"},       {"EOBOOT=1", "?EOBOOT"}, {"EDEC", "?EDEC"},     {"IERR", "?IERR"},
                   {"RZ", "?RZ"},         {"SL=0", "?SL"},         {"SLT", "?SLT"},       {"SLE", "?SLE"},
                   {"SLA", "?SLA"},       {"SLR", "?SLR"},         {"T500", "?T"},        {"EDIO", "?EDIO"},
                   {"AI1", "?AI1"},       {"JO", "?JO"},           {"MP00", "?MP00"},     {"DRVMS", "?DRVMS"},
                   {"RR", "?RR"},         {"R2", "?R2"},           {"CM", "?CM"},         {"AR", "?AR"}}},
        ModelCase{"Gb",
                  Newest<sim::GbDevice>(316),
                  sim::commandWords::gb,
                  {"CCR", "ACR", "ICN", "CUR", "DL=1", "PS", "DOBOOT=1", "EOBOOT", "HL-", "L+", "STORE"},
                  {{"ZH+", "?ZH"},       {"Z-", "?Z"},          {"T500", "?T"},    {"DEC=300", "?DEC"},
                   {"SSPD500", "?SSPD"}, {"SSPDM=1", "?SSPDM"}, {"SCV=1", "?SCV"}, {"EX", "?EX"},
                   {"DX", "?DX"},        {"SLS", "?SLS"},       {"LT=1", "?LT"},   {"LTS", "?LTS"},
                   {"LTP", "?LTP"},      {"SYNC", "?SYNC"},     {"SYNO", "?SYNO"}, {"SYNS", "?SYNS"},
                   {"EDIO", "?EDIO"},    {"AI1", "?AI1"},       {"ALM", "?ALM"},   {"DB", "?DB"},
                   {"RT=1", "?RT"},      {"TOC", "?TOC"},       {"SL", "?SL"},     {"JO", "?JO"},
                   {"MP00", "?MP00"},    {"DRVMS", "?DRVMS"},   {"RR", "?RR"},     {"R2", "?R2"},
                   {"CM", "?CM"},        {"AR", "?AR"}}},
        ModelCase{"Nw",
                  Newest<sim::NwDevice>(221),
                  sim::commandWords::nw,
                  {"IP", "CLRS", "ALM", "DRVTP", "DRVFD=1", "DRVDP", "RR", "R2", "SLS", "EDEC=2"},
                  {{"DN", "?DN"},
                   {"DB", "?DB"},
                   {"RT=1", "?RT"},
                   {"EDIO=1", "?EDIO"},
                   {"AI1", "?AI1"},
                   {"AI2", "?AI2"},
                   {"SYNC=1", "?SYNC"},
                   {"SYNP", "?SYNP"},
                   {"SYNT", "?SYNT"},
                   {"SYNO", "?SYNO"},
                   {"SYNF", "?SYNF"},
                   {"SYNS", "?SYNS"},
                   {"JV1", "?JV1"},
                   {"JO", "?JO"},
                   {"JF", "?JF"},
                   {"MP00", "?MP00"},
                   {"CM", "?CM"},
                   {"AR", "?AR"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
