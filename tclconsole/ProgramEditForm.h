// The program editor of the ZRN-TC-L console: a copy of the main window's program text with its own
// file buttons and the compile, download and upload jobs; it takes the serial port while it is open.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/controls/ProgramText.h"
#include "common/link/ConsoleLink.h"

class MainControlForm;

// Its controls (the program box and its seven buttons) are the editor's shared ones.
class ProgramEditForm : public QDialog, public programText::EditorControls {
    Q_OBJECT
  public:
    ProgramEditForm(MainControlForm& main, commLink::ConsoleLink link);

    void Form_Load();    // takes the port while the link is usable
    void Close_Click();  // gives the port back, copies the text into the main window, unloads

    // Every way of closing (Close, the title bar, Escape) gives the port back.
    void done(int result) override;

  private:
    void ReleasePort();
    MainControlForm& main_;
    commLink::ConsoleLink link_;
    bool released_ = false;
    bool copied_ = false;  // the text went back, or the question was answered
};
