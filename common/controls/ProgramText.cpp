/*
 * Moves program text between edit boxes and files, and builds the buttons and the editor window
 * around them. Text taken out with BoxText has CR LF line ends, and SetBoxText turns them back
 * into single line feeds. The document's modified flag ties the steps together: SetBoxText and a
 * successful SaveProgram clear it, HandBack carries it over to the main box, and DiscardAllowed
 * reads it before New or Open replaces the text.
 */
#include "common/controls/ProgramText.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <array>
#include <stdexcept>

#include "common/controls/Controls.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace programText {

namespace {
// A name with "*" is a pattern, not a file; both callers then end without a message.
bool holdsWildcard(const std::string& name) {
    return name.find('*') != std::string::npos;
}
}  // namespace

std::string BoxText(const QPlainTextEdit& box) {
    // The raw text keeps a no-break space (0xA0), which the plain text would make an ordinary space.
    QString raw = box.document()->toRawText();
    // Qt's raw text separates lines with U+2029 and U+2028, which have no single-byte form, so
    // they must become line feeds before the conversion to bytes.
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
        // Only the CR of a CR LF pair is dropped; a lone CR becomes a line feed below. "A\r\nB\rC"
        // gives "A\nB\nC", three lines in either style.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lf += text[i] == '\r' ? '\n' : text[i];
    }
    box.setPlainText(platform::toQString(lf));
    // Freshly loaded text counts as saved. A caller that needs the flag set must do so after this
    // call, as HandBack does.
    box.document()->setModified(false);
}

DialogTexts ModelDialogTexts(const std::string& modelName) {
    return {modelName + " Program Files (*.prg)|*.prg", "Open " + modelName + " Program",
            "Save " + modelName + " Program As"};
}

void NewProgram(QPlainTextEdit& box, const std::string& title) {
    if (DiscardAllowed(box, title))
        box.clear();
}

void OpenProgram(QPlainTextEdit& box, const DialogTexts& texts, const std::string& title) {
    // Asked before the file dialog, so a user who wants to keep the changes is not made to choose
    // a file first.
    if (!DiscardAllowed(box, title))
        return;
    const platform::FileChoice choice = platform::ShowOpen({texts.openTitle, texts.filter, "*.prg"});
    if (choice.cancelled || choice.fileName.empty() || holdsWildcard(choice.fileName))
        return;
    if (!platform::fileExists(choice.fileName)) {
        platform::MsgBox("File " + choice.fileName + " does not exist!");
        return;
    }
    const auto lines = compileDecompile::ReadInputLines(choice.fileName);
    // When the read gives no lines, the box keeps its present text.
    if (lines)
        SetBoxText(box, platform::joinLinesCRLF(*lines));
}

bool SaveFileAs(const platform::FileDialogSetup& dialog, const std::string& bytes) {
    const platform::FileChoice choice = platform::ShowSave(dialog);
    if (choice.cancelled)
        return false;
    if (choice.fileName.empty()) {
        platform::MsgBox("No Program Name!");
        return false;
    }
    if (holdsWildcard(choice.fileName))
        return false;
    // The write comes before the message, so "Save Done!" is shown only for a file that was really
    // written.
    if (!platform::writeFileAtomic(choice.fileName, bytes))
        return false;
    platform::MsgBox("Save Done!");
    return true;
}

bool SaveProgram(const QPlainTextEdit& box, const DialogTexts& texts) {
    // Cancelling, a refused name or a failed write all leave the modified flag alone, so the
    // question about unsaved changes still comes later.
    if (!SaveFileAs({texts.saveTitle, texts.filter, ""}, compileDecompile::ProgramFileBytes(BoxText(box))))
        return false;
    box.document()->setModified(false);
    return true;
}

bool DiscardAllowed(const QPlainTextEdit& box, const std::string& title) {
    // An emptied box has no text to lose, so it is not asked about even though it was modified.
    if (!box.document()->isModified() || box.document()->isEmpty())
        return true;
    return platform::AskYesNo("The program text has changes that were not saved. Discard them?", title);
}

