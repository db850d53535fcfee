// The Open and Save buttons of the setup windows' parameter files: the file dialogs, the messages and
// the whole-file write. What the lines mean stays with each window.
#pragma once

#include <optional>
#include <string>

#include "platform/Ui.h"

namespace parameterFileButtons {

// The messages of a failed write, a failed read and a bad line; "%1" stands for the file name, "%2"
// (bad line) for the line number.
struct FileTexts {
    std::string cannotWrite = "The parameter file %1 could not be written.";
    std::string cannotRead = "File %1 could not be read.";
    std::string badLine = "Line %2 of %1 holds no valid setting; nothing was loaded.";
};

// Save: an empty name gives "No Parameter File Name!"; a cancelled dialog or a name holding "*" ends
// silently; the bytes are written through a temporary file, then "Save Parameters to file done!"; a
// failed write says so and leaves any earlier file as it was.
void SaveParameters(const platform::FileDialogSpec& dialog, const std::string& bytes,
                    const FileTexts& texts = {});

// Open: the chosen file's name and bytes. Nothing for a cancelled dialog, an empty name or one holding
// "*" (silently), a missing file ("File " + name + " does not exist!") or an unreadable one.
struct OpenedFile {
    std::string name;
    std::string bytes;
};
std::optional<OpenedFile> OpenParameters(const platform::FileDialogSpec& dialog, const FileTexts& texts = {});

// A file whose line n cannot be taken: says so; nothing of the file was applied.
void ReportBadLine(const std::string& name, int line, const FileTexts& texts = {});

}  // namespace parameterFileButtons
