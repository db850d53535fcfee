#include "ParameterFileButtons.h"

#include "platform/TextFile.h"

namespace parameterFileButtons {

namespace {
// The line first, so that a file name holding "%2" stays as it is.
std::string Fill(std::string text, const std::string& name, const std::string& line = {}) {
    for (const auto& [mark, value] : {std::pair{std::string("%2"), line}, {std::string("%1"), name}}) {
        const auto at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}
}  // namespace

void SaveParameters(const platform::FileDialogSpec& dialog, const std::string& bytes,
                    const FileTexts& texts) {
    const platform::FileChoice choice = platform::ShowSave(dialog);
    if (choice.cancelled)
        return;
    if (choice.fileName.empty()) {
        platform::MsgBox("No Parameter File Name!");
        return;
    }
    if (choice.fileName.find('*') != std::string::npos)
        return;
    if (!platform::writeFileAtomic(choice.fileName, bytes)) {
        platform::MsgBox(Fill(texts.cannotWrite, choice.fileName));
        return;
    }
    platform::MsgBox("Save Parameters to file done!");
}

std::optional<OpenedFile> OpenParameters(const platform::FileDialogSpec& dialog, const FileTexts& texts) {
    const platform::FileChoice choice = platform::ShowOpen(dialog);
    if (choice.cancelled || choice.fileName.empty() || choice.fileName.find('*') != std::string::npos)
        return std::nullopt;
    if (!platform::fileExists(choice.fileName)) {
        platform::MsgBox("File " + choice.fileName + " does not exist!");
        return std::nullopt;
    }
    auto bytes = platform::readFile(choice.fileName);
    if (!bytes) {
        platform::MsgBox(Fill(texts.cannotRead, choice.fileName));
        return std::nullopt;
    }
    return OpenedFile{choice.fileName, std::move(*bytes)};
}

void ReportBadLine(const std::string& name, int line, const FileTexts& texts) {
    platform::MsgBox(Fill(texts.badLine, name, std::to_string(line)));
}

}  // namespace parameterFileButtons
