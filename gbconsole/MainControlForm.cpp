#include "MainControlForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/windows/ChoiceWindows.h"
#include "common/windows/ProgramEnd.h"
#include "common/controls/ProgramText.h"
#include "common/link/ReentryScope.h"
#include "common/windows/WindowKeys.h"
#include "common/core/BitHelpers.h"
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "gbconsole/GbStatus.h"
#include "gbconsole/frmSelect.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"
#include "platform/WidgetText.h"

using modVeltrunic::state;
using platform::fromQString;
using platform::toQString;

namespace {
constexpr const char* kIdentity = "ZRN-GB-A-USB  ";

QLineEdit* StatusBox(QWidget* parent, const char* name, const char* text) {
    QLineEdit* box = controls::Display(parent, name, text);
    box->setStyleSheet("background-color: rgb(224, 224, 224);");
    return box;
}
}  // namespace

MainControlForm::MainControlForm(QWidget* parent) : QWidget(parent) {
    setObjectName("MainControlForm");
    setWindowTitle("ZRN-GB V123");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10);
    BuildLayout();
    Connect();
    windowKeys::IgnoreEscape(*this);
    const QLineEdit* speeds[] = {SetSpeed, LSpeed, Accel};
    for (std::size_t n = 0; n < 3; ++n)
        connect(speeds[n], &QLineEdit::textEdited, this, [this, n] { speedUnread_[n] = false; });
}

MainControlForm::~MainControlForm() = default;

