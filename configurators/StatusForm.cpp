/*
 * Runs one read or write of the driver's settings as a step machine behind a progress dialog. A 10
 * ms timer calls PerformStep, which handles one step per tick: finding and opening the adapter (1,
 * 2), a pause (61 to 69), the handshake (3, 51, 52, 4 to 18), the data bytes (from 19) and the end
 * (1000). Failures, cancelling and normal completion all raise run_.TransferAbort, and Unload then
 * closes the dialog; operationResult tells success from the rest. The settings members and the
 * shared motion rows are the source of a write and the destination of a read.
 */
#include "StatusForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/core/BitHelpers.h"
#include "common/core/DriverHandshake.h"
#include "common/link/ReentryScope.h"
#include "configurators/AdapterLink.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"
#include "platform/WidgetText.h"

using configurator::Program;
namespace hs = driverHandshake;

namespace {

constexpr int kEndStep = 1000;
constexpr int kFirstDataStep = 19;

struct Field {
    const char* readCaption;
    const char* writeCaption;
};

// The settings before the motion presets, in record order (the PFD byte on the ZRN-TD-H only).
constexpr Field kHeaderFields[] = {
    {"Reading Microstep...", "Writing Microstep..."},
    {"Reading Run Current...", "Writing Run Current..."},
    {"Reading Idle Current...", "Writing Idle Current..."},
    {"Reading Idle Time...", "Writing Idle Time..."},
    {"Reading Direction Polarity...", "Writing Dir Polarity Setting..."},
    {"Reading Clock Mode...", "Writing Clock Mode Setting..."},
    {"Reading Version...", "Writing Closure..."},
    {"Reading Driver Mode...", "Writing Driver Mode..."},
    {"Reading Alarm Disable...", "Writing Alarm Disable..."},
    {"Reading PFD Setting...", "Writing PFD Setting..."},
};
// The order is that of the record and of kHeaderFields: a value is both the caption index and the
// step's distance from kFirstDataStep. kVersion is 6 and so runs in step 25; a new entry in the
// middle would move everything after it.
enum HeaderField {
    kMicrostep,
    kRunCurrent,
    kIdleCurrent,
    kIdleTime,
    kDirPol,
    kClockMode,
    kVersion,
    kDriverMode,
    kAlarm,
    kPfd
};

const char* const kRowNames[4] = {"00", "01", "10", "11"};

std::string Level(int level) {
    return level ? "1" : "0";
}

}  // namespace

StatusForm::StatusForm(Program program, configurator::DioControlSets* controls, QWidget* parent)
    : QDialog(parent),
      ProgressLabel(new QLabel("Progress", this)),
      Progress(new QProgressBar(this)),
      statText(new QLabel("...", this)),
      Cancel(new QPushButton("Cancel", this)),
      StatusTimer(new QTimer(this)),
      program_(program),
      controls_(controls) {
    setObjectName("StatusForm");
    setWindowTitle("Status");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ProgressLabel->setObjectName("ProgressLabel");
    Progress->setObjectName("Progress");
    statText->setObjectName("statText");
    Cancel->setObjectName("Cancel");
    StatusTimer->setObjectName("StatusTimer");
    QFont bold = ProgressLabel->font();
    bold.setBold(true);
    ProgressLabel->setFont(bold);
    ProgressLabel->setAlignment(Qt::AlignCenter);
    statText->setAlignment(Qt::AlignCenter);
    statText->setMinimumWidth(320);
    Progress->setRange(0, 10000);
    Progress->setValue(0);
    // Keeps the Enter key from pressing Cancel, which a dialog would otherwise let an auto-default
    // button do.
    Cancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressLabel);
    layout->addWidget(Progress);
    layout->addWidget(statText);
    layout->addWidget(Cancel, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    run_.tdh = program_ == Program::Tdh;
    connect(StatusTimer, &QTimer::timeout, this, &StatusForm::StatusTimer_Timer);
    connect(Cancel, &QPushButton::clicked, this, &StatusForm::Cancel_Click);
    // Ticks come only once an event loop runs, so the caller can still set writingPar and
    // operationType after construction.
    StatusTimer->start(10);
}

