// The main panel's controls: motion buttons and move commands, on-the-fly speed, outputs, latch and
// sync, program control and the terminal box.
#include <QKeyEvent>
#include <QSignalBlocker>

#include "MainControlForm.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/modTcl.h"

using motionButtons::Direction;
using platform::fromQString;

// Turns clicks and keys on the panel into device commands. ConnectControls wires the signals; the
// handlers then reach SendReceive directly or through a bundle of callbacks: Link for the shared
// panel commands, MotionLink for the motion buttons, Terminal for the command box. Motion commands
// pass through SendMotionCommand, which adds the boxes listed by Profile. The callbacks capture
// the window, so they must not outlive it, and they look up the link's state when called, not when
// made.
panelCommands::PanelLink MainControlForm::Link() {
    return {[this](const std::string& c) { return SendReceive(c); }, [this] { return state.Open(); },
            [](const std::string& text) { platform::MsgBox(text); }};
}

// Pairs each box with its command prefix and the field name for messages. The boxes themselves are
// handed over, not their texts, and the list is made anew for each command.
panelCommands::SpeedSettings MainControlForm::Profile() {
    return {{SetSpeed, "HSPD=", "0", "High Speed"},
            {LSpeed, "LSPD=", "0", "Low Speed"},
            {Accel, "ACC=", "0", "Accel"},
            {Decel, "DEC=", "0", "Decel"}};
}

// Every motion control does nothing while the link is unusable.
motionButtons::ConsoleLink MainControlForm::MotionLink() {
    // The first callback takes the route with the speed profile, the second sends the bare command
    // and drops the reply. Each checks the link at the moment of the call, so a link lost between
    // two commands stops the second.
    return {[this](const std::string& c) {
                if (state.Open())
                    SendMotionCommand(c);
            },
            [this](const std::string& c) {
                if (state.Open())
                    SendReceive(c);
            },
            [this] { return state.Open(); }};
}

// A box's text goes into a command only as a number: else the message names the field, nothing is sent.
std::optional<std::string> MainControlForm::BoxNumber(QLineEdit* box, const char* field) {
    // The full range of a signed 32-bit number, held in 64 bits so that both limits can be written
    // and compared without overflow.
    constexpr std::int64_t kMin = -2147483648LL, kMax = 2147483647LL;
    const std::string text = fromQString(box->text());
    // Sends the parsed number written out again, not the typed characters.
    if (const auto n = commandText::FieldValue(text, kMin, kMax))
        return numbers::plainText(*n);
    // The user has been told at this point, so a caller that gets nullopt just returns without a
    // message of its own.
    platform::MsgBox(commandText::FieldRefused(field, text, kMin, kMax));
    return std::nullopt;
}

void MainControlForm::SendMotionCommand(const std::string& command) {
    panelCommands::SendMotionCommand(Link(), Profile(), command);
}

// Needs Timer1 and the controls to exist, and must run once: a second run would connect each
// signal again and send a command twice per click.
void MainControlForm::ConnectControls() {
    connect(Timer1, &QTimer::timeout, this, &MainControlForm::Timer1_Timer);
    ConnectMotionButtons();
    ConnectMoveCommands();
    ConnectSpeedCommands();
    ConnectOutputs();
    ConnectProgramControl();
    ConnectProgramText();
    ConnectWindowButtons();
    ConnectTerminalBox();
}

