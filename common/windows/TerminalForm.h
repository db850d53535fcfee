// The manual terminal of the consoles: free commands to a chosen RS-485 address (or the USB device),
// with a transcript that can be saved. What differs between the consoles is in TerminalSettings; each
// console's window derives from this one with its settings.
#pragma once

#include <QDialog>
#include <string>
#include <variant>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace consoleWindows {

// The box beside the command line ("ID:") and the address a command goes to.
struct TwoDigitAddress {};  // 00 to 99 ("7" goes to "07")
// -32768 to 32767, at least two digits; while the link is unusable a command is not sent and its reply
// line is "Com Port Error".
struct SixteenBitAddress {};
// A link without addresses (Ethernet): the box is "IP:" and only shows what the console puts into it,
// "Cmd:" stands before the command line, the command goes out as typed, the transcript shows ">" and
// the command, "<" and the reply as it came.
struct NoAddress {};
using TerminalAddress = std::variant<TwoDigitAddress, SixteenBitAddress, NoAddress>;

// How a command line is exchanged.
struct ExchangeThroughLink {  // the link's exchange, the reply shown when it is complete
    // A negative result of the exchange is a silence: the characters that came before it are shown,
    // then "NO REPLY!".
    bool silenceShowsReplySoFar = false;
};
// The window writes each frame on the link's serial port itself, waits and reads the reply with these
// rules: "<" after the waits, then each reply character as it arrives, then the line's end ("NO REPLY!"
// after a silence; an empty line is an answer), the cursor put at the transcript's end. Control
// characters leave the command line first, so a line of them sends nothing.
struct OwnSerialFrames {
    linkFrame::SerialRules rules;
};
using TerminalExchange = std::variant<ExchangeThroughLink, OwnSerialFrames>;

struct TerminalSettings {
    TerminalAddress address = TwoDigitAddress{};
    TerminalExchange exchange = ExchangeThroughLink{};
    // False: the opener calls Form_Load once it has set the window's link.
    bool loadAtCreation = true;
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
    // with the failure's description unless the box holds a whole number in the address's range.
    static std::string MakeAddress(const std::string& text, const TerminalSettings& settings);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SendCommandLine();
    void OwnExchange(const std::string& address, const std::string& command);
    void SelectTranscriptEnd();
    bool Addressed() const;
    const linkFrame::SerialRules* OwnFrameRules() const;  // with OwnSerialFrames only

    // DeviceAddress as it was when the window loaded over the serial link.
    static std::string SavedDeviceAddress;
    bool closed_ = false;
};

}  // namespace consoleWindows
