// A fresh folder under $TMPDIR (else /tmp) for one test, removed with everything in it at the end.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "zrn-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace testsupport
