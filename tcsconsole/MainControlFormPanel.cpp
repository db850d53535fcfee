// The main panel's motion, output, latch, sync and program commands.
#include <QSignalBlocker>
#include <climits>

#include "common/controls/CommandLineKeys.h"
#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/MainControlForm.h"

namespace pc = panelCommands;
namespace mb = motionButtons;

namespace {
// The limit-home handlers compare the firmware number that TakeFirmware stored with this. A click
// at 321 does nothing and shows no message, while 322 itself passes. The stop, jog, home and index
// buttons have no such gate.
constexpr int kGate = 322;
// The two bounds span the whole signed 32-bit range, -2147483648 to 2147483647, so a value within
// them fits the std::int32_t that FieldNumber returns.
constexpr std::int64_t kMinValue = INT32_MIN;
constexpr std::int64_t kMaxValue = INT32_MAX;

std::string BoxText(const QLineEdit* box) {
    return platform::fromQString(box->text());
}
}  // namespace

void MainControlForm::ConnectPanel() {
    OnClick(JOGP, &MainControlForm::JOGP_Click);
    OnClick(JOGN, &MainControlForm::JOGN_Click);
    OnClick(HOMEP, &MainControlForm::HOMEP_Click);
    OnClick(HOMEN, &MainControlForm::HOMEN_Click);
    OnClick(LHOMEPLUS, &MainControlForm::LHOMEPLUS_Click);
    OnClick(LHOMEMINUS, &MainControlForm::LHOMEMINUS_Click);
    OnClick(HLHOMEPLUS, &MainControlForm::HLHOMEPLUS_Click);
    OnClick(HLHOMEMINUS, &MainControlForm::HLHOMEMINUS_Click);
    OnClick(ZHOMEPLUS, &MainControlForm::ZHOMEPLUS_Click);
    OnClick(ZHOMEMINUS, &MainControlForm::ZHOMEMINUS_Click);
    OnClick(Command4, &MainControlForm::Command4_Click);
    OnClick(Command3, &MainControlForm::Command3_Click);
    OnClick(RSTOP, &MainControlForm::RSTOP_Click);
    OnClick(ISTOP, &MainControlForm::ISTOP_Click);
    OnClick(ABS, &MainControlForm::ABS_Click);
    OnClick(ResetEnc, &MainControlForm::ResetEnc_Click);
    OnClick(ResetEncoder, &MainControlForm::ResetEncoder_Click);
    OnClick(ResetPos, &MainControlForm::ResetPos_Click);
    OnClick(Datum, &MainControlForm::Datum_Click);
    OnClick(ABSMode, &MainControlForm::ABSMode_Click);
    OnClick(INCMode, &MainControlForm::INCMode_Click);
    OnClick(clear, &MainControlForm::clear_Click);
    OnClick(Command6, &MainControlForm::Command6_Click);
    OnClick(Command7, &MainControlForm::Command7_Click);
    OnClick(SSPD, &MainControlForm::SSPD_Click);
    OnClick(OnScurve, &MainControlForm::OnScurve_Click);
    OnClick(OffScurve, &MainControlForm::OffScurve_Click);
    OnClick(EnableOn, &MainControlForm::EnableOn_Click);
    OnClick(EnableOff, &MainControlForm::EnableOff_Click);
    OnClick(RunProg, &MainControlForm::RunProg_Click);
    OnClick(PauseProg, &MainControlForm::PauseProg_Click);
    OnClick(ContProg, &MainControlForm::ContProg_Click);
    OnClick(StopProg, &MainControlForm::StopProg_Click);
    OnClick(RunOnBootOn, &MainControlForm::RunOnBootOn_Click);
    OnClick(RunOnBootOff, &MainControlForm::RunOnBootOff_Click);
    OnClick(Command5, &MainControlForm::Command5_Click);
    OnClick(Command2, &MainControlForm::Command2_Click);
    // The check boxes use clicked, which Qt emits for the user's action but not for setChecked.
    // The poll can therefore update EnableStat from the device without an EO command being sent
    // back.
    connect(Scurve, &QCheckBox::clicked, this, [this] { Scurve_Click(); });
    connect(EnableStat, &QCheckBox::clicked, this, [this] { EnableStat_Click(); });
    connect(EnableLatch, &QCheckBox::clicked, this, [this] { EnableLatch_Click(); });
    connect(SyncEnable, &QCheckBox::clicked, this, [this] { SyncEnable_Click(); });
    connect(DOSet1, &ClickArea::clicked, this, [this] { DOSet_Click(1); });
    connect(DOSet2, &ClickArea::clicked, this, [this] { DOSet_Click(2); });
    connect(DOSet3, &ClickArea::clicked, this, [this] { DOSet_Click(3); });
    connect(d1, &ClickArea::clicked, this, [this] { d1_Click(); });
    commandLineKeys::Install(*SendTerminalText, [this](int key) { SendTerminalText_KeyDown(key); });
}

