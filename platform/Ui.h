// Messages, questions, file dialogs and modal windows behind one seam, so tests can script them.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;
class QDialog;

namespace platform {

// Result of a file dialog: the chosen name, or cancelled.
struct FileChoice {
    bool cancelled = true;
    std::string fileName;
};

// Filter in the "Description (*.ext)|*.ext" form, pairs separated by "|".
struct FileDialogSetup {
    std::string title;
    std::string filter;
    std::string initialName;
};

class UiBackend {
  public:
    virtual ~UiBackend() = default;
    virtual void message(const std::string& text, const std::string& title) = 0;
    virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
    virtual FileChoice showOpen(const FileDialogSetup& dialog) = 0;
    virtual FileChoice showSave(const FileDialogSetup& dialog) = 0;
    virtual int showModal(QDialog& window) = 0;  // runs the window modally, returns its result
};

// The program's title for message boxes (the application name by default; "" restores it).
void setAppTitle(const std::string& title);
const std::string& appTitle();

void MsgBox(const std::string& text);  // OK, the program's title
void MsgBox(const std::string& text, const std::string& title);
bool AskYesNo(const std::string& text, const std::string& title);  // true for Yes
FileChoice ShowOpen(const FileDialogSetup& dialog);
FileChoice ShowSave(const FileDialogSetup& dialog);
int ShowModal(QDialog& window);
// A message box or question of the program is open (MsgBox or AskYesNo has not returned yet).
bool MessageOpen();

// The filter in the dialog's own form: "Program Files (*.prg)|*.prg|All Files (*.*)|*.*" gives
// "Program Files (*.prg);;All Files (*)".
std::string qtFileFilter(const std::string& filter);

// Replaces the real dialogs (tests); nullptr restores them.
void setUiBackend(std::shared_ptr<UiBackend> backend);

}  // namespace platform
