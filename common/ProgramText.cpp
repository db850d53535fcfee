/*
 * Moves program text between an edit box and files, converting line ends on the way. The box works
 * with LF alone, while BoxText returns CR LF and SetBoxText accepts CR LF, CR or LF. Opening goes
 * from the dialog through the line reader to SetBoxText; saving goes from BoxText through
 * ProgramFileBytes to SaveFileAs, which takes any bytes.
 */
#include "common/ProgramText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "platform/WidgetText.h"

namespace programText {

namespace {
bool holdsWildcard(const std::string& name) {
    return name.find('*') != std::string::npos;
}
}  // namespace

std::string BoxText(const QPlainTextEdit& box) {
    // The raw text keeps a no-break space (0xA0), which the plain text would make an ordinary space.
    QString raw = box.document()->toRawText();
    // Raw text marks paragraphs and soft line breaks with Unicode separators, which must become LF
    // before the conversion below.
    raw.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    std::string text;
    for (char c : platform::fromQString(raw)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

void SetBoxText(QPlainTextEdit& box, const std::string& text) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is skipped and its LF kept, so "A", CR, LF, "B" gives one break, not
        // two. A lone CR, even as the last character, becomes LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lf += text[i] == '\r' ? '\n' : text[i];
    }
    box.setPlainText(platform::toQString(lf));
}

DialogTexts ModelDialogTexts(const std::string& modelName) {
    return {modelName + " Program Files (*.prg)|*.prg", "Open " + modelName + " Program",
            "Save " + modelName + " Program As"};
}

void NewProgram(QPlainTextEdit& box) {
    box.clear();
}

void OpenProgram(QPlainTextEdit& box, const DialogTexts& texts) {
    const platform::FileChoice choice = platform::ShowOpen({texts.openTitle, texts.filter, "*.prg"});
    if (choice.cancelled || choice.fileName.empty() || holdsWildcard(choice.fileName))
        return;
    if (!platform::fileExists(choice.fileName)) {
        platform::MsgBox("File " + choice.fileName + " does not exist!");
        return;
    }
    const auto lines = compileDecompile::ReadInputLines(choice.fileName);
    // When no lines could be had, the box keeps the program it already shows.
    if (lines)
        SetBoxText(box, platform::joinLinesCRLF(*lines));
}

void SaveFileAs(const platform::FileDialogSpec& dialog, const std::string& bytes) {
    const platform::FileChoice choice = platform::ShowSave(dialog);
    if (choice.cancelled)
        return;
    if (choice.fileName.empty()) {
        platform::MsgBox("No Program Name!");
        return;
    }
    // A name with a wildcard names no single file, so it ends here before anything is written.
    if (holdsWildcard(choice.fileName))
        return;
    if (platform::writeFileAtomic(choice.fileName, bytes))
        platform::MsgBox("Save Done!");
}

void SaveProgram(const QPlainTextEdit& box, const DialogTexts& texts) {
    SaveFileAs({texts.saveTitle, texts.filter, ""}, compileDecompile::ProgramFileBytes(BoxText(box)));
}

}  // namespace programText
