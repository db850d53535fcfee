// The terminal window of the ZRN-TC-L console: free commands to an address of the user's choice on the
// main window's serial control, each command and its raw reply in a transcript that can be saved.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

class TerminalForm : public QDialog {
    Q_OBJECT
  public:
    // Every way of closing (Close, the title bar, Escape) gives the port back.
    void done(int result) override;

    explicit TerminalForm(QWidget* parent = nullptr);

    // The command line at the last Enter, recalled by F1; kept while the program runs.
    static std::string PreviousCommand;

    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QPlainTextEdit* Pad;
    QPushButton* Command2;  // "Save"
    QPushButton* Close;

    void Form_Load();
    void SendText_KeyDown(int qtKey);
    void Close_Click();

    // The address box as the address a frame goes to: a whole number (halves to even) in 16 bits, at
    // least two digits ("1" gives "01", "123" stays "123"). Throws with the conversion's description.
    static std::string MakeAddress(const std::string& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SendCommandLine();
    void SelectTranscriptEnd();
    bool released_ = false;
};