// Does one step per tick. A step that raises TransferAbort leaves the closing to the next tick, so
// the dialog is not torn down in the middle of its own step.
void StatusForm::StatusTimer_Timer() {
    // No step while a message or question is open: the run holds where it stands.
    if (busy_ || unloading_ || platform::MessageOpen())
        return;
    // A modal message inside a step lets the timer fire again; busy_ turns that nested tick away.
    ReentryScope scope(busy_);
    if (TransferAbort()) {
        Unload();
        return;
    }
    if (operationType == 1 || operationType == 2) {
        if (!PerformStep())
            return;
    }
    Progress->setValue(TransferProgress);
}

// Paints at once instead of through the event loop, which a following Sleep would hold up.
void StatusForm::ShowNow() {
    Progress->setValue(TransferProgress);
    statText->repaint();
    Progress->repaint();
}

void StatusForm::Append(const char* text) {
    statText->setText(statText->text() + text);
}

void StatusForm::FailLink() {
    platform::MsgBox(adapterLink::LinkFailureMessage());
    adapterLink::CloseLink();
    run_.TransferAbort = true;
}

// One line level; a checked command whose exchange failed ends the run.
bool StatusForm::LineCommand(char line, int level, bool checked) {
    std::string reply;
    std::int16_t result = adapterLink::ConfigSendReceive(std::string(1, line) + "=" + Level(level), reply);
    // With checked false the result is true even after a failed exchange; a dead link then shows
    // up in a later checked command or wait.
    if (checked && (result < 0 || reply.empty())) {
        FailLink();
        return false;
    }
    return true;
}

// A handshake wait; an unanswered one sends "E=0" and names its condition.
bool StatusForm::Wait(int level, const char* condition) {
    // Up to 101 queries run inside this one call. A level that never came is reported here, and
    // E=0 has to go out before CloseLink ends the link.
    adapterLink::Wait w = adapterLink::WaitForFInput(level);
    if (w == adapterLink::Wait::Matched)
        return true;
    if (w == adapterLink::Wait::NoMatch) {
        std::string reply;
        adapterLink::ConfigSendReceive("E=0", reply);
        platform::MsgBox(std::string("Communication Error ") + condition + ".  No reply from device.");
    }
    adapterLink::CloseLink();  // after a failed query its message has been shown
    run_.TransferAbort = true;
    return false;
}

// Returns true when the bar is to follow TransferProgress, which includes two endings that raise
// TransferAbort: no adapter found, and completion.
bool StatusForm::PerformStep() {
    adapterLink::LinkState& link = adapterLink::link();
    const int step = TransferStep;
    if (step == 1) {
        statText->setText("Checking Configurator...");
        TransferProgress = 1000;
        link.LinkType = adapterLink::FindConfigurator(UsbDeviceIndex);
        if (link.LinkType == adapterLink::kNoLink) {
            platform::MsgBox("Cannot find Torqwell configurator");
            run_.TransferAbort = true;
            return true;
        }
        // A HID adapter is already open after the search, a USB one not until step 2; Cancel_Click
        // relies on this flag to know whether there is a link to close.
        linkOpened_ = link.LinkType == adapterLink::kHidLink;
        TransferStep = 2;
        return true;
    }
    if (step == 2) {
        statText->setText("Opening Communication...");
        if (link.LinkType == adapterLink::kUsbLink) {
            link.UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComSetTimeouts(1000, 1000));
            link.UsbResult =
                static_cast<std::int16_t>(platform::fnVeltrunicComOpen(UsbDeviceIndex, link.UsbHandle));
            if (link.UsbResult == 0) {
                platform::MsgBox(adapterLink::kUnplugUsb);
                adapterLink::CloseLink();
                run_.TransferAbort = true;
                return false;
            }
            linkOpened_ = true;
        }
        TransferProgress += 100;
        TransferStep = 61;
        return true;
    }
    // Nine ticks that send nothing and add a dot each to the caption before the handshake starts.
    if (step >= 61 && step <= 69) {
        Append(".");
        TransferStep = step == 69 ? 3 : step + 1;
        return true;
    }
    if (step == kEndStep) {
        // The last caption and the full bar are on screen during the pause.
        statText->setText(writingPar ? "Done Writing..." : "Done Reading...");
        TransferProgress = 10000;
        ShowNow();
        platform::Sleep(300);
        adapterLink::CloseLink();
        // The one place that marks success; TransferAbort here just makes the next tick close the
        // dialog, with Accepted as its result.
        operationResult = 1;
        run_.TransferAbort = true;
        return true;
    }
    // Steps 19 to 44 for Program::Tdh and 19 to 43 for Program::Td, both clear of the sync steps
    // 51 and 52.
    if (step >= kFirstDataStep && step <= kFirstDataStep + (program_ == Program::Tdh ? 10 : 9) + 15)
        return DataStep();
    return HandshakeStep();
}