void MainControlForm::ConnectMotionButtons() {
    namespace mb = motionButtons;
    // One row per button: HOMEN, for example, ends in Home_Click with Direction::Minus.
    for (auto [button, click, direction] :
         {std::tuple<QPushButton*, void (*)(const mb::ConsoleLink&, Direction), Direction>{
              JOGP, mb::Jog_Click, Direction::Plus},
          {JOGN, mb::Jog_Click, Direction::Minus},
          {HOMEP, mb::Home_Click, Direction::Plus},
          {HOMEN, mb::Home_Click, Direction::Minus},
          {ZHOMEPLUS, mb::IndexHome_Click, Direction::Plus},
          {ZHOMEMINUS, mb::IndexHome_Click, Direction::Minus},
          {Command4, mb::Index_Click, Direction::Plus},
          {Command3, mb::Index_Click, Direction::Minus},
          {LHOMEP, mb::LimitHome_Click, Direction::Plus},
          {LHOMEN, mb::LimitHome_Click, Direction::Minus},
          {HLP, mb::HomeViaLimit_Click, Direction::Plus},
          {HLM, mb::HomeViaLimit_Click, Direction::Minus}}) {
        // The handler and direction are captured by value, because the loop variables are gone by
        // the time of the click.
        connect(button, &QPushButton::clicked, this,
                [this, click, direction] { click(MotionLink(), direction); });
    }
    connect(RSTOP, &QPushButton::clicked, this, [this] { mb::Stop_Click(MotionLink()); });
    connect(ISTOP, &QPushButton::clicked, this, [this] { mb::Abort_Click(MotionLink()); });
}

// The move commands behind the move profile: a fixed word, or a word and the position box's number.
void MainControlForm::ConnectMoveCommands() {
    // Takes a function rather than a text, so the command is put together at the click. The link
    // is checked first: with it closed, a bad number in the position box raises no message.
    const auto send = [this](QPushButton* b, std::function<std::optional<std::string>()> command) {
        connect(b, &QPushButton::clicked, this, [this, command] {
            if (!state.Open())
                return;
            if (const auto c = command())
                MotionLink().SendMotionCommand(*c);
        });
    };
    // Keeps only the pointer, which is enough for string literals as they last for the whole run.
    // Do not pass it the characters of a temporary string.
    const auto word = [](const char* w) { return [w] { return std::optional<std::string>(w); }; };
    const auto withPosition = [this](const char* w) {
        return [this, w]() -> std::optional<std::string> {
            const auto position = BoxNumber(SetPosition, "Position");
            // With 1000 in the box the three users below give X1000, PX=1000 and EX=1000. A
            // refused number gives nullopt, and send then sends nothing.
            return position ? std::optional<std::string>(w + *position) : std::nullopt;
        };
    };
    send(abs, withPosition("X"));
    send(ABSMode, word("ABS"));
    send(INCMode, word("INC"));
    send(Command5, withPosition("PX="));
    send(Command6, withPosition("EX="));
    send(Command11, word("SCV=1"));
    send(Command12, word("SCV=0"));
    send(ResetPos, word("PX=0"));
    send(ResetEnc, word("EX=0"));
    connect(Datum, &QPushButton::clicked, this, [this] { panelCommands::Datum_Click(Link(), Profile()); });
}

void MainControlForm::ConnectSpeedCommands() {
    connect(Command10, &QPushButton::clicked, this, &MainControlForm::Command10_Click);
    connect(clear, &QPushButton::clicked, this, &MainControlForm::clear_Click);
    connect(Command8, &QPushButton::clicked, this, &MainControlForm::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &MainControlForm::Command9_Click);
}

// Older firmware than 327 gets neither a command nor a message. With 1000 in the position box the
// command is T1000, and a reply other than exactly "OK" is shown to the user.
void MainControlForm::Command10_Click() {
    if (!state.Open() || state.FirmwareVersion < 327)
        return;
    const auto position = BoxNumber(SetPosition, "Position");
    if (!position)
        return;
    const std::string reply = SendReceive("T" + *position);
    if (reply != "OK")
        platform::MsgBox("Error Changing Position! " + commandText::Quoted(reply));
}

void MainControlForm::clear_Click() {
    if (state.Open())
        SendReceive("CLR");
}

void MainControlForm::Command8_Click() {
    if (state.Open())
        SendReceive("SSPDM=" + fromQString(SspdModeBox->currentText()));
}

