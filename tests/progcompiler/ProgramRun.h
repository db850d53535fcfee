// Runs the built progcompiler in a fresh folder of its own, as a console does, and reads its results.
#pragma once

#include <string>
#include <vector>

namespace progtest {

class ProgramRun {
  public:
    ProgramRun();   // a fresh folder holding a copy of the program
    ~ProgramRun();  // removes the folder

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    void writeJob(const std::vector<std::string>& lines) const;  // progcompiler_setup.txt, CR LF lines
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;  // the file's bytes, "<missing>" when absent

    // Starts the program without a display and waits for its end; false when it did not end in time
    // (it is then killed).
    bool run(int timeoutMs = 30000) const;
    int exitStatus() const { return exitStatus_; }  // of the last run that ended
    std::string errors() const;                     // what the last run wrote to standard error

  private:
    std::string errorsPath() const { return folder_ + ".stderr"; }
    std::string folder_;
    mutable int exitStatus_ = -1;
};

// "a\r\nb\r\n" from {"a", "b"}.
std::string crlf(const std::vector<std::string>& lines);

}  // namespace progtest