// The window is the parent of every control made here, so the returned pointers are valid only
// while it lives.
EditorControls BuildEditor(QDialog& window) {
    EditorControls c;
    window.setObjectName("ProgramEditForm");
    window.setWindowTitle("Program Editor");
    c.OrgProgram = new QPlainTextEdit(&window);
    c.OrgProgram->setObjectName("OrgProgram");
    c.OrgProgram->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    c.NewProg = controls::Button(&window, "NewProg", "New");
    c.OpenProg = controls::Button(&window, "OpenProg", "Open");
    c.SaveProg = controls::Button(&window, "SaveProg", "Save");
    c.Command1 = controls::Button(&window, "Command1", "Compile");
    c.DownloadSAP = controls::Button(&window, "DownloadSAP", "Download");
    c.UploadSAP = controls::Button(&window, "UploadSAP", "Upload");
    c.Close = controls::Button(&window, "Close", "Close");
    auto* grid = new QGridLayout(&window);
    // The text spans seven columns, one for each button in the row below; another button needs a
    // wider span.
    grid->addWidget(c.OrgProgram, 0, 0, 1, 7);
    int column = 0;
    for (QPushButton* b :
         {c.NewProg, c.OpenProg, c.SaveProg, c.Command1, c.DownloadSAP, c.UploadSAP, c.Close})
        grid->addWidget(b, 1, column++);
    window.resize(640, 520);
    return c;
}

void HandBack(const QPlainTextEdit& editor, QPlainTextEdit& main) {
    const std::string text = BoxText(editor);
    // Must be worked out before SetBoxText, which overwrites the main text and clears its flag.
    // Main counts as changed if it already had unsaved changes or if the editor's text differs.
    const bool changed = main.document()->isModified() || text != BoxText(main);
    SetBoxText(main, text);
    main.document()->setModified(changed);
}

void OfferEditsBack(const QPlainTextEdit& editor, QPlainTextEdit& main) {
    // Compares the texts and not the modified flag, so an edit that was typed and then taken back
    // raises no question.
    if (BoxText(editor) == BoxText(main))
        return;
    if (platform::AskYesNo("The program was changed in the editor. Copy it to the main window?",
                           "Program Editor"))
        HandBack(editor, main);
}

// Creates the buttons in the caller's order, which also becomes their default tab order, and
// stores each pointer through the member given in `into`. The order must name every ProgramButton
// exactly once; otherwise a logic_error is thrown.
void MakeProgramButtons(QWidget& window, const ProgramButtons& into, std::initializer_list<ProgramButton> order) {
    struct Made {
        QPushButton** member;
        const char* name;
        const char* caption;
    };
    // In the order of ProgramButton.
    const std::array<Made, 9> buttons = {{{into.NewProg, "NewProg", "New"},
                                          {into.OpenProg, "OpenProg", "Open"},
                                          {into.SaveProg, "SaveProg", "Save"},
                                          {into.CompileAll, "CompileAll", "Compile"},
                                          {into.DownloadSAP, "DownloadSAP", "Download"},
                                          {into.UploadSAP, "UploadSAP", "Upload"},
                                          {into.clearSpace, into.clearSpaceName, "Clear Code Space"},
                                          {into.ViewCompiled, "ViewCompiled", "View"},
                                          {into.openText, into.openTextName, ">"}}};
    std::array<bool, 9> made{};
    for (ProgramButton which : order) {
        const auto at = static_cast<std::size_t>(which);
        // at() also throws for a value outside the nine entries, which protects the unchecked
        // indexing that follows.
        if (made.at(at))
            throw std::logic_error("a program button made twice");
        made[at] = true;
        *buttons[at].member = controls::Button(&window, buttons[at].name, buttons[at].caption);
    }
    // A button left out of the order would leave its caller's pointer unset, so it is caught here
    // and not at first use.
    for (bool m : made) {
        if (!m)
            throw std::logic_error("a program button not made");
    }
}

}  // namespace programText
