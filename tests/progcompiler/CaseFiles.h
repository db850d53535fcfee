// The source-in / result-out cases: a case's input file and its expected result file, both kept with LF
// line ends (which the program's files have as CR LF). A case's first lines are comments naming the job
// ("' MOD:ZRN-HV", "' VER:331QZT"); the run takes the job and the input from a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/run.h"

namespace casefiles {

inline std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The names of the files in folder with the extension, without it, in order.
inline std::vector<std::string> caseNames(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A case's job lines (its leading comments "' KEY:value", without the "' ") and the text after them.
struct CaseInput {
    std::vector<std::string> job;
    std::string body;
};

inline CaseInput splitCase(const std::string& text) {
    CaseInput input;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.rfind("' ", 0) != 0 || line.size() < 6 || line[5] != ':')
            break;
        input.job.push_back(line.substr(2));
        start = end + 1;
    }
    input.body = text.substr(std::min(start, text.size()));
    return input;
}

// gtest names: no "-".
inline std::string testName(std::string name) {
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// A fresh folder per case, in which the compiler's run is carried out as the program carries it out.
class CaseFolder : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "pccase-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(platform::writeFileAtomic(folder + "/" + name, bytes));
    }
    std::string read(const std::string& name) const {
        return platform::readFile(folder + "/" + name).value_or("<missing>");
    }

    // The job file from the case's job lines and the rest of the job, then the run to its end.
    void run(std::vector<std::string> job, const std::vector<std::string>& rest) const {
        job.insert(job.end(), rest.begin(), rest.end());
        write(compiler::kJobFileName, platform::joinLinesCRLF(job));
        compiler::CompilerState state;
        state.folder = folder;
        compiler::Run run(state, [](int) {});
        run.load();
        for (int tick = 0; tick < 10 && !run.ended(); ++tick)
            run.tick();
        ASSERT_TRUE(run.ended());
    }

    std::string folder;
};

}  // namespace casefiles