// The busy mark is held while the box is open, because a modal box still lets timers run:
// Timer1_Timer returns at once when busy_ is set, so no poll query goes out behind the message.
void MainControlForm::Message(const std::string& text) {
    ReentryScope busy(busy_);
    platform::MsgBox(text);
}

// Call this once per click and use the one result throughout: it clears clickFailed_, and its
// callables share that flag. A failed exchange leaves the reply "0", which a device could also
// send, so the second callable is what tells a failure from an answer. A second call in the middle
// of a click would wipe out a failure already noted.
pc::PanelLink MainControlForm::Panel() {
    clickFailed_ = false;
    return {[this](const std::string& command) {
                std::string reply;
                // The flag is only ever set here, so a later command that is answered does not
                // hide an earlier failure of the same click.
                if (!Exchange(command, reply))
                    clickFailed_ = true;
                return reply;
            },
            [this] { return !clickFailed_; }, [this](const std::string& text) { Message(text); }};
}

// The first callable takes the route through SendMotionCommand, with the speed settings; the
// second sends the bare command and drops the reply.
mb::ConsoleLink MainControlForm::Motion() {
    return {[this](const std::string& command) { SendMotionCommand(command); },
            [this](const std::string& command) { SendReceive(command); }, [] { return true; }};
}

// These are the boxes that IdentifyAtLoad fills from the HSPD and ACC replies, so until the user
// edits them they hold what the device reported.
pc::SpeedSettings MainControlForm::Profile() {
    return {{SetSpeed, "HSPD=", "0", "High Speed"}, {Accel, "ACC=", "100", "Accel"}};
}

// Each command gets a fresh Panel(), so a failure of the previous one does not count against it.
void MainControlForm::SendMotionCommand(const std::string& command) {
    pc::SendMotionCommand(Panel(), Profile(), command);
}