void MainControlForm::BuildLayout() {
    ID = controls::Label(this, "ID", "XXXX");
    Version = controls::Label(this, "Version", "V000");
    UploadPar = controls::Button(this, "UploadPar", "Upload");
    Command3 = controls::Button(this, "Command3", "About");
    Close = controls::Button(this, "Close", "Close");

    SetSpeed = controls::TextBox(this, "SetSpeed", "1000");
    LSpeed = controls::TextBox(this, "LSpeed", "300");
    Accel = controls::TextBox(this, "Accel", "300");
    SetPosition = controls::TextBox(this, "SetPosition", "1000");
    ABS = controls::Button(this, "ABS", "ABS");
    Datum = controls::Button(this, "Datum", "DATUM");
    HLM = controls::Button(this, "HLM", "HL-");
    HLP = controls::Button(this, "HLP", "HL+");
    LM = controls::Button(this, "LM", "L-");
    LP = controls::Button(this, "LP", "L+");
    JOGP = controls::Button(this, "JOGP", "JOG+");
    JOGN = controls::Button(this, "JOGN", "JOG-");
    HOMEP = controls::Button(this, "HOMEP", "HOME+");
    HOMEN = controls::Button(this, "HOMEN", "HOME-");
    RSTOP = controls::Button(this, "RSTOP", "RSTOP");
    ISTOP = controls::Button(this, "ISTOP", "ISTOP");
    ResetPos = controls::Button(this, "ResetPos", "SET POS");
    resPos = controls::Button(this, "resPos", "R");
    ABSMode = controls::Button(this, "ABSMode", "ABS");
    INCMode = controls::Button(this, "INCMode", "INC");
    clear = controls::Button(this, "clear", "C");

    Pos = StatusBox(this, "Pos", "0");
    Stat = StatusBox(this, "Stat", "IDLE");
    curSpeed = StatusBox(this, "curSpeed", "0");
    curCurrent = StatusBox(this, "curCurrent", "0");
    MoveMode = StatusBox(this, "MoveMode", "0");
    const QColor blue(0, 0, 255), red(255, 0, 0);
    NegLim = controls::NamedLamp(this, "NegLim");
    Home = controls::NamedLamp(this, "Home");
    PosLim = controls::NamedLamp(this, "PosLim");
    In1 = controls::NamedLamp(this, "In1", blue);
    In2 = controls::NamedLamp(this, "In2", blue);
    DO1 = controls::NamedLamp(this, "DO1", red);
    DO2 = controls::NamedLamp(this, "DO2", red);
    DOSet1 = new ClickArea(DO1, "DOSet1");
    DOSet2 = new ClickArea(DO2, "DOSet2");
    Enable = controls::Check(this, "Enable", "Enable");

    ProgIndex = StatusBox(this, "ProgIndex", "1");
    ProgStatus = StatusBox(this, "ProgStatus", "Idle");
    ProgIndex->setMinimumWidth(80);
    ProgStatus->setMinimumWidth(80);
    RunProg = controls::Button(this, "RunProg", "Run");
    PauseProg = controls::Button(this, "PauseProg", "Pause");
    ContProg = controls::Button(this, "ContProg", "Cont");
    StopProg = controls::Button(this, "StopProg", "Stop");

    Text2 = controls::TextBox(this, "Text2");
    Text1 = controls::TextBox(this, "Text1");
    Sent = controls::TextBox(this, "Sent");
    Command1 = controls::Button(this, "Command1", "Send");

    DownloadPar = controls::Button(this, "DownloadPar", "Download");
    Command11 = controls::Button(this, "Command11", "Setup");
    Command2 = controls::Button(this, "Command2", "Variables");
    XThread = controls::Button(this, "XThread", "X-Thread");

    Command7 = controls::Button(this, "Command7", "Clear Code Space");
    DownloadSAP = controls::Button(this, "DownloadSAP", "Download");
    UploadSAP = controls::Button(this, "UploadSAP", "Upload");
    Command8 = controls::Button(this, "Command8", ">");
    CompileAll = controls::Button(this, "CompileAll", "Compile");
    ViewCompiled = controls::Button(this, "ViewCompiled", "View");
    NewProg = controls::Button(this, "NewProg", "New");
    OpenProg = controls::Button(this, "OpenProg", "Open");
    SaveProg = controls::Button(this, "SaveProg", "Save");
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    CompiledTotal = controls::Label(this, "CompiledTotal", "Lines:");

    // Product information.
    auto* product = controls::Frame(this, "Product Information");
    QGridLayout* pg = controls::GridOf(product);
    controls::Row(pg, 0, "ID:", ID);
    controls::Row(pg, 1, "Ver:", Version);
    pg->addWidget(UploadPar, 0, 2);
    pg->addWidget(Command3, 1, 2);

    // Status.
    auto* status = controls::Frame(this, "Status");
    QGridLayout* sg = controls::GridOf(status);
    const std::pair<const char*, QLineEdit*> statusRows[] = {{"Position", Pos},
                                                             {"Status", Stat},
                                                             {"Speed", curSpeed},
                                                             {"Current", curCurrent},
                                                             {"Mode", MoveMode}};
    int row = 0;
    for (const auto& [caption, box] : statusRows)
        controls::Row(sg, row++, caption, box);
    sg->addWidget(resPos, 0, 2);
    sg->addWidget(clear, 1, 2);
    auto* lamps = new QHBoxLayout;
    for (auto [caption, lamp] : {std::pair{"-L", NegLim}, {"H", Home}, {"+L", PosLim}}) {
        lamps->addWidget(controls::Caption(status, caption));
        lamps->addWidget(lamp);
    }
    lamps->addStretch();
    lamps->addWidget(Enable);
    sg->addLayout(lamps, row, 0, 1, 3);

    auto* dl = new QHBoxLayout;
    auto* di = controls::Frame(this, "DI", dl);
    for (auto [caption, lamp] : {std::pair{"DI1", In1}, {"DI2", In2}}) {
        dl->addWidget(controls::Caption(di, caption));
        dl->addWidget(lamp);
    }
    auto* dol = new QHBoxLayout;
    auto* dout = controls::Frame(this, "DO", dol);
    for (auto [caption, lamp] : {std::pair{"DO1", DO1}, {"DO2", DO2}}) {
        dol->addWidget(controls::Caption(dout, caption));
        dol->addWidget(lamp);
    }

    // Motion.
    auto* motion = controls::Frame(this, "Motion");
    QGridLayout* mg = controls::GridOf(motion);
    const std::pair<const char*, QLineEdit*> speedRows[] = {
        {"HSPD", SetSpeed}, {"LSPD", LSpeed}, {"ACC", Accel}, {"Position", SetPosition}};
    row = 0;
    for (const auto& [caption, box] : speedRows)
        controls::Row(mg, row++, caption, box);
    QPushButton* buttons[][4] = {{ABS, Datum, ResetPos, ABSMode},
                                 {JOGN, JOGP, HOMEN, HOMEP},
                                 {HLM, HLP, LM, LP},
                                 {RSTOP, ISTOP, INCMode, nullptr}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (buttons[r][c] != nullptr)
                mg->addWidget(buttons[r][c], r, 2 + c);
        }
    }

    // Program control.
    auto* program = controls::Frame(this, "Program Control");
    QGridLayout* prg = controls::GridOf(program);
    controls::Row(prg, 0, "Index", ProgIndex);
    controls::Row(prg, 1, "Status", ProgStatus);
    prg->addWidget(RunProg, 0, 2);
    prg->addWidget(PauseProg, 0, 3);
    prg->addWidget(ContProg, 1, 2);
    prg->addWidget(StopProg, 1, 3);

    // Terminal.
    auto* terminal = controls::Frame(this, "Terminal");
    QGridLayout* tg = controls::GridOf(terminal);
    controls::Row(tg, 0, "Command:", Text2);
    tg->addWidget(Command1, 0, 2);
    tg->addWidget(controls::Caption(terminal, "Reply:"), 1, 0);
    tg->addWidget(Text1, 1, 1, 1, 2);
    tg->addWidget(controls::Caption(terminal, "ASCII Sent:"), 2, 0);
    tg->addWidget(Sent, 2, 1, 1, 2);

    // Program tools.
    auto* tl = new QVBoxLayout;
    auto* tools = controls::Frame(this, "Program", tl);
    auto* toolRow = new QHBoxLayout;
    for (QPushButton* b :
         {NewProg, OpenProg, SaveProg, CompileAll, ViewCompiled, DownloadSAP, UploadSAP, Command7, Command8})
        toolRow->addWidget(b);
    tl->addLayout(toolRow);
    tl->addWidget(OrgProgram);
    tl->addWidget(CompiledTotal);

    auto* setupRow = new QHBoxLayout;
    for (QPushButton* b : {DownloadPar, Command11, Command2, XThread})
        setupRow->addWidget(b);
    setupRow->addStretch();
    setupRow->addWidget(Close);

    auto* left = new QVBoxLayout;
    left->addWidget(product);
    left->addWidget(status);
    auto* io = new QHBoxLayout;
    io->addWidget(di);
    io->addWidget(dout);
    left->addLayout(io);
    left->addWidget(program);
    auto* right = new QVBoxLayout;
    right->addWidget(motion);
    right->addWidget(terminal);
    right->addWidget(tools, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns, 1);
    top->addLayout(setupRow);
    resize(980, 700);
}