// Sends the step to its handler and commits the outcome. Step number and progress change only when
// the handler succeeded; an empty HandshakeAdvance means failure, and by then the handler has
// closed the link and raised the abort flag.
bool StatusForm::HandshakeStep() {
    const int step = TransferStep;
    HandshakeAdvance done;
    if (step == 3) {
        done = WakeDriver();
    } else if (step == 51 || step == 52) {
        done = SyncDriver(step);
    } else if (step >= 4 && step <= 8) {
        done = SetUpDriver(step);
    } else if (step >= 9 && step <= 16) {
        done = CheckCondition(step);
    } else if (step == 17) {
        done = ArmTransfer();
    } else if (step == 18) {
        done = StartTransfer();
    } else {  // no such step: the run cannot go on
        run_.TransferAbort = true;
        return false;
    }
    if (!done.ok)
        return false;
    TransferProgress += done.progress;
    TransferStep = done.next;
    return true;
}

// Step 3: the wake-up levels (the ZRN TD pulses P first), then the first sync step.
StatusForm::HandshakeAdvance StatusForm::WakeDriver() {
    statText->setText("Initializing.");
    if (program_ == Program::Td) {
        LineCommand('P', hs::kWakeP[0], false);
        platform::Sleep(100);
        LineCommand('P', hs::kWakeP[1], false);
        platform::Sleep(100);
        LineCommand('E', hs::kWakeE[0], false);
        platform::Sleep(100);
    } else {
        LineCommand('E', hs::kWakeE[0], false);
        platform::Sleep(100);
    }
    // The levels before this one go unchecked; a dead link is caught here.
    if (!LineCommand('E', hs::kWakeE[1], true))
        return {};
    // Success, next step 51, 50 units of progress; the other handlers return the same three
    // values.
    return {true, 51, 50};
}

// Steps 51 and 52: the two sync levels on D, then step 4.
StatusForm::HandshakeAdvance StatusForm::SyncDriver(int step) {
    Append("..");
    if (!LineCommand('D', hs::kSyncD[step - 51], true))
        return {};
    return {true, step == 51 ? 52 : 4, 50};
}

// Steps 4 to 8: the set-up levels, ending with the first condition's D.
StatusForm::HandshakeAdvance StatusForm::SetUpDriver(int step) {
    const HandshakeAdvance next{true, step + 1, 50};
    if (step == 4) {
        statText->setText("Setting up.");
        return LineCommand('E', hs::kSetupE1, true) ? next : HandshakeAdvance{};
    }
    Append(".");
    if (step == 5 || step == 6)
        return LineCommand('D', step == 5 ? hs::kSetupD1 : hs::kSetupD2, true) ? next : HandshakeAdvance{};
    if (step == 7) {
        // Unchecked, as the D command of step 8 follows and is checked.
        LineCommand('E', hs::kSetupE2, false);
        return next;
    }
    std::string reply;
    // Sent directly instead of through LineCommand because a failure here first sends E=0, which
    // has to happen before FailLink closes the link.
    std::int16_t result =
        adapterLink::ConfigSendReceive(std::string("D=") + Level(hs::kConditions[0].d), reply);
    if (result < 0 || reply.empty()) {
        adapterLink::ConfigSendReceive("E=0", reply);
        FailLink();
        return {};
    }
    return next;
}

