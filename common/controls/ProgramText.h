// Program text in a multi-line text box, and the New, Open and Save buttons of the consoles' main
// windows and program editors.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/Ui.h"

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace programText {

// The box's text as CR LF text (the box holds LF alone).
std::string BoxText(const QPlainTextEdit& box);
// Puts CR LF text into the box; the box then holds no unsaved edits.
void SetBoxText(QPlainTextEdit& box, const std::string& text);

// The file dialog texts of one window's Open and Save.
struct DialogTexts {
    std::string filter;  // "Description (*.prg)|*.prg"
    std::string openTitle;
    std::string saveTitle;
};

// The save of the file buttons: asks for a name with the dialog's texts, writes the bytes whole and
// shows "Save Done!". An empty name shows "No Program Name!"; a cancelled dialog, a name holding "*"
// and a failed write end without a message, leaving the file as it was. True when written.
bool SaveFileAs(const platform::FileDialogSetup& dialog, const std::string& bytes);

// The editors' texts, built from the model name.
DialogTexts ModelDialogTexts(const std::string& modelName);

// New: empties the box, after DiscardAllowed with the window's title (the question its Close asks).
void NewProgram(QPlainTextEdit& box, const std::string& title);
// Open: after DiscardAllowed with the window's title, replaces the box's text with a program file
// chosen in the open dialog. A cancelled dialog,
// an empty name, a name holding "*" and a file that cannot be read end without a message; a name of
// no file shows "File " + name + " does not exist!".
void OpenProgram(QPlainTextEdit& box, const DialogTexts& texts, const std::string& title);
// Save: writes the box's text as a program file (as Program.prg is written) with SaveFileAs; true when
// written, and the box then holds no unsaved edits.
bool SaveProgram(const QPlainTextEdit& box, const DialogTexts& texts);
// Before a window discards the box's text: true when it holds no edits since it was last set, opened
// or saved, or when the user answers Yes to discarding them.
bool DiscardAllowed(const QPlainTextEdit& box, const std::string& title);

// The controls of a program editor window: the program box over one row of its seven buttons.
struct EditorControls {
    QPlainTextEdit* OrgProgram;
    QPushButton *NewProg, *OpenProg, *SaveProg, *Command1, *DownloadSAP, *UploadSAP, *Close;
};
// Builds them into the window, laid out, each named after its member.
EditorControls BuildEditor(QDialog& window);
// Puts an editor's text into the main window's box. The box keeps counting as changed when it was, and
// counts as changed when the text differs from what it held, so its own Close asks before it goes.
void HandBack(const QPlainTextEdit& editor, QPlainTextEdit& main);
// An editor closed other than by its Close button: when its text differs from the main window's, the
// user is asked whether to copy it there, so edits are never dropped without a question.
void OfferEditsBack(const QPlainTextEdit& editor, QPlainTextEdit& main);

// The nine program buttons of a console's main window: New, Open, Save, Compile, Download, Upload, Clear
// Code Space, View and ">" (the editor). The consoles lay them out their own way; the buttons are made here.
enum class ProgramButton { New, Open, Save, Compile, Download, Upload, ClearSpace, View, OpenText };
// Where each button goes; the Clear Code Space and ">" buttons are named differently per console.
struct ProgramButtons {
    QPushButton** NewProg;
    QPushButton** OpenProg;
    QPushButton** SaveProg;
    QPushButton** CompileAll;
    QPushButton** DownloadSAP;
    QPushButton** UploadSAP;
    QPushButton** ViewCompiled;
    QPushButton** clearSpace;
    const char* clearSpaceName;
    QPushButton** openText;
    const char* openTextName;
};
// Makes the buttons into the window in `order` (their order in the window's keyboard focus chain), each
// named after its member with its caption. Every button must appear in `order` once.
void MakeProgramButtons(QWidget& window, const ProgramButtons& into,
                        std::initializer_list<ProgramButton> order = {
                            ProgramButton::New, ProgramButton::Open, ProgramButton::Save, ProgramButton::Compile,
                            ProgramButton::Download, ProgramButton::Upload, ProgramButton::ClearSpace,
                            ProgramButton::View, ProgramButton::OpenText});

}  // namespace programText
