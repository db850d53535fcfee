/*
 * Sends typed commands to a device and keeps a transcript of commands and replies. Enter in the
 * command line passes through eventFilter and SendText_KeyPress to SendCommandLine, which
 * exchanges through the link or, when the settings hold frame rules of their own, through
 * OwnExchange on the serial port. While the window is open the link's DeviceAddress may follow the
 * typed one; Form_Load saves the original and done puts it back.
 */
#include "TerminalForm.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/windows/ChildWindow.h"
#include "common/windows/TerminalWindow.h"
#include "common/windows/WindowKeys.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace consoleWindows {

namespace {
// The codes SendText_KeyPress takes. They differ from Qt's key values, so eventFilter translates.
constexpr int kKeyF1 = 112;
constexpr int kKeyEnter = 13;
// The transcript's reply line after "<" when nothing is to be read, or nothing came.
const std::string kBroadcastSent = "BROADCAST SENT!";
const std::string kNoReply = "NO REPLY!";
const std::string kUnlinkedReply = "Com Port Error";
}  // namespace

// Both are shared by all terminal windows and outlive them, so F1 can recall a command sent from a
// window closed earlier.
std::string TerminalForm::PreviousCommand;
std::string TerminalForm::SavedDeviceAddress;

TerminalForm::TerminalForm(commLink::ConsoleLink link, const TerminalSettings& settings, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      settings_(settings),
      DeviceID(new QLineEdit(this)),
      SendText(new QLineEdit(this)),
      Pad(new QPlainTextEdit(this)),
      Command2(new QPushButton("Save", this)),
      Close(new QPushButton("Close", this)) {
    setWindowTitle("Terminal");
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
    DeviceID->setObjectName("DeviceID");
    SendText->setObjectName("SendText");
    Pad->setObjectName("Pad");
    Command2->setObjectName("Command2");
    Close->setObjectName("Close");

    QFont courier("Courier");
    courier.setStyleHint(QFont::TypeWriter);
    Pad->setFont(courier);
    Pad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Pad->setMinimumSize(480, 300);
    // A two-digit address, or (without addresses) the device's IP address.
    if (Addressed())
        DeviceID->setMaximumWidth(50);
    else
        DeviceID->setMinimumWidth(DeviceID->fontMetrics().horizontalAdvance("255.255.255.255") + 12);
    // Otherwise Enter in the ID box, which eventFilter does not watch, could press one of these
    // buttons.
    for (QPushButton* b : {Command2, Close})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Addressed() ? "ID:" : "IP:", this));
    top->addWidget(DeviceID);
    if (!Addressed())
        top->addWidget(new QLabel("Cmd:", this));
    top->addWidget(SendText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Pad, 1);
    layout->addLayout(buttons);

    SendText->installEventFilter(this);
    terminalWindow::FocusOnActivate(*this, *SendText);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Close, &QPushButton::clicked, this, [this] { Close_Click(); });

    // Comes last because Form_Load uses the boxes made above and may show a message.
    if (settings_.loadAtCreation)
        Form_Load();
}

bool TerminalForm::Addressed() const {
    return !std::holds_alternative<NoAddress>(settings_.address);
}

// Null means that exchanges go through the link, so callers also use this as the test of the mode
// and must check it before dereferencing.
const linkFrame::SerialRules* TerminalForm::OwnFrameRules() const {
    const auto* own = std::get_if<OwnSerialFrames>(&settings_.exchange);
    return own ? &own->rules : nullptr;
}

void TerminalForm::Form_Load() {
    if (!Addressed()) {
        SendText->clear();
        Pad->clear();
        return;
    }
    if (link_.FramesCarryAddress()) {
        DeviceID->setText(platform::toQString(link_.link().DeviceAddress));
        // Kept whatever the link's state, so closing always puts back the main window's address.
        SavedDeviceAddress = link_.link().DeviceAddress;
    }
    SendText->clear();
    Pad->clear();
    // The link's port routines take a port only where its windows share one.
    if (!link_.link().Open())
        platform::MsgBox("Communication port not open!");
    else
        link_.OpenPort();
}