// Steps 9 to 16: the conditions, each a wait for F or a level on D.
StatusForm::HandshakeAdvance StatusForm::CheckCondition(int step) {
    const HandshakeAdvance next{true, step + 1, 100};
    switch (step) {
        case 9:
            statText->setText("Checking Condition 1");
            return Wait(hs::kConditions[0].f, "1") ? next : HandshakeAdvance{};
        case 10:
        case 12:
            // Step 10 gives index 1 and step 12 index 2. The result goes unchecked because the
            // wait in the next step fails if the link is gone.
            LineCommand('D', hs::kConditions[(step - 8) / 2].d, false);
            return next;
        case 11:
            statText->setText("Checking Condition 2");
            return Wait(hs::kConditions[1].f, "2") ? next : HandshakeAdvance{};
        case 13:
            statText->setText("Checking Condition 3");
            return Wait(hs::kConditions[2].f, "3") ? next : HandshakeAdvance{};
        case 14:
            statText->setText("Checking Condition 4");
            LineCommand('D', hs::kConditions[3].d, false);
            return next;
        case 15:
            statText->setText("Checking Condition 5");
            return Wait(hs::kConditions[3].f, "4") ? next : HandshakeAdvance{};
        default:
            statText->setText("Checking Condition 6");
            return LineCommand('D', hs::kReadyD, true) ? next : HandshakeAdvance{};
    }
}

// Step 17: a write marks itself on D, then E arms the transfer and F answers it.
StatusForm::HandshakeAdvance StatusForm::ArmTransfer() {
    statText->setText(QString("Setting Condition E=") + QString::fromStdString(Level(hs::kArmE)));
    // Must come before E arms the transfer; a read leaves D as step 16 set it.
    if (writingPar)
        LineCommand('D', hs::kWriteMarkD, false);
    platform::Sleep(1);
    platform::Sleep(1);
    LineCommand('E', hs::kArmE, false);
    if (!Wait(hs::kArmF, "4-1"))
        return {};
    return {true, 18, 100};
}

// Step 18: D and E start the transfer and F answers; the data steps follow.
StatusForm::HandshakeAdvance StatusForm::StartTransfer() {
    statText->setText(QString("Setting Condition E=") + QString::fromStdString(Level(hs::kStartE)));
    LineCommand('D', hs::kStartD, false);
    LineCommand('E', hs::kStartE, false);
    if (!Wait(hs::kStartF, "4-2"))
        return {};
    return {true, kFirstDataStep, 100};
}

