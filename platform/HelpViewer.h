// The platform help viewer: a help file opened with the desktop's default viewer for its kind.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens the help file (a bare name lies in the current folder) at its contents. Throws
// std::runtime_error with a description when the file is missing or no viewer takes it.
void ShowHelpContents(const std::string& helpFile);

// Tests replace the viewer (it gets the file's absolute path; false: no viewer took it); an empty
// function restores the desktop's.
void setHelpOpener(std::function<bool(const std::string& path)> opener);

}  // namespace platform