void MainControlForm::Connect() {
    connect(Timer1, &QTimer::timeout, this, &MainControlForm::Timer1_Timer);
    connect(UploadPar, &QPushButton::clicked, this, &MainControlForm::UploadPar_Click);
    connect(Command3, &QPushButton::clicked, this, &MainControlForm::Command3_Click);
    connect(Close, &QPushButton::clicked, this, &MainControlForm::Close_Click);
    connect(Enable, &QCheckBox::toggled, this, &MainControlForm::Enable_Click);

    auto motion = [this](QPushButton* button, const char* command) {
        connect(button, &QPushButton::clicked, this, [this, command] { SendMotionCommand(command); });
    };
    auto direct = [this](QPushButton* button, const char* command) {
        connect(button, &QPushButton::clicked, this, [this, command] { SendCommand(command); });
    };
    for (auto [button, command] : {std::pair{HLM, "HL-"},
                                   {HLP, "HL+"},
                                   {LM, "L-"},
                                   {LP, "L+"},
                                   {JOGP, "J+"},
                                   {JOGN, "J-"},
                                   {HOMEP, "H+"},
                                   {HOMEN, "H-"}})
        motion(button, command);
    // Stops go out at once, without the speeds in front of them.
    for (auto [button, command] : {std::pair{RSTOP, "STOP"},
                                   {ISTOP, "ABORT"},
                                   {resPos, "PX=0"},
                                   {ABSMode, "ABS"},
                                   {INCMode, "INC"},
                                   {clear, "CLR"}})
        direct(button, command);
    connect(ABS, &QPushButton::clicked, this, &MainControlForm::ABS_Click);
    connect(Datum, &QPushButton::clicked, this, &MainControlForm::Datum_Click);
    connect(ResetPos, &QPushButton::clicked, this, &MainControlForm::ResetPos_Click);
    connect(RunProg, &QPushButton::clicked, this, [this] { panelCommands::RunProg_Click(Panel()); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { panelCommands::PauseProg_Click(Panel()); });
    connect(ContProg, &QPushButton::clicked, this, [this] { panelCommands::ContProg_Click(Panel()); });
    connect(StopProg, &QPushButton::clicked, this, [this] { panelCommands::StopProg_Click(Panel()); });
    connect(DOSet1, &ClickArea::clicked, this, &MainControlForm::DOSet1_Click);
    connect(DOSet2, &ClickArea::clicked, this, &MainControlForm::DOSet2_Click);
    connect(Command1, &QPushButton::clicked, this, &MainControlForm::Command1_Click);
    Text2->installEventFilter(this);
    connect(DownloadPar, &QPushButton::clicked, this, &MainControlForm::DownloadPar_Click);
    connect(Command11, &QPushButton::clicked, this, &MainControlForm::Command11_Click);
    connect(Command2, &QPushButton::clicked, this, &MainControlForm::Command2_Click);
    connect(XThread, &QPushButton::clicked, this, &MainControlForm::XThread_Click);

    connect(CompileAll, &QPushButton::clicked, this, [this] { programTools::CompileAll(ToolHost()); });
    connect(ViewCompiled, &QPushButton::clicked, this, [this] { programTools::ViewCompiled(ToolHost()); });
    const programText::DialogTexts texts{"Torqwell Program Files (*.prg)|*.prg", "Open Torqwell Program",
                                         "Save Torqwell Program As"};
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts); });
    connect(Command7, &QPushButton::clicked, this, &MainControlForm::Command7_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &MainControlForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &MainControlForm::UploadSAP_Click);
    connect(Command8, &QPushButton::clicked, this, &MainControlForm::Command8_Click);
}

