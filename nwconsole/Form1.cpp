// The main window: its frames, its load (the link opened and the device read), About and Close.
#include "Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/link/ReentryScope.h"
#include "common/windows/WindowKeys.h"
#include "nwconsole/NwValues.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

const QColor kGreen(0, 128, 0), kBlue(0, 0, 255), kRed(192, 0, 0);

using controls::NamedLamp;
using controls::SetText;

// A frame with its controls in a grid, each control under its label.
QGroupBox* Frame(QWidget* parent, const char* caption,
                 const std::vector<std::pair<const char*, QWidget*>>& items, int columns) {
    // Each item takes a pair of grid rows, its label in the upper and its control in the lower. In
    // the four-column status frame item 7 (the clear button) has row (7 / 4) * 2 = 2 and column 3,
    // so its control lands in row 3. A null label leaves its cell empty and keeps the control
    // level with its labelled neighbours.
    QGroupBox* box = controls::Frame(parent, caption);
    QGridLayout* grid = controls::GridOf(box);
    int i = 0;
    for (const auto& [label, widget] : items) {
        const int row = (i / columns) * 2, col = i % columns;
        if (label != nullptr)
            grid->addWidget(new QLabel(QString::fromLatin1(label), box), row, col);
        grid->addWidget(widget, row + 1, col);
        ++i;
    }
    return box;
}

}  // namespace

// The table drives three things by its order: the creation of the buttons, their places in the
// control grid and the end of the tab chain. Each name has to be unique, because Button finds a
// button by it; captions may repeat, as "ABS" does for the commands ABS and X. The vector is
// static since the click handlers keep references to its entries for as long as the window lives.
const std::vector<Form1::CommandButton>& Form1::CommandButtons() {
    static const std::vector<CommandButton> buttons = {
        {"Command13", "JOG+", "J+", true, true},
        {"Command6", "JOG-", "J-", true, true},
        {"Command14", "HOME+", "H+", true, true},
        {"Command19", "HOME-", "H-", true, true},
        {"Command17", "ZH+", "ZH+", true, true},
        {"Command18", "ZH-", "ZH-", true, true},
        {"Command20", "Z+", "Z+", true, true},
        {"Command21", "Z-", "Z-", true, true},
        {"HLP", "HL+", "HL+", true, true},
        {"HLM", "HL-", "HL-", true, true},
        {"LHOMEP", "L+", "L+", true, true},
        {"LHOMEN", "L-", "L-", true, true},
        {"Command15", "STOP", "STOP", true, false},
        {"Command16", "ISTOP", "ABORT", true, false},
        {"Command2", "ABS", "ABS", true, false},
        {"Command7", "INC", "INC", true, false},
        {"Command5", "ABS", "X", true, true},
        {"Command1", "TX", "T", true, true},
        {"Command23", "SP", "PX=", true, false},
        {"Command24", "SE", "EX=", true, false},
        {"RunProg", "Run", "SR=1", false, false},
        {"StopProg", "Stop", "SR=0", false, false},
        {"PauseProg", "Pause", "SR=2", false, false},
        {"ContProg", "Cont", "SR=3", false, false},
    };
    return buttons;
}

