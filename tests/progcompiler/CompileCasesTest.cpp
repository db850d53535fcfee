// Source in, result file out: each cases/NAME.prg compiled as its job says, compared byte for byte with
// cases/NAME.out. A case's first lines are comments naming the job ("' MOD:ZRN-HV", "' VER:331QZT");
// both files are kept with LF line ends, which the program's files have as CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/TextFile.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/run.h"

namespace {

namespace fs = std::filesystem;

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ZRN_COMPILE_CASES)) {
        if (entry.path().extension() == ".prg")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The job lines of a case: its leading comments "' KEY:value".
std::vector<std::string> jobOf(const std::string& source) {
    std::vector<std::string> job;
    for (const std::string& line : platform::splitLinesCR(withCrLf(source))) {
        if (line.rfind("' ", 0) != 0 || line.size() < 6 || line[5] != ':')
            break;
        job.push_back(line.substr(2));
    }
    return job;
}

class CompileCase : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "pccase-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
};

TEST_P(CompileCase, GivesItsResultFile) {
    const std::string base = std::string(ZRN_COMPILE_CASES) + "/" + GetParam();
    const auto source = platform::readFile(base + ".prg");
    const auto expected = platform::readFile(base + ".out");
    ASSERT_TRUE(source && expected) << base;
    std::vector<std::string> job = jobOf(*source);
    ASSERT_FALSE(job.empty()) << "no MOD line";
    job.insert(job.end(), {"OPE:COMPILE", "FIL:Program.prg"});
    ASSERT_TRUE(
        platform::writeFileAtomic(folder + "/" + compiler::kJobFileName, platform::joinLinesCRLF(job)));
    ASSERT_TRUE(platform::writeFileAtomic(folder + "/Program.prg", withCrLf(*source)));

    compiler::CompilerState state;
    state.folder = folder;
    compiler::Run run(state, [](int) {});
    run.load();
    for (int tick = 0; tick < 10 && !run.ended(); ++tick)
        run.tick();
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(platform::readFile(folder + "/" + compiler::kCompileOutName).value_or("<missing>"),
              withCrLf(*expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompileCase, ::testing::ValuesIn(caseNames()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