// ---- exchange

std::string MainControlForm::SendReceive(const std::string& command) {
    const bool wasOpen = LinkOpen;
    std::string reply = modVeltrunic::SendReceive(LinkOpen, command, false);
    if (wasOpen && !LinkOpen)
        failShown_ = true;
    return reply;
}

void MainControlForm::SendCommand(const std::string& command) {
    SendReceive(command);
}

// ---- start-up

void MainControlForm::Form_Load() {
    StartUp(false);
}

// The start-up; again: a new device choice after the link was lost or the start-up failed, whose
// Cancel leaves the window as it is instead of ending the program.
void MainControlForm::StartUp(bool again) {
    Timer1->stop();
    failShown_ = false;
    {
        frmSelect choice(this, again);
        if (choice.Form_Load())
            platform::ShowModal(choice);
        if (choice.cancelled())
            return;
        if (!choice.opened() && !choice.openFailed() && choice.DeviceList->count() > 0) {
            // The choice window closed by its title bar: as Cancel.
            choice.cmdCancel_Click();
            return;
        }
        if (!choice.opened()) {
            // No device: nothing was opened, so nothing is closed. A failed open has said so already.
            if (choice.DeviceList->count() == 0 && !again)
                StartupFailed(false);
            LinkOpen = false;
            return;
        }
    }
    modVeltrunic::Connected();
    LinkOpen = true;
    ClearComErr();
    std::string version;
    modVeltrunic::UsbSendReceive("VER", version);
    Version->setText(toQString(version));
    if (!gbStatus::FirmwareNumber(version)) {
        StartupFailed(true);
        return;
    }
    AuxPhase = 1;
    UploadPar_Click();
    ShowSpeed(0, SetSpeed, SendReceive("HSPD"));
    ShowSpeed(1, LSpeed, SendReceive("LSPD"));
    ShowSpeed(2, Accel, SendReceive("ACC"));
    if (!ApplyFirmwareFeatures()) {
        StartupFailed(true);
        return;
    }
    started_ = true;
    Timer1->start();
}