void MainControlForm::Command9_Click() {
    if (!state.Open())
        return;
    const auto accel = BoxNumber(SSPDAcc, "Accel");
    // Both numbers are checked before either is sent, and the speed only after a good
    // acceleration, so one click shows at most one refusal. A filled speed therefore means that
    // accel is filled too.
    const auto speed = accel ? BoxNumber(SSPDX, "Speed") : std::nullopt;
    if (!speed)
        return;
    // The acceleration goes out ahead of the speed change: the starting texts give ACC=1000, then
    // SSPD1000.
    SendReceive("ACC=" + *accel);
    const std::string reply = SendReceive("SSPD" + *speed);
    if (reply != "OK")
        platform::MsgBox("Error Setting Speed! " + commandText::Quoted(reply));
}

// The output lamps, the enable, latch and sync boxes. The boxes are set from code too (the load, the
// poll): the enable's handler reads "EO" first and writes only where they differ; latch and sync do
// nothing while the load runs.
void MainControlForm::ConnectOutputs() {
    for (auto [area, output] : {std::pair<ClickArea*, int>{DOSet1, 1}, {DOSet2, 2}, {DOSet3, 3}}) {
        connect(area, &ClickArea::clicked, this,
                [this, output] { panelCommands::ToggleOutput_Click(Link(), output); });
    }
    connect(EnableStat, &QCheckBox::toggled, this,
            [this](bool checked) { panelCommands::EnableStat_Click(Link(), checked); });
    connect(DIOenable, &QCheckBox::toggled, this,
            [this](bool checked) { SendReceive(checked ? "EO=1" : "EO=0"); });
    connect(EnableLatch, &QCheckBox::toggled, this, [this] {
        if (!Loading)
            panelCommands::ToggleLatch_Click(Link());
    });
    connect(SyncEnable, &QCheckBox::toggled, this, &MainControlForm::SyncEnable_Click);
}

void MainControlForm::SyncEnable_Click(bool checked) {
    if (Loading)
        return;
    const std::string sel = fromQString(XSel->currentText());
    // "=" gives 1, "<" gives 2, ">" gives 3; another text, such as an empty list, gives no value.
    // The last branch is written as an optional so that the whole chain has that type.
    const std::optional<int> mode = sel == "=" ? 1 : sel == "<" ? 2 : sel == ">" ? 3 : std::optional<int>();
    if (!panelCommands::SyncEnable_Click(Link(), mode, fromQString(SyncPos->text()), true, checked)) {
        // Without the blocker, setChecked would emit toggled and run this handler again with the
        // opposite value. Signals resume when the block ends.
        const QSignalBlocker quiet(SyncEnable);
        SyncEnable->setChecked(!checked);  // nothing was sent: the box shows what the device has
    }
}

void MainControlForm::ConnectProgramControl() {
    namespace pc = panelCommands;
    connect(RunProg, &QPushButton::clicked, this, [this] { pc::RunProg_Click(Link()); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { pc::PauseProg_Click(Link()); });
    connect(ContProg, &QPushButton::clicked, this, [this] { pc::ContProg_Click(Link()); });
    connect(StopProg, &QPushButton::clicked, this, [this] { pc::StopProg_Click(Link()); });
    connect(RunOnBootOn, &QPushButton::clicked, this, [this] { pc::RunOnBoot_Click(Link(), true); });
    connect(RunOnBootOff, &QPushButton::clicked, this, [this] { pc::RunOnBoot_Click(Link(), false); });
}

// The terminal box sends on this window's port to the address of its list.
void MainControlForm::ConnectTerminalBox() {
    // Filled in the order of the struct's members. The address comes from the terminal's own list,
    // so a command can go to another device than the one selected for the panel. On a failure the
    // display changes first, then the port is given up.
    Terminal = {SendTerminalText,
                ReceiveTerminalText,
                [this] { return fromQString(DeviceIDComboTerminal->currentText()); },
                [this] { return &MSComm1; },
                [this] { return state.Open(); },
                [this](const std::string& description) {
                    ShowFailure();
                    modTcl::LosePort(link_, description);
                },
                {}};
}

bool MainControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendTerminalText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad; both must be listed.
        if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            panelCommands::TerminalBox_KeyDown(Terminal, key);
            // Stops the key here. Passed on, Return could reach the dialog, which uses it to press
            // its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