// Moves one header field or one part of a motion preset per call. The direction comes from
// writingPar alone; operationType just lets the steps run and words the cancel question.
bool StatusForm::DataStep() {
    const int step = TransferStep;
    const int header = program_ == Program::Tdh ? 10 : 9;
    const bool reading = !writingPar;
    int next = step + 1;
    bool ok = true;
    if (step < kFirstDataStep + header) {
        const int field = step - kFirstDataStep;
        statText->setText(reading ? kHeaderFields[field].readCaption : kHeaderFields[field].writeCaption);
        ok = reading ? ReadField(field) : WriteField(field);
        // A read from a Td driver below version 20 goes straight to the end step: driver mode,
        // alarm and the presets keep the values they had, and the run still counts as a success.
        if (ok && reading && field == kVersion && program_ == Program::Td && VersionSetting < 20) {
            controls_->DisableDioControls();
            TransferStep = kEndStep;
            return false;  // nothing after the version; the bar stays
        }
    } else {
        // k counts preset parts from 0 to 15. For Program::Tdh, step 34 gives k = 5: row 1 ('01'),
        // part 1, the target position.
        const int k = step - kFirstDataStep - header;
        const int row = k / 4;
        const int part = k % 4;
        const char* dots = part == 1 ? ".." : part == 2 ? "..." : ".";
        statText->setText(QString::fromStdString(std::string(reading ? "Reading" : "Writing") +
                                                 " DIO Motion Parameters '" + kRowNames[row] + "'" + dots));
        auto& rows = byteTransfer::DioMotionRows();
        switch (part) {
            case 0:
                if (reading) {
                    std::int16_t b = byteTransfer::ReadConfigByte(run_);
                    if (b >= 0)
                        rows[row].MoveType = b;
                } else {
                    byteTransfer::WriteConfigByte(run_, rows[row].MoveType);
                }
                break;
            case 1:
                reading ? byteTransfer::ReadTargetPos(run_, row) : byteTransfer::WriteTargetPos(run_, row);
                break;
            case 2:
                reading ? byteTransfer::ReadHighSpeed(run_, row) : byteTransfer::WriteHighSpeed(run_, row);
                // Part 3 is left out in both directions, so a write needs VersionSetting to be
                // known beforehand. In the last row step 42 jumps to 44, past the final step 43,
                // and the check below turns that into kEndStep.
                if (program_ == Program::Td && VersionSetting < configurator::kAccelVersion)
                    next = step + 2;  // no accel type on this driver
                break;
            case 3:
                if (reading) {
                    std::int16_t b = byteTransfer::ReadConfigByte(run_);
                    if (b >= 0)
                        rows[row].AccelType = b;
                } else {
                    byteTransfer::WriteConfigByte(run_, rows[row].AccelType);
                }
                break;
        }
        // The write functions return nothing, so failure is read from the flag in run_.
        ok = !TransferAbort();
        if (next > kFirstDataStep + header + 15)
            next = kEndStep;  // after the last row
    }
    if (!ok)
        return false;
    // The handshake leaves the bar at 2500; 26 data steps for Program::Tdh bring it to 7700, and
    // the end step fills the rest.
    TransferProgress += 200;
    TransferStep = next;
    return true;
}

// Reads one header byte into its member. A microstep, current, idle time or polarity out of range
// does not stop the run: a default takes its place, the matching Defaulted flag is set and the
// user is told. Version, driver mode, alarm and PFD are stored as read.
bool StatusForm::ReadField(int field) {
    std::int16_t b = byteTransfer::ReadConfigByte(run_);
    if (TransferAbort())
        return false;  // nothing read: nothing stored, no range check
    const bool tdh = program_ == Program::Tdh;
    switch (field) {
        case kMicrostep:
            MicroStepSetting = b;
            if (b < 0 || b > (tdh ? 7 : 3)) {
                MicroStepSetting = 3;
                MicroStepDefaulted = true;
                platform::MsgBox("MicrostepSetting Range Read Error.  Setting to default 1/16 microstep.");
            }
            break;
        case kRunCurrent:
        case kIdleCurrent: {
            const bool run = field == kRunCurrent;
            (run ? RunCurrentSetting : IdleCurrentSetting) = b;
            // A byte of 30 is accepted for Program::Tdh (0 to 45) but for Program::Td (1 to 25)
            // becomes 3 as run current or 2 as idle current.
            if (b < (tdh ? 0 : 1) || b > (tdh ? 45 : 25)) {
                (run ? RunCurrentSetting : IdleCurrentSetting) = run ? 3 : 2;
                (run ? RunCurrentDefaulted : IdleCurrentDefaulted) = true;
                platform::MsgBox(run ? "Run Current Range Error.  Setting to default 300mA."
                                     : "Idle Current Range Error.  Setting to default 200mA.");
            }
            break;
        }
        case kIdleTime:
            IdleTimeSetting = b;
            if (b < 1 || b > 100) {
                IdleTimeSetting = 1;
                IdleTimeDefaulted = true;
                platform::MsgBox("Idle Time Range Error.  Setting to default 100msec.");
            }
            break;
        case kDirPol:
            DirPolSetting = b;
            if (b < 0 || b > 1) {
                DirPolSetting = 0;
                DirPolDefaulted = true;
                platform::MsgBox("Direction Polarity Range Error.  Setting to default CW.");
            }
            break;
        case kClockMode:
            // One byte carries two values: bit 0 is the clock mode, and the rest, with bit 0
            // cleared, is the temperature. A byte of 73 gives clock mode 1 and Temperature 72.
            ClockModeSetting = static_cast<std::int16_t>(bitHelpers::BitAnd24(b, 1));
            Temperature = static_cast<std::int16_t>(bitHelpers::shiftRight(b, 1) * 2);
            break;
        case kVersion:
            VersionSetting = b;
            if (tdh || VersionSetting >= configurator::kAccelVersion)
                controls_->EnableDioControls();
            else if (VersionSetting >= 20)
                controls_->EnableDioControlsNoAccel();
            break;  // below 20: the caller ends the run
        case kDriverMode:
            DriverMode = b;
            break;
        case kAlarm:
            AlarmDisable = b;
            break;
        case kPfd:
            PFDSetting = b;
            break;
    }
    return true;
}

