/*
 * Runs the setup windows' file dialogs and reads or writes the chosen file as one block of bytes,
 * without looking at the parameters in it. ReadChosenFile returns bytes only after all its checks
 * pass; OpenChosenFile in the header hands them to the window's parser and reports a bad line
 * through ReportBadLine. Messages may replace some wordings, a null function pointer selecting the
 * text given here.
 */
#include "SetupFiles.h"

#include "platform/TextFile.h"

namespace setupFiles {

std::optional<Chosen> ReadChosenFile(const platform::FileDialogSetup& dialog, const Messages& messages) {
    const auto choice = platform::ShowOpen(dialog);
    if (choice.cancelled || choice.fileName.empty() || choice.fileName.find('*') != std::string::npos)
        return std::nullopt;
    // Used in messages only; the file is reached by the name as chosen.
    const std::string named = messages.fileName ? messages.fileName(choice.fileName) : choice.fileName;
    if (!platform::fileExists(choice.fileName)) {
        platform::MsgBox("File " + named + " does not exist!");
        return std::nullopt;
    }
    platform::BoundedRead file = platform::readFileBounded(choice.fileName, kMaxFileBytes);
    // Tested before the general failure below, which would call the file unreadable or, without
    // reportUnreadable, say nothing.
    if (file.result == platform::BoundedRead::TooLarge) {
        platform::MsgBox("File " + named + " is larger than 1 MB: it is no parameter file. Nothing was loaded.");
        return std::nullopt;
    }
    if (file.result != platform::BoundedRead::Read) {
        if (messages.reportUnreadable)
            platform::MsgBox(messages.unreadable ? messages.unreadable(choice.fileName)
                                                 : "File " + named + " could not be read.");
        return std::nullopt;
    }
    if (file.bytes.empty()) {
        platform::MsgBox("File " + named + " is empty: it holds no parameters. Nothing was loaded.");
        return std::nullopt;
    }
    // The name goes back as chosen, so a later bad-line message does not use the messages.fileName
    // wording.
    return Chosen{choice.fileName, std::move(file.bytes)};
}

void ReportBadLine(const std::string& name, int line, const Messages& messages) {
    platform::MsgBox(messages.badLine ? messages.badLine(name, line)
                                      : "Error in line " + std::to_string(line) + " of " + name + "!");
}

// Returns nothing, so the calling window cannot tell a written file from a cancelled or failed
// save.
void SaveChosenFile(const platform::FileDialogSetup& dialog, const std::string& noNameMessage,
                    const std::string& bytes, const Messages& messages) {
    const auto choice = platform::ShowSave(dialog);
    if (choice.cancelled)
        return;
    if (choice.fileName.empty()) {
        platform::MsgBox(noNameMessage);
        return;
    }
    if (choice.fileName.find('*') != std::string::npos)
        return;
    if (platform::writeFileAtomic(choice.fileName, bytes)) {
        platform::MsgBox("Save Parameters to file done!");
    } else if (messages.reportWriteFailure) {
        platform::MsgBox(messages.writeFailure
                             ? messages.writeFailure(choice.fileName)
                             : "The parameter file " + choice.fileName + " could not be written.");
    }
}

}  // namespace setupFiles