// Returning true keeps the key from the line edit and the dialog. Return is the main key and Enter
// the keypad's.
bool TerminalForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1) {
            SendText_KeyPress(kKeyF1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendText_KeyPress(kKeyEnter);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TerminalForm::SendText_KeyPress(int keyCode) {
    if (keyCode == kKeyF1) {
        SendText->setText(platform::toQString(PreviousCommand));
    } else if (keyCode == kKeyEnter) {
        SendCommandLine();
    }
}

// Turns the typed number into the address text, with a zero before a single digit: "5" gives "05"
// and "0" gives "00", the broadcast address. Without sixteen-bit addresses "100" is out of range.
// Both exceptions end up in SendCommandLine's message box.
std::string TerminalForm::MakeAddress(const std::string& text, const TerminalSettings& settings) {
    const bool sixteenBits = std::holds_alternative<SixteenBitAddress>(settings.address);
    const int minAddress = sixteenBits ? -32768 : 0;
    const int maxAddress = sixteenBits ? 32767 : 99;
    const numbers::WholeNumber n = numbers::toInt16(text);
    if (!n)
        throw std::invalid_argument(n.description());
    if (n.value < minAddress || n.value > maxAddress)
        throw std::out_of_range("Address must be " +
                                (minAddress == 0 ? std::string("00") : numbers::plainText(minAddress)) +
                                " to " + std::to_string(maxAddress));
    const std::string address = numbers::plainText(n.value);
    return address.size() < 2 ? "0" + address : address;
}

void TerminalForm::SendCommandLine() {
    try {
        std::string command = platform::fromQString(SendText->text());
        // Kept before control characters are removed, so F1 brings the line back as it was typed.
        PreviousCommand = command;
        if (OwnFrameRules())
            command = commandText::RemoveControlCharacters(command);
        if (command.empty())
            return;
        SendText->clear();
        if (!Addressed()) {
            terminalWindow::AppendPadText(*Pad, ">" + command + "\r\n");
            std::string reply;
            link_.SendReceive(command, reply);
            terminalWindow::AppendPadText(*Pad, "<" + reply + "\r\n");
            return;
        }
        // A bad address throws before anything is echoed or sent. The command line is already
        // empty by then, but F1 recalls the command.
        const std::string address = MakeAddress(platform::fromQString(DeviceID->text()), settings_);
        // Frames without the address: the command echoed and its reply shown as they are, the address
        // left alone.
        const bool addressedFrames = link_.FramesCarryAddress();
        // With address 05 and command DN the echo is ">@05DN", or just "DN" when the frames carry
        // no address.
        terminalWindow::AppendPadText(*Pad, (addressedFrames ? ">@" + address + command : command) + "\r\n");
        if (addressedFrames)
            link_.link().DeviceAddress = address;
        if (std::holds_alternative<SixteenBitAddress>(settings_.address) && !link_.link().Open()) {
            terminalWindow::AppendPadText(*Pad, "<" + kUnlinkedReply + "\r\n");
            SelectTranscriptEnd();
            return;
        }
        if (OwnFrameRules()) {
            OwnExchange(address, command);
            return;
        }
        const auto& through = std::get<ExchangeThroughLink>(settings_.exchange);
        std::string reply;
        // SendReceive must stay the left operand: the other way round, nothing would be sent when
        // silenceShowsReplySoFar is off.
        const bool silent = link_.SendReceive(command, reply) < 0 && through.silenceShowsReplySoFar;
        terminalWindow::AppendPadText(*Pad, "<");
        // The first case that fits decides. Frames without an address show even an empty reply as
        // it is, so they must come before the "00" test, which reports a broadcast without looking
        // at the reply. Only the last case takes an empty reply for silence.
        if (silent) {
            terminalWindow::AppendPadText(*Pad, reply + kNoReply + "\r\n");
            SelectTranscriptEnd();
        } else if (!addressedFrames) {
            terminalWindow::AppendPadText(*Pad, reply + "\r\n");
        } else if (link_.link().DeviceAddress == "00") {
            terminalWindow::AppendPadText(*Pad, kBroadcastSent + "\r\n");
            SelectTranscriptEnd();
        } else if (!reply.empty()) {
            terminalWindow::AppendPadText(*Pad, reply + "\r\n");
        } else {
            terminalWindow::AppendPadText(*Pad, kNoReply + "\r\n");
            SelectTranscriptEnd();
        }
    } catch (const platform::ControlError& e) {
        // A port failure goes to the link to handle, while a bad address or other error gets the
        // message box below.
        link_.link().PortFailed(e.what());
    } catch (const std::exception& e) {
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

// Needs OwnFrameRules to be non-null. Port failures are thrown as ControlError, so SendCommandLine
// hands them to the link. Nothing is read after a broadcast to "00".
void TerminalForm::OwnExchange(const std::string& address, const std::string& command) {
    platform::SerialControl* port = link_.link().SerialPort;
    if (port == nullptr)
        throw platform::ControlError("no serial control");
    linkFrame::WriteFrame(*port, address, command);
    const linkFrame::SerialRules& rules = *OwnFrameRules();
    linkFrame::WaitAfter(rules.waits, command);
    terminalWindow::AppendPadText(*Pad, "<");
    if (address == "00") {
        terminalWindow::AppendPadText(*Pad, kBroadcastSent + "\r\n");
    } else {
        // Characters go into the transcript as they arrive, without the CR, so after the read only
        // the line end is missing, or the no-reply text when nothing was answered.
        const linkFrame::Reply r = linkFrame::ReadReply(*port, rules, [this](char c, const std::string&) {
            if (c != '\r')
                terminalWindow::AppendPadText(*Pad, std::string(1, c));
            return true;
        });
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
        terminalWindow::AppendPadText(*Pad, r.answered() ? "\r\n" : kNoReply + "\r\n");
    }
    SelectTranscriptEnd();
}

// Selects the line end of the last transcript line (or only puts the cursor at the end), so the box
// shows its end, then hands the focus back to the command line.
void TerminalForm::SelectTranscriptEnd() {
    QTextCursor cursor(Pad->document());
    cursor.movePosition(QTextCursor::End);
    const bool selectLineEnd = OwnFrameRules() == nullptr;
    // The anchor stays at the end while the cursor steps back, which makes the selection.
    if (selectLineEnd)
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    Pad->setTextCursor(cursor);
    if (selectLineEnd)
        Pad->setFocus();
    else
        Pad->ensureCursorVisible();
    SendText->setFocus();
}

void TerminalForm::Command2_Click() {
    terminalWindow::SaveTranscript(*Pad);
}

void TerminalForm::Close_Click() {
    reject();
}

// Close and Escape both arrive here through reject. closed_ lets the clean-up run once, so a
// second call cannot overwrite an address set since or close the port again. The address is put
// back under the same FramesCarryAddress test by which Form_Load saved it.
void TerminalForm::done(int result) {
    if (!closed_) {
        closed_ = true;
        if (link_.FramesCarryAddress())
            link_.link().DeviceAddress = SavedDeviceAddress;
        link_.ClosePort();
    }
    QDialog::done(result);
}

}  // namespace consoleWindows
