/*
 * Takes the user from a file dialog to bytes written or read, with a message where the outcome
 * needs one. The bytes pass through uninterpreted, and an empty optional tells the caller to leave
 * its settings alone.
 */
#include "ParameterFileButtons.h"

#include "platform/TextFile.h"

namespace parameterFileButtons {

void SaveParameters(const platform::FileDialogSpec& dialog, const std::string& bytes) {
    const platform::FileChoice choice = platform::ShowSave(dialog);
    // Tested before the empty name, so that a cancel stays silent while an accepted empty name
    // gets its message.
    if (choice.cancelled)
        return;
    if (choice.fileName.empty()) {
        platform::MsgBox("No Parameter File Name!");
        return;
    }
    if (choice.fileName.find('*') != std::string::npos)
        return;
    if (!platform::writeFileAtomic(choice.fileName, bytes)) {
        platform::MsgBox("The parameter file " + choice.fileName + " could not be written.");
        return;
    }
    platform::MsgBox("Save Parameters to file done!");
}

std::optional<OpenedFile> OpenParameters(const platform::FileDialogSpec& dialog) {
    const platform::FileChoice choice = platform::ShowOpen(dialog);
    if (choice.cancelled || choice.fileName.empty() || choice.fileName.find('*') != std::string::npos)
        return std::nullopt;
    if (!platform::fileExists(choice.fileName)) {
        platform::MsgBox("File " + choice.fileName + " does not exist!");
        return std::nullopt;
    }
    auto bytes = platform::readFile(choice.fileName);
    // A file can exist and still be unreadable, or vanish after the check above, so this needs its
    // own message.
    if (!bytes) {
        platform::MsgBox("File " + choice.fileName + " could not be read.");
        return std::nullopt;
    }
    return OpenedFile{choice.fileName, std::move(*bytes)};
}

void ReportBadLine(const std::string& name, int line) {
    platform::MsgBox("Line " + std::to_string(line) + " of " + name +
                     " holds no valid setting; nothing was loaded.");
}

}  // namespace parameterFileButtons
