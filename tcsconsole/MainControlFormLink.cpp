// The main window's link: its exchange, what a silent device or a failed port shows, the device's
// identity, the status poll and the device switch.
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/MainControlForm.h"
#include "tcsconsole/ProgramJobs.h"
#include "tcsconsole/StatusDecoders.h"

namespace {
constexpr int kFirstGate = 317;  // MM, DO, SPC and SASTAT in the poll

using controls::SetText;

// A value the device read out: its reply when that is a number, else nothing (an error reply or
// another command's line is never shown as the value).
std::string Reading(const std::string& reply) {
    return numbers::replyInt32(reply) ? reply : std::string();
}
}  // namespace

// ---- the exchange

linkFrame::SerialRules MainControlForm::ExchangeRules(commLink::LinkState& link) {
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(200);
    rules.unsettled = &link.LineUnsettled;
    return rules;
}

bool MainControlForm::Exchange(const std::string& command, std::string& reply) {
    ReentryScope busy(busy_);
    reply.assign(1, '0');
    if (link_.PortClosedByFailure())
        return false;  // nothing more goes to a port that failed
    const std::string clean = commandText::RemoveControlCharacters(command);
    const linkFrame::Reply r = linkFrame::SerialExchange(MSComm1, ComAddress, clean, exchangeRules_);
    switch (r.status) {
        case linkFrame::ReplyStatus::Answered:
            reply = r.text;
            link_.CommandAnswered(command);
            return true;
        case linkFrame::ReplyStatus::Failed:
            PortFailed(r.failure);
            break;
        default:
            TimedOut();
            break;
    }
    return false;
}

std::string MainControlForm::SendReceive(const std::string& command) {
    std::string reply;
    Exchange(command, reply);
    return reply;
}

void MainControlForm::SetStatus(const char* text, int red, int green, int blue) {
    ComStatusDisplay->setText(QString::fromLatin1(text));
    ComStatusDisplay->setStyleSheet(
        QString("background-color: rgb(%1, %2, %3);").arg(red).arg(green).arg(blue));
}

void MainControlForm::ShowLinkLost() {
    ID->setText("???");
    Version->setText("???");
    SyncEqual->setChecked(true);
    SyncPos->setText("0");
}

void MainControlForm::TimedOut() {
    link_.ExchangeFailed();
    link_.PollFailed();  // the poll looks for the device once a second
    SetStatus("No Communication", 255, 0, 0);
    ShowLinkLost();
}

// The port refused to work: it is closed and the link marked unusable, with one message for the
// lost link; the poll opens the port again quietly and looks for the device. The program goes on, so
// that unsaved text can still be saved.
void MainControlForm::PortFailed(const std::string& description) {
    link_.PortLost();
    ShowPortLost();
    link_.ReportLost("Communication Error! " + description);
}

void MainControlForm::ShowPortLost() {
    ComPortStatus = false;
    link_.Unlinked();
    SetStatus("Invalid Port", 128, 128, 128);
    ShowAddress(ComAddress);
    ShowLinkLost();
}

// The port could not be opened at the load: the user is asked to choose another.
void MainControlForm::PortUnavailable() {
    ShowPortLost();
    platform::MsgBox(
        "Communication port not available!  Please select available communication port and try again.");
}

void MainControlForm::ShowAddress(const std::string& address) {
    const int index = SelectedDeviceID->findText(platform::toQString(address));
    if (index >= 0)
        SelectedDeviceID->setCurrentIndex(index);
}

// ---- the identity

// The link state of the window's port at the load, and the port opened; false (shown) when it cannot
// be opened.
bool MainControlForm::OpenLink() {
    link_ = commLink::LinkState{};
    link_.SetLinkType(commLink::kLinkSerial);
    link_.SerialPort = &MSComm1;
    link_.SerialPortNumber = ComPortNumber;
    link_.SerialBaud = Baudrate;
    link_.DeviceAddress = ComAddress;
    try {
        commLink::SetUpPort(MSComm1, ComPortNumber, Baudrate);
    } catch (const platform::ControlError&) {
        if (MSComm1.PortOpen())
            MSComm1.setPortOpen(false);
        PortUnavailable();
        return false;
    }
    ComPortStatus = true;
    link_.Linked();
    return true;
}