// Searches the window's whole child tree by object name, so a button is still found after a layout
// has moved it into a group box. Gives null for a name that no button has yet, which is why
// callers must run after BuildCommandButtons.
QPushButton* Form1::Button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// The window deletes itself once its close is accepted, so it has to be created with new. The link
// is only borrowed and must outlive the window. Its callbacks are set after BuildLayout, because
// showPeer writes to labels created there. The three timers are prepared but not started; Timer1
// first runs when ConnectDevice succeeds.
Form1::Form1(Netbridge::EthernetLink& net, QWidget* parent) : QWidget(parent), net_(net) {
    setWindowTitle("ZRN-NW-L");
    setAttribute(Qt::WA_DeleteOnClose);
    windowKeys::IgnoreEscape(*this);
    BuildLayout();
    net_.OnLinkLost = [this] { linkLost(); };
    net_.OnTakenBack = [this](const Netbridge::PeerIdentity& peer) { showPeer(peer); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    DownloadTimer = new QTimer(this);
    DownloadTimer->setObjectName("DownloadTimer");
    DownloadTimer->setInterval(1);
    connect(DownloadTimer, &QTimer::timeout, this, [this] { DownloadTimer_Timer(); });
    UploadTimer = new QTimer(this);
    UploadTimer->setObjectName("UploadTimer");
    UploadTimer->setInterval(1);
    connect(UploadTimer, &QTimer::timeout, this, [this] { UploadTimer_Timer(); });
}

Form1::~Form1() {
    // Both callbacks hold this window's pointer while the link lives on, so they are emptied
    // before the window is gone.
    net_.OnLinkLost = nullptr;
    net_.OnTakenBack = nullptr;
}

// The frames in three columns over the window buttons: status, latch, inputs and outputs and the
// product on the left; the motion controls, the on-the-fly speed and the program threads in the
// middle; the program text on the right.
void Form1::BuildLayout() {
    // The order matters in two places: BuildControlFrame creates the run buttons that
    // BuildProgramFrame looks up by name, and KeepTabOrder needs every control to exist.
    QGroupBox* status = BuildStatusFrame();
    QGroupBox* latch = BuildLatchFrame();
    QGroupBox* dio = BuildDioFrame();
    QGroupBox* info = BuildInfoFrame();
    QGroupBox* control = BuildControlFrame();
    QGroupBox* otf = BuildOnTheFlyFrame();
    QGroupBox* program = BuildProgramFrame();
    QGroupBox* tools = BuildProgramTools();
    QHBoxLayout* buttons = BuildWindowButtons();
    KeepTabOrder();

    auto* left = new QVBoxLayout;
    for (QGroupBox* frame : {status, latch, dio, info})
        left->addWidget(frame);
    auto* middle = new QVBoxLayout;
    for (QGroupBox* frame : {control, otf, program})
        middle->addWidget(frame);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    // Only this column has a stretch factor, so the program text takes the extra width when the
    // window grows.
    columns->addWidget(tools, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

// The counters with their reset buttons, the states and the switch lamps.
QGroupBox* Form1::BuildStatusFrame() {
    using namespace controls;
    Pos = TextBox(this, "Pos");
    Enc = TextBox(this, "Enc");
    delta = TextBox(this, "delta");
    Speed = TextBox(this, "Speed");
    Stat = TextBox(this, "Stat");
    MM = TextBox(this, "MM");
    PosicheckStatus = TextBox(this, "PosicheckStatus");
    Scv = NamedLamp(this, "Scv", kGreen);
    NegLim = NamedLamp(this, "NegLim", kGreen);
    Home = NamedLamp(this, "Home", kGreen);
    PosLim = NamedLamp(this, "PosLim", kGreen);
    ZIndex = NamedLamp(this, "ZIndex", kGreen);
    ResetPos = controls::Button(this, "ResetPos", "R");
    Re = controls::Button(this, "Re", "R");
    clear = controls::Button(this, "clear", "C");
    clrs = controls::Button(this, "clrs", "C");
    connect(ResetPos, &QPushButton::clicked, this, [this] { ResetButton_Click("PX=0"); });
    connect(Re, &QPushButton::clicked, this, [this] { ResetButton_Click("EX=0"); });
    connect(clear, &QPushButton::clicked, this, [this] { ResetButton_Click("CLR"); });
    connect(clrs, &QPushButton::clicked, this, [this] { ResetButton_Click("CLRS"); });
    return Frame(this, "Status",
                 {{"Position", Pos},
                  {nullptr, ResetPos},
                  {"Encoder", Enc},
                  {nullptr, Re},
                  {"Delta", delta},
                  {"Speed", Speed},
                  {"Status", Stat},
                  {nullptr, clear},
                  {"Mode", MM},
                  {"Posicheck", PosicheckStatus},
                  {nullptr, clrs},
                  {"S-curve", Scv},
                  {"-L", NegLim},
                  {"H", Home},
                  {"+L", PosLim},
                  {"Z", ZIndex}},
                 4);
}

// The latch state, the latched position and encoder count, the latch input and its switch.
QGroupBox* Form1::BuildLatchFrame() {
    using namespace controls;
    Text1 = TextBox(this, "Text1");
    Text2 = TextBox(this, "Text2");
    Text3 = TextBox(this, "Text3");
    LatchIn = NamedLamp(this, "LatchIn", kGreen);
    EnableLatch = Check(this, "EnableLatch", "Enable");
    // Connected to clicked, which Qt emits for the user's action but not for setChecked, so
    // showing the device's state in this box from code does not run the handler.
    connect(EnableLatch, &QCheckBox::clicked, this, [this] { EnableLatch_Click(); });
    return Frame(this, "Latch",
                 {{"Status", Text1},
                  {"Latched Pos", Text2},
                  {"Latch Enc", Text3},
                  {"Latch Input", LatchIn},
                  {nullptr, EnableLatch}},
                 5);
}

// The two inputs, the two outputs (a click on an output lamp toggles it) and the driver's alarm.
QGroupBox* Form1::BuildDioFrame() {
    StartDI = NamedLamp(this, "StartDI", kGreen);
    AbortDI = NamedLamp(this, "AbortDI", kGreen);
    InPosDO = NamedLamp(this, "InPosDO", kBlue);
    AlarmDO = NamedLamp(this, "AlarmDO", kBlue);
    Alarm = NamedLamp(this, "Alarm", kRed);
    // The click areas are children of the lamps, so they move along when the frame's grid takes
    // the lamps over.
    d1 = new ClickArea(InPosDO, "d1");
    d2 = new ClickArea(AlarmDO, "d2");
    connect(d1, &ClickArea::clicked, this, [this] { d1_Click(); });
    connect(d2, &ClickArea::clicked, this, [this] { d2_Click(); });
    // The alarm has its own small group box, which then goes into the DIO frame as a fifth,
    // unlabelled item.
    QGroupBox* ed2 = Frame(this, "ED2", {{"Alarm", Alarm}}, 1);
    return Frame(this, "DIO Status",
                 {{"DI1", StartDI}, {"DI2", AbortDI}, {"DO1", InPosDO}, {"DO2", AlarmDO}, {nullptr, ed2}}, 5);
}

QGroupBox* Form1::BuildInfoFrame() {
    // The texts given here are placeholders until a device has been identified. Despite its name,
    // SN shows the reply to "IP"; ConnectDevice fills it, while showPeer renews only the other
    // two.
    Version = controls::Label(this, "Version", "V000");
    ID = controls::Label(this, "ID", "XXXX");
    SN = controls::Label(this, "SN", "");
    return Frame(this, "Product Info", {{"Firmware:", Version}, {"Product ID:", ID}, {"Device IP:", SN}}, 3);
}

// The command buttons six to a row, then the speed and position boxes under their labels and the
// enable switch.
QGroupBox* Form1::BuildControlFrame() {
    using namespace controls;
    EnableStat = Check(this, "EnableStat", "Enable");
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    SetPosition = TextBox(this, "SetPosition", "1000");
    // Unlike the latch switch this one uses toggled, so a change of the box made by code runs
    // EnableStat_Click as well as a click by the user.
    connect(EnableStat, &QCheckBox::toggled, this, [this] { EnableStat_Click(); });
    auto* control = new QGroupBox("Control", this);
    auto* controlLayout = new QVBoxLayout(control);
    auto* buttonGrid = new QGridLayout;
    const std::vector<QPushButton*> buttons = BuildCommandButtons();
    // The list holds 23 buttons, 20 from the table and then DATUM, SCV and TRAP. DATUM at index 20
    // therefore goes to row 20 / 6 = 3, column 20 % 6 = 2, and the last row has five buttons.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttonGrid->addWidget(buttons[i], static_cast<int>(i / 6), static_cast<int>(i % 6));
    controlLayout->addLayout(buttonGrid);
    auto* boxGrid = new QGridLayout;
    int column = 0;
    for (auto [label, box] :
         {std::pair{"High Speed", SetSpeed}, std::pair{"Low Speed", LSpeed}, std::pair{"Accel", Accel},
          std::pair{"Decel", Decel}, std::pair{"Position", SetPosition}}) {
        boxGrid->addWidget(new QLabel(label, control), 0, column);
        boxGrid->addWidget(box, 1, column++);
    }
    // After the five boxes column is 5, which puts the switch to the right of Position on the row
    // of the boxes.
    boxGrid->addWidget(EnableStat, 1, column);
    controlLayout->addLayout(boxGrid);
    return control;
}

// The buttons of the command table (the program buttons among them, placed by their own frame) and
// DATUM, SCV and TRAP; gives those of this frame in their order.
std::vector<QPushButton*> Form1::BuildCommandButtons() {
    std::vector<QPushButton*> buttons;
    for (const CommandButton& b : CommandButtons()) {
        QPushButton* button = controls::Button(this, b.name, b.caption);
        connect(button, &QPushButton::clicked, this, [this, &b] { CommandButton_Click(b); });
        // Tests for a command that starts with "SR=". Those four buttons are created and connected
        // here like the others but left out of the list; BuildProgramFrame fetches them by name
        // and places them.
        if (std::string(b.command).rfind("SR=", 0) != 0)
            buttons.push_back(button);
    }
    // These three are not in the table because each has a handler of its own instead of one
    // command text.
    auto* command3 = controls::Button(this, "Command3", "DATUM");
    auto* command11 = controls::Button(this, "Command11", "SCV");
    auto* command12 = controls::Button(this, "Command12", "TRAP");
    connect(command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    for (QPushButton* b : {command3, command11, command12})
        buttons.push_back(b);
    return buttons;
}

QGroupBox* Form1::BuildOnTheFlyFrame() {
    using namespace controls;
    SSPDX = TextBox(this, "SSPDX", "1000");
    otfacc = TextBox(this, "otfacc", "1000");
    SspdModeBox = Combo(this, "SspdModeBox", false);
    Command10 = controls::Button(this, "Command10", "Set Acc + Speed");
    Command9 = controls::Button(this, "Command9", "Set");
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    return Frame(this, "On-The-Fly-Speed",
                 {{"Speed", SSPDX},
                  {"Accel", otfacc},
                  {nullptr, Command10},
                  {"SSPD Mode", SspdModeBox},
                  {nullptr, Command9}},
                 3);
}

// The program threads: state, index and the run buttons of the command table.
QGroupBox* Form1::BuildProgramFrame() {
    ProgStatus = controls::TextBox(this, "ProgStatus");
    ProgIndex = controls::TextBox(this, "ProgIndex");
    // The lookups depend on BuildControlFrame having run; before that they would give null.
    RunProg = Button("RunProg");
    StopProg = Button("StopProg");
    PauseProg = Button("PauseProg");
    ContProg = Button("ContProg");
    return Frame(this, "Program Control",
                 {{"Status", ProgStatus},
                  {"Index", ProgIndex},
                  {nullptr, RunProg},
                  {nullptr, StopProg},
                  {nullptr, PauseProg},
                  {nullptr, ContProg}},
                 2);
}

// The child windows, About and Close.
QHBoxLayout* Form1::BuildWindowButtons() {
    Command8 = controls::Button(this, "Command8", "Close");
    SetupButton = controls::Button(this, "SetupButton", "Setup");
    Help = controls::Button(this, "Help", "About");
    ManualTerminal = controls::Button(this, "ManualTerminal", "Terminal");
    Command4 = controls::Button(this, "Command4", "Variables");
    Command29 = controls::Button(this, "Command29", "X-Thread");
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButton_Click(); });
    connect(Help, &QPushButton::clicked, this, [this] { Help_Click(); });
    connect(ManualTerminal, &QPushButton::clicked, this, [this] { ManualTerminal_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command29, &QPushButton::clicked, this, [this] { Command29_Click(); });
    auto* buttons = new QHBoxLayout;
    // The order on screen, which differs from the tab order: Close is last here but the first of
    // these in KeepTabOrder.
    for (QPushButton* b : {ManualTerminal, Command4, Command29, SetupButton, Help, Command8})
        buttons->addWidget(b);
    return buttons;
}

// Tab runs as it always has: status, latch, program state, speeds, on-the-fly speed, window buttons,
// command buttons, program buttons; the program tools follow.
void Form1::KeepTabOrder() {
    std::vector<QWidget*> order = {
        Pos,         Enc,         delta,     Speed,          Stat,        MM,        PosicheckStatus,
        ResetPos,    Re,          clear,     clrs,           Text1,       Text2,     Text3,
        EnableLatch, ProgStatus,  ProgIndex, EnableStat,     SetSpeed,    LSpeed,    Accel,
        Decel,       SetPosition, SSPDX,     otfacc,         SspdModeBox, Command10, Command9,
        Command8,    SetupButton, Help,      ManualTerminal, Command4,    Command29};
    // DATUM, SCV and TRAP come before the table's buttons in the tab chain, although the grid
    // shows them after those.
    for (const char* name : {"Command3", "Command11", "Command12"})
        order.push_back(Button(name));
    // The program buttons need no step of their own: they are the table's last four entries, so
    // they end the chain.
    for (const CommandButton& b : CommandButtons())
        order.push_back(Button(b.name));
    // Qt links two widgets per call, so the chain is built pair by pair from the front, each call
    // continuing from the widget the previous one placed.
    for (std::size_t n = 1; n < order.size(); ++n)
        setTabOrder(order[n - 1], order[n]);
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event can come again, for example when a minimized window is restored, but the load
    // must run once. The flag is set before the call, so a show event that arrives while the load
    // has a message box open does not start a second one.
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
}

// For commands whose reply does not matter: the reply and the result code are both dropped.
void Form1::send(const std::string& command) {
    std::string reply;
    net_.SendReceive(command, reply);
}

// The result code is not passed on. If the exchange leaves the reply untouched the caller gets an
// empty string, so a caller that must know of a lost link asks LinkLost afterwards, as
// ConnectDevice does.
std::string Form1::ask(const std::string& command) {
    std::string reply;
    net_.SendReceive(command, reply);
    return reply;
}

// Sets the model's fixed values and the link type before ConnectDevice opens the link. When that
// fails the close is queued, not called directly, because this runs inside showEvent, which has to
// return first.
void Form1::Form_Load() {
    auto& s = net_.state;
    s.ModelName = "ZRN-NW";
    EditorOpen = false;
    s.CodeSpaceLines = "7650";
    s.SetLinkType(commLink::kLinkEthernet);
    // Eight modes, 0 to 7, added in order so that an item's index equals the number it shows.
    for (int i = 0; i <= 7; ++i)
        SspdModeBox->addItem(QString::number(i));
    SspdModeBox->setCurrentIndex(0);
    // A peer that cannot be reached or is not the device sends the user back to the start window.
    if (ConnectDevice() != Connection::Linked)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Opens the link, checks who answers, reads the settings and only then starts polling. Any refusal
// on the way leaves polling stopped and the link marked lost. It copes with being run again on the
// same window, since a poll left from an earlier connection is stopped and replaced.
Form1::Connection Form1::ConnectDevice() {
    auto& s = net_.state;
    if (!net_.OpenLink()) {
        // No gated button may use a link that is not open, and no tick probes it.
        s.Unlinked();
        StopPolling();
        platform::MsgBox("Error opening socket!");
        ShowUnknownStatus();
        return Connection::OpenFailed;
    }
    // Keeps busy_ set through all the exchanges below and releases it on every return, refusals
    // included.
    ReentryScope busy(busy_);
    // Nothing more goes to a peer that does not answer as this model does, nor is it probed; a silent
    // one has been reported by the exchange.
    auto refuse = [this](const std::string& message) {
        // Polling ends before the message is shown, so that it does not go on behind the open box.
        // An empty message means that the user has already been told; the link is marked lost all
        // the same.
        StopPolling();
        if (!message.empty())
            platform::MsgBox(message);
        net_.MarkLost(true);  // the boxes shown unread (linkLost)
        return Connection::Refused;
    };
    // The check sends its questions through ask, so they use the same exchange as everything else
    // in this window.
    const Netbridge::PeerIdentity peer =
        Netbridge::CheckPeer(net_.Where(), [this](const std::string& command) { return ask(command); });
    if (peer.check != Netbridge::PeerIdentity::Check::Device)
        return refuse(peer.refusal);
    // Must follow the check: showPeer cuts the version text apart and relies on the form a
    // recognised device gives it.
    showPeer(peer);
    SN->setText(platform::toQString(ask("IP")));
    showLatchState(ask("LTS"));
    // A speed the device did not give as a number stays unread.
    for (auto [command, box] :
         {std::pair{"HSPD", SetSpeed}, {"LSPD", LSpeed}, {"ACC", Accel}, {"DEC", Decel}}) {
        // The box gets the reply's own text when it reads as a number and is emptied otherwise.
        // Either way the default from BuildControlFrame is gone, so 1000 in High Speed now means
        // that the device said so.
        const std::string reply = ask(command);
        SetText(box, nwValues::ReplyValue(reply) ? reply : std::string());
    }
    // One test covers all the reads above, since a link lost at any of them stays lost. The
    // message is empty because the failed exchange has shown its own.
    if (net_.LinkLost())
        return refuse("");
    // The old poll is stopped with the state it worked on before the new one takes its place.
    if (poll_)
        poll_->Stop(s);
    poll_ = MakePoll();
    paceTimer();
    Timer1->start();
    // The state becomes linked only after identity and settings have been read. Starting the timer
    // just before is harmless, because its first tick comes from the event loop after this method
    // has returned.
    s.Linked();
    PausePolling = false;
    return Connection::Linked;
}

void Form1::showPeer(const Netbridge::PeerIdentity& peer) {
    Version->setText(platform::toQString(peer.ver));
    // Skips the first character and reads up to three more: "V123" gives "123". Text that is no
    // number counts as version 0. The version must not be empty, as substr(1, 3) throws on an
    // empty string.
    net_.state.FirmwareVersion = nwValues::ReplyValue(peer.ver.substr(1, 3)).value_or(0);
    ID->setText(platform::toQString(peer.id));
}

void Form1::ShowAboutInfo() {
    platform::MsgBox(nwValues::AboutText(net_.state.GuiVersion, net_.state.FirmwareVersion));
}

void Form1::Help_Click() {
    // The About text includes the firmware version read from the device, so without an open link a
    // click does nothing.
    if (net_.state.Open())
        ShowAboutInfo();
}

void Form1::Command8_Click() {
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close box takes the same steps as the Close button: the link is closed and polling ends.
    if (!closed_ && !MayDiscardProgram()) {
        // The user keeps the program: the window stays open, with the link and the polling
        // untouched.
        event->ignore();
        return;
    }
    if (!closed_) {
        // Set first, so a further close event skips both the question and the teardown. The timers
        // and the poll stop before the link is closed, so no tick can reach for a closed link.
        closed_ = true;
        Timer1->stop();
        if (poll_)
            poll_->Stop(net_.state);
        DownloadTimer->stop();
        UploadTimer->stop();
        // A lost link is not closed through CloseLink, but the state is set to unlinked in both
        // cases.
        if (!net_.LinkLost())
            net_.CloseLink();
        net_.state.Unlinked();
    }
    // Accepting lets Qt delete the window, and the destructor then detaches it from the link.
    event->accept();
}