void MainControlForm::JOGP_Click() {
    mb::Jog_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::JOGN_Click() {
    mb::Jog_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::HOMEP_Click() {
    mb::Home_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::HOMEN_Click() {
    mb::Home_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::LHOMEPLUS_Click() {
    if (link_.FirmwareVersion >= kGate)
        mb::LimitHome_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::LHOMEMINUS_Click() {
    if (link_.FirmwareVersion >= kGate)
        mb::LimitHome_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::HLHOMEPLUS_Click() {
    if (link_.FirmwareVersion >= kGate)
        mb::HomeViaLimit_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::HLHOMEMINUS_Click() {
    if (link_.FirmwareVersion >= kGate)
        mb::HomeViaLimit_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::ZHOMEPLUS_Click() {
    mb::IndexHome_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::ZHOMEMINUS_Click() {
    mb::IndexHome_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::Command4_Click() {
    mb::Index_Click(Motion(), mb::Direction::Plus);
}
void MainControlForm::Command3_Click() {
    mb::Index_Click(Motion(), mb::Direction::Minus);
}
void MainControlForm::RSTOP_Click() {
    mb::Stop_Click(Motion());
}
void MainControlForm::ISTOP_Click() {
    mb::Abort_Click(Motion());
}

// An empty result means the user has already been told, with the field's name, the text and the
// range; the caller just sends nothing. For example, 2147483648 is one above the upper bound.
std::optional<std::int32_t> MainControlForm::FieldNumber(const QLineEdit* box, const std::string& field) {
    const std::string text = BoxText(box);
    const auto value = commandText::FieldValue(text, kMinValue, kMaxValue);
    if (!value)
        Message(commandText::FieldRefused(field, text, kMinValue, kMaxValue));
    return value;
}

// The command is built from the parsed number, so 1000 gives "X1000". An empty box is checked as
// it stands, not filled with 0 as in Command6_Click and Command7_Click.
void MainControlForm::ABS_Click() {
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendMotionCommand("X" + numbers::plainText(*position));
}
void MainControlForm::ResetEnc_Click() {
    SendMotionCommand("EX=0");
}
void MainControlForm::ResetEncoder_Click() {
    SendMotionCommand("EX=0");
}
void MainControlForm::ResetPos_Click() {
    SendMotionCommand("PX=0");
}
void MainControlForm::Datum_Click() {
    pc::Datum_Click(Panel(), Profile());
}

void MainControlForm::ABSMode_Click() {
    SendReceive("ABS");
}
void MainControlForm::INCMode_Click() {
    SendReceive("INC");
}
void MainControlForm::clear_Click() {
    SendReceive("CLR");
}
// The 0 is written into the box before the check, so the user sees the value that is sent: an
// empty box gives "EX=0", and 250 gives "EX=250". This goes out directly, without the speed
// settings that ResetEnc_Click's route carries.
void MainControlForm::Command6_Click() {
    if (SetPosition->text().isEmpty())
        SetPosition->setText("0");
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendReceive("EX=" + numbers::plainText(*position));
}
void MainControlForm::Command7_Click() {
    if (SetPosition->text().isEmpty())
        SetPosition->setText("0");
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendReceive("PX=" + numbers::plainText(*position));
}
// The speed goes as typed (a fraction included), once it reads as a number of the field's range.
void MainControlForm::SSPD_Click() {
    // The parsed result serves only as a yes or no; the trimmed text is what is sent, since the
    // integer could not carry a fraction.
    if (FieldNumber(SetSpeed, "High Speed"))
        SendReceive("SSPD" + platform::fromQString(SetSpeed->text().trimmed()));
}

// Stat holds the text decoded from the last MST reply of the poll, so this judges the motor by the
// latest answered query and asks nothing new. Any text but exactly "IDLE" refuses, an empty one
// included.
void MainControlForm::OnScurve_Click() {
    if (BoxText(Stat) != "IDLE") {
        Message("Cannot set while running!");
        return;
    }
    // SendReceive returns "0" when the exchange fails, so a silent device ends in this message as
    // well as an error reply.
    if (SendReceive("SCV=1") != "OK")
        Message("Error Setting Scurve!");
}
void MainControlForm::OffScurve_Click() {
    if (BoxText(Stat) != "IDLE") {
        Message("Cannot set while running!");
        return;
    }
    if (SendReceive("SCV=0") != "OK")
        Message("Error Setting Scurve!");
}
// Qt has already flipped the box when clicked arrives, so isChecked() is the state the user wants.
void MainControlForm::Scurve_Click() {
    SendReceive(Scurve->isChecked() ? "SCV=1" : "SCV=0");
}

// EnableStat is not touched here; it follows when the poll next reads EO.
void MainControlForm::EnableOn_Click() {
    SendReceive("EO=1");
}
void MainControlForm::EnableOff_Click() {
    SendReceive("EO=0");
}
void MainControlForm::EnableStat_Click() {
    pc::EnableStat_Click(Panel(), EnableStat->isChecked());
}
void MainControlForm::DOSet_Click(int output) {
    pc::ToggleOutput_Click(Panel(), output);
}
// The lamp shows the last DO reply, and this sends its opposite: lit gives "DO=0". The lamp itself
// changes only when the poll reads DO again.
void MainControlForm::d1_Click() {
    SendReceive(InPosDO->isLit() ? "DO=0" : "DO=1");
}
void MainControlForm::EnableLatch_Click() {
    pc::ToggleLatch_Click(Panel());
}
// With SyncLessThan chosen and 5000 typed, mode is 2 and the position goes on as the text "5000".
// If no option is checked, mode stays empty and the called function has to deal with it.
void MainControlForm::SyncEnable_Click() {
    std::optional<int> mode;
    if (SyncEqual->isChecked())
        mode = 1;
    else if (SyncLessThan->isChecked())
        mode = 2;
    else if (SyncGreaterThan->isChecked())
        mode = 3;
    const bool on = SyncEnable->isChecked();
    if (!pc::SyncEnable_Click(Panel(), mode, BoxText(SyncPos), false, on)) {
        // The box's signals are held back until the end of this block, so putting it back is not
        // announced as a change.
        const QSignalBlocker quiet(SyncEnable);
        SyncEnable->setChecked(!on);  // nothing was sent: the box shows what the device has
    }
}

void MainControlForm::RunProg_Click() {
    pc::RunProg_Click(Panel());
}
void MainControlForm::PauseProg_Click() {
    pc::PauseProg_Click(Panel());
}
void MainControlForm::ContProg_Click() {
    pc::ContProg_Click(Panel());
}
void MainControlForm::StopProg_Click() {
    pc::StopProg_Click(Panel());
}
void MainControlForm::RunOnBootOn_Click() {
    pc::RunOnBoot_Click(Panel(), true);
}
void MainControlForm::RunOnBootOff_Click() {
    pc::RunOnBoot_Click(Panel(), false);
}

// Only the state changes here; Timer1_Timer sends the moves, one after each answered tick.
// Starting at step 1 makes the first move "X8000", then "X0". Switching off ends the sending but
// issues no stop.
void MainControlForm::Command5_Click() {
    DemoOn_ = !DemoOn_;
    DemoStep = DemoOn_ ? 1 : 0;
}

void MainControlForm::Command2_Click() {
    pc::ClosePanel_Click(*this);
}

// The address comes from the terminal's own combo box, not ComAddress, so a line can go to another
// device without switching the panel. The lambdas read the address and link state when called,
// hence always the current ones.
void MainControlForm::SendTerminalText_KeyDown(int key) {
    terminal_.SendTerminalText = SendTerminalText;
    terminal_.ReceiveTerminalText = ReceiveTerminalText;
    terminal_.Address = [this] { return platform::fromQString(DeviceIDComboTerminal->currentText()); };
    terminal_.Port = [this] { return &MSComm1; };
    terminal_.LinkOpen = [this] { return link_.Open(); };
    terminal_.PortFailed = [this](const std::string& description) { PortFailed(description); };
    // The terminal uses the same port as the poll, so ticks must stay out until the key is
    // handled.
    ReentryScope busy(busy_);
    pc::TerminalBox_KeyDown(terminal_, key);
    PanelPreviousCommand_ = terminal_.PanelPreviousCommand;
}