// The device at the load: its name, identity, address and speed settings, or the lost link shown.
void MainControlForm::IdentifyAtLoad() {
    std::string name;
    bool found = ReadModelName(name);
    std::string hspd, acc;
    if (found) {
        link_.DeviceIdentified();
        SetStatus("Communication OK", 0, 255, 0);
        found = ReadIdentity() && Exchange("DN", name) && Exchange("HSPD", hspd) && Exchange("ACC", acc);
    }
    if (found) {
        ShowAddress(tcsStatus::AddressOfName(name));
        SetText(SetSpeed, Reading(hspd));
        SetText(Accel, Reading(acc));
        TakeFirmware();
    } else if (!link_.PortClosedByFailure()) {
        IdentityFailed("No Communication with device!");
    }
}

// A "VER" reply that is no firmware text ("V" and three digits), and an "ID" reply that is another
// model's identity (a ZRN-TC-L's has the same model tag), are not this model's: the peer is not taken
// for the device and neither label shows its reply. An "ID" reply that is no product text (an error
// reply, garbage, nothing) is not shown as the identity ("???"). A reply of another form counts as not
// answered: the line is drained before the next frame.
bool MainControlForm::ReadIdentity() {
    std::string version, id;
    if (!Exchange("VER", version))
        return false;
    if (!tcsStatus::FirmwareNumber(version)) {
        link_.LineUnsettled = true;
        return false;
    }
    if (!Exchange("ID", id))
        return false;
    if (const auto model = commandText::ModelOfIdentity(id); model && *model != tcsJobs::kModel)
        return false;
    SetText(Version, version);
    if (tcsStatus::IsProductText(id)) {
        SetText(ID, id);
    } else {
        link_.LineUnsettled = true;
        ID->setText("???");
    }
    return true;
}

// The device's name, when the reply is one of this model's; a reply of another form counts as not
// answered (the line is drained before the next frame).
bool MainControlForm::ReadModelName(std::string& name) {
    if (!Exchange("DN", name))
        return false;
    if (tcsStatus::IsModelName(name))
        return true;
    link_.LineUnsettled = true;
    return false;
}

// A number the poll shows: false when the exchange failed or the reply is no number (which counts as
// not answered: the line is drained before the next frame); the tick then ends and what is shown stays.
bool MainControlForm::PollNumber(const char* query, std::int32_t& value, std::string* text) {
    std::string reply;
    if (!Exchange(query, reply))
        return false;
    const auto number = numbers::replyInt32(reply);
    if (!number) {
        link_.LineUnsettled = true;
        return false;
    }
    value = *number;
    if (text)
        *text = reply;
    return true;
}

// The version the identity shows, for the gates.
void MainControlForm::TakeFirmware() {
    if (const auto version = tcsStatus::FirmwareNumber(platform::fromQString(Version->text())))
        link_.FirmwareVersion = *version;
}

void MainControlForm::IdentityFailed(const std::string& message) {
    link_.Unlinked();
    link_.PollFailed();  // the poll looks for the device once a second
    SetStatus("No Communication", 255, 0, 0);
    platform::MsgBox(message);
    ShowAddress(ComAddress);
    ShowLinkLost();
}

// ---- the status poll

// Lost link: only look for the device again; a device not found, or one whose replies are not of this
// model's form, is looked for again a second later.
void MainControlForm::LookForDevice() {
    std::string reply;
    if (ReadModelName(reply)) {
        // A device that was busy may still be answering frames sent meanwhile: drained first, so
        // that those replies are not read as the identity's.
        link_.LineUnsettled = true;
        link_.DeviceIdentified();
        if (ReadIdentity()) {
            SetStatus("Communication OK", 0, 255, 0);
            TakeFirmware();  // identified again: a loss stays reported until a tick is answered
        } else {
            link_.Unlinked();
        }
    } else if (ComPortStatus) {
        ComStatusDisplay->setText("No Communication");
        ID->setText("???");
    }
    if (!link_.Open())
        link_.PollFailed();
}

