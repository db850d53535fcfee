// Source in, result file out: each cases/NAME.prg compiled as its job says, compared byte for byte with
// cases/NAME.out.
#include "CaseFiles.h"

namespace {

using namespace casefiles;

class CompileCase : public CaseFolder {};

TEST_P(CompileCase, GivesItsResultFile) {
    const std::string base = std::string(ZRN_COMPILE_CASES) + "/" + GetParam();
    const auto source = platform::readFile(base + ".prg");
    const auto expected = platform::readFile(base + ".out");
    ASSERT_TRUE(source && expected) << base;
    const CaseInput input = splitCase(*source);
    ASSERT_FALSE(input.job.empty()) << "no MOD line";
    // The job's comment lines stay in the source: the line numbers are the file's.
    write("Program.prg", withCrLf(*source));
    run(input.job, {"OPE:COMPILE", "FIL:Program.prg"});
    EXPECT_EQ(read(compiler::kCompileOutName), withCrLf(*expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompileCase, ::testing::ValuesIn(caseNames(ZRN_COMPILE_CASES, ".prg")),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
