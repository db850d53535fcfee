// The terminal: any command typed, sent through the link, with a transcript of commands and replies.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TerminalForm : public QDialog {
    Q_OBJECT
  public:
    // deviceIp: what the device answered to "IP" when the main window loaded.
    TerminalForm(const std::string& deviceIp, QWidget* parent = nullptr);

    static std::string PreviousCommand;  // the line Enter took last, recalled by F1; kept across openings

    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QPlainTextEdit* Pad;
    QPushButton* Command2;
    QPushButton* Close;

    void Form_Load();
    void SendText_KeyDown(int qtKey);  // F1 and Enter are acted on
    void Command2_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