// Picks the member for one header field and sends its low 8 bits. The values are not range-checked
// here, so they have to be valid when the write starts.
bool StatusForm::WriteField(int field) {
    std::int16_t value = 0;
    switch (field) {
        case kMicrostep:
            value = MicroStepSetting;
            break;
        case kRunCurrent:
            value = RunCurrentSetting;
            break;
        case kIdleCurrent:
            value = IdleCurrentSetting;
            break;
        case kIdleTime:
            value = IdleTimeSetting;
            break;
        case kDirPol:
            value = DirPolSetting;
            break;
        case kClockMode:
            value = ClockModeSetting;
            break;
        case kVersion:
            // The slot that holds the version on a read carries a closing byte on a write, so
            // VersionSetting is neither sent nor changed.
            value = hs::kClosureByte;
            break;
        case kDriverMode:
            // The replacement goes into the member too, not just into the byte sent, so the caller
            // finds DriverMode 0 afterwards.
            if (program_ == Program::Td && VersionSetting < 33 && DriverMode == 2) {
                platform::MsgBox(
                    "This version does not support Auto Run mode. Driver Mode has been enabled.");
                DriverMode = 0;
            }
            value = DriverMode;
            break;
        case kAlarm:
            value = AlarmDisable;
            break;
        case kPfd:
            value = PFDSetting;
            break;
    }
    byteTransfer::WriteConfigByte(run_, value);
    return !TransferAbort();
}

// The button, Escape and the window's close box all end up here. The run holds while the question
// is open and picks up at the same step after a No.
void StatusForm::Cancel_Click() {
    if (unloading_)
        return;
    // Nothing is left to cancel once the run has ended (the window closes on the next tick) or a write
    // has clocked its record's last byte: the driver has taken the record and the end step follows.
    if (TransferAbort() || RecordWritten())
        return;
    const char* question = operationType == 1 ? "Are you sure you want to cancel in the middle of reading?"
                                              : "Are you sure you want to cancel in the middle of writing?";
    // TransferAbort is looked at again after the answer, so a link closed in the meantime is not
    // closed twice.
    if (!platform::AskYesNo(question, platform::appTitle()))
        return;
    // Only an adapter still open hears the E=0 and is closed.
    if (linkOpened_ && !TransferAbort()) {
        std::string reply;
        adapterLink::ConfigSendReceive("E=0", reply);
        adapterLink::CloseLink();
    }
    run_.TransferAbort = true;
    Unload();
}

// QDialog calls this for Escape; the base version would close the dialog without asking and leave
// the link open.
void StatusForm::reject() {
    Cancel_Click();
}

void StatusForm::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        event->accept();
        return;
    }
    // Refused for now: Cancel_Click asks first, and a Yes closes the dialog through Unload.
    event->ignore();
    Cancel_Click();
}

// On a write the end step is set only after the last preset part, so this means that the record is
// complete.
bool StatusForm::RecordWritten() const {
    return writingPar && TransferStep == kEndStep;
}

// unloading_ goes up first so that ticks, cancels and close events arriving from here on are
// recognised. Closing uses done() and not reject(), which is overridden to ask the question.
void StatusForm::Unload() {
    unloading_ = true;
    StatusTimer->stop();
    done(operationResult == 1 ? QDialog::Accepted : QDialog::Rejected);
}