// A speed read at start-up: the reply when it is a number, else the box stays empty and is not sent
// until the user types into it.
void MainControlForm::ShowSpeed(int n, QLineEdit* box, const std::string& reply) {
    const bool number = numbers::toInt32(reply).ok();
    box->setText(number ? toQString(reply) : QString());
    speedUnread_[static_cast<std::size_t>(n)] = !number;
}

// The start-up ends without a link and without polling.
void MainControlForm::StartupFailed(bool closeHandle) {
    if (closeHandle)
        modVeltrunic::LinkLost();
    LinkOpen = false;
    if (!failShown_)
        platform::MsgBox("Communication Error");
}

// Without a usable link the device choice comes again, so a device that was pulled and plugged back
// (or one that failed its start-up) is taken without a new start of the program.
void MainControlForm::UploadPar_Click() {
    if (!LinkOpen) {
        if (!busy_)
            ConnectAgain();
        return;
    }
    ReentryScope busy(busy_);
    const std::string id = SendReceive("ID");
    ID->setText(toQString(id));
    // A lost link has been reported already; only a reply that names another device is refused here.
    if (LinkOpen && id != kIdentity) {
        LinkOpen = false;
        platform::MsgBox("Reply Error!");
    }
    Version->setText(toQString(SendReceive("VER")));
    SendReceive("DN");
}

bool MainControlForm::ApplyFirmwareFeatures() {
    const auto version = gbStatus::FirmwareNumber(SendReceive("VER"));
    if (!version)
        return false;
    FirmwareVersion = *version;
    if (FirmwareVersion < 112) {
        for (QWidget* w : std::initializer_list<QWidget*>{HLM, HLP, LM, LP, XThread})
            w->setEnabled(false);
    } else if (FirmwareVersion < 300) {
        curSpeed->setEnabled(false);
    }
    return true;
}

// ---- polling

void MainControlForm::ConnectAgain() {
    ReentryScope busy(busy_);
    if (!modVeltrunic::LinkLostEarlier())
        platform::fnVeltrunicComClose(state.UsbHandle);  // left open by a refused identity
    StartUp(true);
    if (started_ && !Timer1->isActive())
        Timer1->start();  // cancelled or failed: the window shows the lost link as before
}

// The boxes of the lost link; set once, so an unlinked tick costs next to nothing.
void MainControlForm::ShowComErr() {
    if (comErrShown_)
        return;
    comErrShown_ = true;
    for (QLineEdit* box : {Pos, Stat, ProgStatus, Text1, ProgIndex, curCurrent}) {
        box->setText("COM ERR");
        box->setStyleSheet("background-color: rgb(255, 0, 0);");
    }
}

// The link is back: the boxes at their start texts until the polling fills them.
void MainControlForm::ClearComErr() {
    if (!comErrShown_)
        return;
    comErrShown_ = false;
    const std::pair<QLineEdit*, const char*> boxes[] = {{Pos, "0"},  {Stat, "IDLE"},   {ProgStatus, "Idle"},
                                                        {Text1, ""}, {ProgIndex, "1"}, {curCurrent, "0"}};
    for (const auto& [box, text] : boxes) {
        box->setText(text);
        box->setStyleSheet(box == Text1 ? "" : "background-color: rgb(224, 224, 224);");
    }
}

void MainControlForm::Timer1_Timer() {
    if (!started_ || busy_ || modVeltrunic::ExchangeUnderWay())
        return;
    if (LinkOpen && modVeltrunic::LinkLostEarlier()) {
        // A child window or a loader job lost the link: said once, for every window.
        ReentryScope busy(busy_);
        LinkOpen = false;
        commLink::ReportLost(state, "Communication Error!");
    }
    if (!LinkOpen) {
        ShowComErr();
        return;
    }
    if (PausePolling)
        return;
    ReentryScope busy(busy_);
    const std::string px = SendReceive("PX");
    if (!gbStatus::IsErrorReply(px, "PX")) {
        Pos->setText(toQString(px));
        ProgIndex->setText(toQString(SendReceive("SPC")));
        PollGroup();
    }
    AuxPhase = AuxPhase % 4 + 1;
}