void MainControlForm::Timer1_Timer() {
    if (busy_ || PausePolling)
        return;
    if (link_.PortClosedByFailure()) {
        // A failed port is opened again quietly, at most once a second; then the device is looked for.
        if (!link_.ReopenFailedPort())
            return;
        ComPortStatus = true;
    }
    if (!ComPortStatus)
        return;
    if (!link_.Open()) {
        if (link_.ProbeDue())
            LookForDevice();
        return;
    }
    // The tick ends at the first exchange that did not work; a reply of another form fails it as a
    // silent one does.
    if (!PollMotor() || (link_.FirmwareVersion >= kFirstGate && !PollProgram())) {
        if (link_.Open())
            ShowTickResult(false);
        return;
    }
    link_.PollTickAnswered(1);
    ShowTickResult(true);
    if (DemoOn_)
        DemoMove();
}

// The lamp after a poll tick; the link stays as it is.
void MainControlForm::ShowTickResult(bool answered) {
    const char* text = answered ? "Communication OK" : "No Communication";
    if (ComStatusDisplay->text() != QLatin1String(text))
        SetStatus(text, answered ? 0 : 255, answered ? 255 : 0, 0);
}

// Each value is shown only when its exchange worked and its reply is a number: false at the first
// that did not.
bool MainControlForm::PollMotor() {
    std::int32_t value = 0;
    std::string text;
    if (!PollNumber("CUR", value, &text))
        return false;
    SetText(Current, text);
    if (!PollNumber("PX", value, &text))
        return false;
    SetText(Pos, text);
    if (!PollNumber("EX", value, &text))
        return false;
    SetText(EncPos, text);
    if (!PollNumber("MST", value))
        return false;
    const tcsStatus::MotorStatus s = tcsStatus::DecodeMotorStatus(value);
    SetText(Stat, s.text);
    NegLim->setLit(s.negLim);
    PosLim->setLit(s.posLim);
    Home->setLit(s.home);
    if (!PollNumber("EO", value))
        return false;
    EnableStat->setChecked(value == 1);
    return true;
}

// The move mode, the in-position output and the program's index and state.
bool MainControlForm::PollProgram() {
    std::int32_t value = 0;
    if (!PollNumber("MM", value))
        return false;
    SetText(MoveMode, statusCodes::MoveModeText(value));
    if (!PollNumber("DO", value))
        return false;
    InPosDO->setLit(value == 1);
    if (!PollNumber("SPC", value))
        return false;
    SetText(ProgIndex, std::to_string(value));
    if (!PollNumber("SASTAT", value))
        return false;
    if (const auto text = statusCodes::ProgramStateText(value))
        SetText(ProgStatus, *text);
    return true;
}

// The demo moves between 8000 and 0, one move a tick.
void MainControlForm::DemoMove() {
    SendReceive(DemoStep == 1 ? "X8000" : "X0");
    DemoStep = DemoStep >= 2 ? 1 : DemoStep + 1;
}

// ---- the device switch

void MainControlForm::SelectedDeviceID_Click() {
    const std::string chosen = platform::fromQString(SelectedDeviceID->currentText());
    if (!ComPortStatus) {
        ShowAddress(ComAddress);
        return;
    }
    if (chosen == ComAddress)
        return;
    ComAddress = chosen;
    link_.Linked();
    std::string name;
    if (!ReadModelName(name)) {
        if (!ComPortStatus)
            return;  // the port failed: already shown
        IdentityFailed("No Communication with the device at address " + ComAddress);
        return;
    }
    // A device that does not identify as this model is not taken for it: a time-out, or a reply of
    // another form, fails the switch as a silent address does, and no label keeps the earlier device's.
    if (!ReadIdentity()) {
        if (ComPortStatus)
            IdentityFailed("No Communication with the device at address " + ComAddress);
        return;
    }
    link_.DeviceIdentified();
    SetStatus("Communication OK", 0, 255, 0);
    TakeFirmware();
}

