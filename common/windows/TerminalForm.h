// The manual terminal of the consoles: free commands to a chosen RS-485 address (or the USB device),
// with a transcript that can be saved. What differs between the consoles is in TerminalSettings; each
// console's window derives from this one with its settings.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace consoleWindows {

struct TerminalSettings {
    int maxAddress = 99;  // the address box takes a whole number from minAddress to this
    // The transcript's reply line after "<" when nothing is to be read, or nothing came.
    std::string broadcastSent = "BROADCAST SENT!";
    std::string noReply = "NO REPLY!";
    // False for a link without addresses (Ethernet): the command goes out as typed, the transcript shows
    // ">" + the command and "<" + the reply as it came, and the box beside the command line only shows
    // what the console puts into it.
    bool addressed = true;
    std::string idLabel = "ID:";    // the label of that box
    std::string commandLabel = "";  // a label in front of the command line ("" for none)
    int minAddress = 0;
    // Not empty: while the link is unusable a command is not sent and this is its reply line.
    std::string unlinkedReply;
    // A negative result of the exchange is a silence: the characters that came before it are shown,
    // then noReply.
    bool replySoFarOnSilence = false;
    // Set: instead of the link's exchange, the window writes each frame on the link's serial port
    // itself, waits and reads the reply with these rules: "<" after the waits, then each reply
    // character as it arrives, then the line's end (noReply after a silence; an empty line is an
    // answer). Control characters leave the command line first, so a line of them sends nothing.
    std::optional<linkFrame::SerialRules> ownExchange;
    // False: the opener calls Form_Load once it has set the window's link.
    bool loadAtCreation = true;
    // After a line the transcript's last line end is selected (else the cursor only goes to the end).
    bool selectLineEnd = true;
};

class TerminalForm : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given; its exchange sends the commands
    TerminalSettings settings_;

  public:
    // Runs the load.
    TerminalForm(commLink::ConsoleLink link, const TerminalSettings& settings, QWidget* parent = nullptr);

    // The last command line taken by Enter, recalled by F1; kept across windows.
    static std::string PreviousCommand;

    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QPlainTextEdit* Pad;
    QPushButton* Command2;
    QPushButton* Close;

    void Form_Load();
    void SendText_KeyPress(int keyCode);  // 112 F1, 13 Enter
    void Command2_Click();
    void Close_Click();

    // Every way of closing (Close, the title bar, Escape) hands the port and the address back.
    void done(int result) override;

    // The address box as the address a command goes to, at least two digits ("7" gives "07"). Throws
    // with the failure's description unless the box holds a whole number in the settings' range.
    static std::string MakeAddress(const std::string& text, const TerminalSettings& settings);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SendCommandLine();
    void OwnExchange(const std::string& address, const std::string& command);
    void SelectTranscriptEnd();

    // DeviceAddress as it was when the window loaded over the serial link.
    static std::string SavedDeviceAddress;
    bool closed_ = false;
};

}  // namespace consoleWindows