void MainControlForm::PollGroup() {
    using gbStatus::IsErrorReply;
    switch (AuxPhase) {
        case 1: {
            const std::string mm = SendReceive("MM");
            if (IsErrorReply(mm, "MM"))
                return;
            MoveMode->setText(toQString(gbStatus::MoveModeText(numbers::leadingInt32(mm).value)));
            // Two reads of the status word; an error reply to either leaves the state text and darkens
            // the lamps.
            std::string mst = SendReceive("MST");
            if (!IsErrorReply(mst, "MST"))
                mst = SendReceive("MST");
            if (IsErrorReply(mst, "MST")) {
                for (Lamp* lamp : {PosLim, Home, NegLim})
                    lamp->setLit(false);
                return;
            }
            const statusDecoders::MotorStatus s =
                statusDecoders::DecodeMotorStatus(numbers::leadingInt32(mst).value);
            Stat->setText(toQString(s.text));
            PosLim->setLit(s.posLim);
            Home->setLit(s.home);
            NegLim->setLit(s.negLim);
            return;
        }
        case 2: {
            const std::string di = SendReceive("DI");
            if (IsErrorReply(di, "DI"))
                return;
            const auto in = statusDecoders::BitLamps(numbers::leadingInt32(di).value, 2);
            In1->setLit(in[0]);
            In2->setLit(in[1]);
            const std::string dout = SendReceive("DO");
            if (IsErrorReply(dout, "DO"))
                return;
            const auto out = statusDecoders::BitLamps(numbers::leadingInt32(dout).value, 2);
            DO1->setLit(out[0]);
            DO2->setLit(out[1]);
            return;
        }
        case 3: {
            const std::string sastat = SendReceive("SASTAT");
            const auto code = numbers::toInt32(sastat);
            // An empty reply (the link passes it on for "SA" commands) or no number leaves the text.
            if (IsErrorReply(sastat, "SASTAT") || !code)
                return;
            if (const auto text = statusCodes::ProgramStateText(code.value))
                ProgStatus->setText(toQString(*text));
            return;
        }
        default: {
            const std::string eo = SendReceive("EO");
            if (IsErrorReply(eo, "EO"))
                return;
            const int enabled = numbers::leadingInt32(eo).value;
            if (enabled == 0 || enabled == 1)
                SetEnable(enabled == 1);
            const std::string ccr = SendReceive("CCR");
            if (IsErrorReply(ccr, "CCR"))
                return;
            curCurrent->setText(toQString(numbers::plainText(numbers::leadingInt32(ccr).value)));
            if (FirmwareVersion < 300)
                return;
            const std::string ps = SendReceive("PS");
            if (!IsErrorReply(ps, "PS"))
                curSpeed->setText(toQString(numbers::plainText(numbers::leadingInt32(ps).value)));
            return;
        }
    }
}

// A change of the box runs its click action, as a user's click does.
void MainControlForm::SetEnable(bool checked) {
    Enable->setChecked(checked);
}

void MainControlForm::Enable_Click() {
    SendReceive(Enable->isChecked() ? "EO=1" : "EO=0");
}

// ---- Close and About

void MainControlForm::Close_Click() {
    close();
}

void MainControlForm::closeEvent(QCloseEvent* event) {
    if (!closing_ && !programText::DiscardAllowed(*OrgProgram, platform::appTitle())) {
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        Timer1->stop();
        if (LinkOpen)
            platform::fnVeltrunicComClose(state.UsbHandle);
        LinkOpen = false;
        programEnd::EndProgram();
    }
    event->accept();
}

void MainControlForm::Command3_Click() {
    ReentryScope busy(busy_);
    platform::MsgBox(gbStatus::AboutText(SendReceive("VER")));
}
