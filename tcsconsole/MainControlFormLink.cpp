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
    return Exchange(command, reply, false);
}

bool MainControlForm::Exchange(const std::string& command, std::string& reply, bool pollQuery) {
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
            if (pollQuery) {
                // A device that answers late may still owe this reply and queue the next frames behind
                // it: the poll identifies it again at once, and says the link is lost only when every
                // query fails.
                link_.ExchangeFailed();
            } else {
                TimedOut();
            }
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
            // After a lost link the poll begins anew; after one query failed, it goes on after it.
            if (poll_ && poll_->Lost())
                poll_->Restart();
        } else {
            link_.Unlinked();
        }
    } else if (ComPortStatus) {
        SetStatus("No Communication", 255, 0, 0);  // also after a poll query that failed alone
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
    PollFor(link_.FirmwareVersion);
    poll_->Tick(*pollLink_);
    if (!ComPortStatus)
        return;  // the port failed: shown
    if (poll_->Lost()) {
        // Every query fails: the device is gone. It is looked for once a second.
        TimedOut();
        return;
    }
    if (!link_.Open())
        return;  // a query that failed alone: the device is identified again on the next tick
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

// The poll's table for this firmware: made anew when a device of another firmware is found.
void MainControlForm::PollFor(int firmware) {
    const bool gated = firmware >= kFirstGate;
    if (poll_ && gated == pollGated_)
        return;
    pollGated_ = gated;
    if (!pollLink_) {
        pollLink_.emplace(commLink::MakeConsoleLink(
            link_,
            [this](const std::string& command, std::string& reply) {
                return Exchange(command, reply, true) ? 0 : -1;
            },
            [this] { return busy_; }));
    }
    poll_ = std::make_unique<pollRound::PollRound>(PollTable(gated), std::string());
}

// The queries of every tick: the motor's values, then from firmware 317 on the move mode, the
// in-position output and the program's index and state. A value is shown only as a number; an empty
// reply is a reply, of no query's form. A silent device is shown in the status box, not in a message.
std::vector<pollRound::Query> MainControlForm::PollTable(bool gated) {
    using pollRound::AsSent;
    using pollRound::Number;
    const auto& row = pollRound::StatusBoxRow;
    std::vector<pollRound::Query> table = {
        row("CUR", 0, AsSent(Current)),
        row("PX", 0, AsSent(Pos)),
        row("EX", 0, AsSent(EncPos)),
        row("MST", 0, Number([this](std::int32_t v) {
                const tcsStatus::MotorStatus s = tcsStatus::DecodeMotorStatus(v);
                SetText(Stat, s.text);
                NegLim->setLit(s.negLim);
                PosLim->setLit(s.posLim);
                Home->setLit(s.home);
            })),
        row("EO", 0, Number([this](std::int32_t v) { EnableStat->setChecked(v == 1); })),
    };
    if (!gated)
        return table;
    table.push_back(
        row("MM", 0, Number([this](std::int32_t v) { SetText(MoveMode, statusCodes::MoveModeText(v)); })));
    table.push_back(row("DO", 0, Number([this](std::int32_t v) { InPosDO->setLit(v == 1); })));
    table.push_back(row("SPC", 0, pollRound::Decimal(ProgIndex)));
    table.push_back(row("SASTAT", 0, Number([this](std::int32_t v) {
                            if (const auto text = statusCodes::ProgramStateText(v))
                                SetText(ProgStatus, *text);
                        })));
    return table;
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

