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
#include "common/core/BitHelpers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "nwconsole/Netbridge.h"
#include "nwconsole/NwValues.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

const QColor kGreen(0, 128, 0), kBlue(0, 0, 255), kRed(192, 0, 0);

using controls::NamedLamp;
using controls::SetText;

bool Bit(int word, int n) {
    return modVeltrunic::BitAnd24(word, 1 << n) != 0;
}

// A frame with its controls in a grid, each control under its label.
QGroupBox* Frame(QWidget* parent, const char* caption,
                 const std::vector<std::pair<const char*, QWidget*>>& items, int columns) {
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

QPushButton* Form1::Button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("ZRN-NW-L");
    setAttribute(Qt::WA_DeleteOnClose);
    windowKeys::IgnoreEscape(*this);
    buildWindow();
    Netbridge::OnLinkLost = [this] { linkLost(); };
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
    Netbridge::OnLinkLost = nullptr;
}

void Form1::buildWindow() {
    using namespace controls;
    Pos = TextBox(this, "Pos", "0");
    Enc = TextBox(this, "Enc", "0");
    delta = TextBox(this, "delta", "0");
    Speed = TextBox(this, "Speed", "0");
    Stat = TextBox(this, "Stat", "0");
    MM = TextBox(this, "MM", "0");
    PosicheckStatus = TextBox(this, "PosicheckStatus", "0");
    Scv = NamedLamp(this, "Scv", kGreen);
    NegLim = NamedLamp(this, "NegLim", kGreen);
    Home = NamedLamp(this, "Home", kGreen);
    PosLim = NamedLamp(this, "PosLim", kGreen);
    ZIndex = NamedLamp(this, "ZIndex", kGreen);
    ResetPos = controls::Button(this, "ResetPos", "R");
    Re = controls::Button(this, "Re", "R");
    clear = controls::Button(this, "clear", "C");
    clrs = controls::Button(this, "clrs", "C");
    Text1 = TextBox(this, "Text1", "OFF");
    Text2 = TextBox(this, "Text2", "0");
    Text3 = TextBox(this, "Text3", "0");
    LatchIn = NamedLamp(this, "LatchIn", kGreen);
    EnableLatch = Check(this, "EnableLatch", "Enable");
    StartDI = NamedLamp(this, "StartDI", kGreen);
    AbortDI = NamedLamp(this, "AbortDI", kGreen);
    InPosDO = NamedLamp(this, "InPosDO", kBlue);
    AlarmDO = NamedLamp(this, "AlarmDO", kBlue);
    Alarm = NamedLamp(this, "Alarm", kRed);
    d1 = new ClickArea(InPosDO, "d1");
    d2 = new ClickArea(AlarmDO, "d2");
    ProgStatus = TextBox(this, "ProgStatus", "Idle");
    ProgIndex = TextBox(this, "ProgIndex", "1");
    EnableStat = Check(this, "EnableStat", "Enable");
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    SetPosition = TextBox(this, "SetPosition", "1000");
    SSPDX = TextBox(this, "SSPDX", "1000");
    otfacc = TextBox(this, "otfacc", "1000");
    SspdModeBox = Combo(this, "SspdModeBox", false);
    Command10 = controls::Button(this, "Command10", "Set Acc + Speed");
    Command9 = controls::Button(this, "Command9", "Set");
    Version = Label(this, "Version", "V000");
    ID = Label(this, "ID", "XXXX");
    SN = Label(this, "SN", "");
    Command8 = controls::Button(this, "Command8", "Close");
    SetupButton = controls::Button(this, "SetupButton", "Setup");
    Help = controls::Button(this, "Help", "About");
    ManualTerminal = controls::Button(this, "ManualTerminal", "Terminal");
    Command4 = controls::Button(this, "Command4", "Variables");
    Command29 = controls::Button(this, "Command29", "X-Thread");
    auto* command3 = controls::Button(this, "Command3", "DATUM");
    auto* command11 = controls::Button(this, "Command11", "SCV");
    auto* command12 = controls::Button(this, "Command12", "TRAP");

    std::vector<QPushButton*> controlButtons;
    for (const CommandButton& b : CommandButtons()) {
        QPushButton* button = controls::Button(this, b.name, b.caption);
        connect(button, &QPushButton::clicked, this, [this, &b] { CommandButton_Click(b); });
        if (std::string(b.command).rfind("SR=", 0) != 0)
            controlButtons.push_back(button);
    }
    RunProg = Button("RunProg");
    StopProg = Button("StopProg");
    PauseProg = Button("PauseProg");
    ContProg = Button("ContProg");
    for (QPushButton* b : {command3, command11, command12})
        controlButtons.push_back(b);

    auto* status = Frame(this, "Status",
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
    auto* latch = Frame(this, "Latch",
                        {{"Status", Text1},
                         {"Latched Pos", Text2},
                         {"Latch Enc", Text3},
                         {"Latch Input", LatchIn},
                         {nullptr, EnableLatch}},
                        5);
    auto* ed2 = Frame(this, "ED2", {{"Alarm", Alarm}}, 1);
    auto* dio =
        Frame(this, "DIO Status",
              {{"DI1", StartDI}, {"DI2", AbortDI}, {"DO1", InPosDO}, {"DO2", AlarmDO}, {nullptr, ed2}}, 5);
    auto* program = Frame(this, "Program Control",
                          {{"Status", ProgStatus},
                           {"Index", ProgIndex},
                           {nullptr, RunProg},
                           {nullptr, StopProg},
                           {nullptr, PauseProg},
                           {nullptr, ContProg}},
                          2);
    // "Control": the command buttons, then the speed and position boxes under their labels.
    auto* control = new QGroupBox("Control", this);
    auto* controlLayout = new QVBoxLayout(control);
    auto* buttonGrid = new QGridLayout;
    for (std::size_t i = 0; i < controlButtons.size(); ++i)
        buttonGrid->addWidget(controlButtons[i], static_cast<int>(i / 6), static_cast<int>(i % 6));
    controlLayout->addLayout(buttonGrid);
    auto* boxGrid = new QGridLayout;
    int column = 0;
    for (auto [label, box] :
         {std::pair{"High Speed", SetSpeed}, std::pair{"Low Speed", LSpeed}, std::pair{"Accel", Accel},
          std::pair{"Decel", Decel}, std::pair{"Position", SetPosition}}) {
        boxGrid->addWidget(new QLabel(label, control), 0, column);
        boxGrid->addWidget(box, 1, column++);
    }
    boxGrid->addWidget(EnableStat, 1, column);
    controlLayout->addLayout(boxGrid);
    auto* otf = Frame(this, "On-The-Fly-Speed",
                      {{"Speed", SSPDX},
                       {"Accel", otfacc},
                       {nullptr, Command10},
                       {"SSPD Mode", SspdModeBox},
                       {nullptr, Command9}},
                      3);
    auto* info =
        Frame(this, "Product Info", {{"Firmware:", Version}, {"Product ID:", ID}, {"Device IP:", SN}}, 3);

    auto* tools = new QGroupBox("Program", this);
    auto* toolsGrid = new QGridLayout(tools);
    buildProgramTools(toolsGrid);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ManualTerminal, Command4, Command29, SetupButton, Help, Command8})
        buttons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(status);
    left->addWidget(latch);
    left->addWidget(dio);
    left->addWidget(info);
    auto* middle = new QVBoxLayout;
    middle->addWidget(control);
    middle->addWidget(otf);
    middle->addWidget(program);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(tools, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(EnableStat, &QCheckBox::toggled, this, [this] { EnableStat_Click(); });
    connect(EnableLatch, &QCheckBox::clicked, this, [this] { EnableLatch_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(d1, &ClickArea::clicked, this, [this] { d1_Click(); });
    connect(d2, &ClickArea::clicked, this, [this] { d2_Click(); });
    connect(ResetPos, &QPushButton::clicked, this, [this] { ResetButton_Click("PX=0"); });
    connect(Re, &QPushButton::clicked, this, [this] { ResetButton_Click("EX=0"); });
    connect(clear, &QPushButton::clicked, this, [this] { ResetButton_Click("CLR"); });
    connect(clrs, &QPushButton::clicked, this, [this] { ResetButton_Click("CLRS"); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButton_Click(); });
    connect(Help, &QPushButton::clicked, this, [this] { Help_Click(); });
    connect(ManualTerminal, &QPushButton::clicked, this, [this] { ManualTerminal_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command29, &QPushButton::clicked, this, [this] { Command29_Click(); });
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
}

void Form1::send(const std::string& command) {
    std::string reply;
    Netbridge::SendReceive(command, reply);
}

std::string Form1::ask(const std::string& command) {
    std::string reply;
    Netbridge::SendReceive(command, reply);
    return reply;
}

void Form1::Form_Load() {
    auto& s = Netbridge::state;
    s.ModelName = "ZRN-NW";
    EditorOpen = false;
    s.CodeSpaceLines = "7650";
    s.LinkType = commLink::kLinkEthernet;
    for (int i = 0; i <= 7; ++i)
        SspdModeBox->addItem(QString::number(i));
    SspdModeBox->setCurrentIndex(0);
    // A peer that is not the device sends the user back to the start window.
    if (ConnectDevice() == Connection::Refused)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

Form1::Connection Form1::ConnectDevice() {
    auto& s = Netbridge::state;
    if (!Netbridge::OpenLink()) {
        // No gated button may use a link that is not open.
        s.LinkOpen = false;
        platform::MsgBox("Error opening socket!");
        return Connection::OpenFailed;
    }
    ReentryScope busy(busy_);
    const std::string where = Netbridge::DeviceIP + ":" + Netbridge::SocketPort;
    // Nothing more goes to a peer that does not answer as this model does; a silent one has been
    // reported by the exchange.
    auto refuse = [this](const std::string& message) {
        if (!message.empty())
            platform::MsgBox(message);
        Netbridge::MarkLost(true);
        ShowUnknownStatus();
        return Connection::Refused;
    };
    const std::string ver = ask("VER");
    if (ver.empty())
        return refuse("");
    if (!nwValues::IsFirmwareReply(ver))
        return refuse(nwValues::PeerRefused(where, "VER", ver, std::nullopt));
    const std::string id = ask("ID");
    if (id.empty())
        return refuse("");
    if (const auto model = nwValues::OtherModel(id))
        return refuse(nwValues::PeerRefused(where, "ID", id, model));
    Version->setText(platform::toQString(ver));
    s.FirmwareVersion = nwValues::ReplyValue(ver.substr(1, 3)).value_or(0);
    ID->setText(platform::toQString(id));
    SN->setText(platform::toQString(ask("IP")));
    showLatchState(ask("LTS"));
    // A speed the device did not give as a number stays unread.
    for (auto [command, box] : {std::pair{"HSPD", SetSpeed}, {"LSPD", LSpeed}, {"ACC", Accel}, {"DEC", Decel}}) {
        const std::string reply = ask(command);
        SetText(box, nwValues::ReplyValue(reply) ? reply : std::string());
    }
    if (Netbridge::LinkLost())
        return refuse("");
    Timer1->start();
    s.LinkOpen = true;
    PausePolling = false;
    return Connection::Linked;
}

void Form1::showLatchState(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply))
        SetText(Text1, nwValues::LatchText(*v));
}

const std::vector<Form1::PollQuery>& Form1::PollQueries() {
    auto value = [](const std::string& r) { return nwValues::ReplyValue(r); };
    auto text = [](QLineEdit* Form1::*box) {
        return [box](Form1& w, const std::string& r) { SetText(w.*box, r); };
    };
    auto lamps = [](std::initializer_list<Lamp* Form1::*> list) {
        std::vector<Lamp* Form1::*> all(list);
        return [all](Form1& w) {
            for (Lamp* Form1::*lamp : all)
                (w.*lamp)->setLit(false);
        };
    };
    auto empty = [](std::initializer_list<QLineEdit* Form1::*> list) {
        std::vector<QLineEdit* Form1::*> all(list);
        return [all](Form1& w) {
            for (QLineEdit* Form1::*box : all)
                (w.*box)->clear();
        };
    };
    static const std::vector<PollQuery> queries = {
        {"PX", text(&Form1::Pos), empty({&Form1::Pos})},
        {"EX", text(&Form1::Enc), empty({&Form1::Enc})},
        {"DX", text(&Form1::delta), empty({&Form1::delta})},
        {"PS", text(&Form1::Speed), empty({&Form1::Speed})},
        {"MST", [](Form1& w, const std::string& r) { w.ShowMotorStatus(r); },
         [](Form1& w) {
             w.Stat->clear();
             for (Lamp* l : {w.PosLim, w.Home, w.NegLim, w.LatchIn, w.ZIndex})
                 l->setLit(false);
         }},
        {"SLS", [](Form1& w, const std::string& r) { w.ShowPosicheckStatus(r); },
         empty({&Form1::PosicheckStatus})},
        {"MM",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 SetText(w.MM, statusCodes::MoveModeText(*v));
         },
         empty({&Form1::MM})},
        {"SCV",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 w.Scv->setLit(*v == 1);
         },
         lamps({&Form1::Scv})},
        {"DO", [](Form1& w, const std::string& r) { w.ShowDigitalOutputs(r); },
         [](Form1& w) {
             w.outputsKnown_ = false;
             w.InPosDO->setLit(false);
             w.AlarmDO->setLit(false);
         }},
        {"DI", [](Form1& w, const std::string& r) { w.ShowDigitalInputs(r); },
         lamps({&Form1::StartDI, &Form1::AbortDI})},
        {"SPC", text(&Form1::ProgIndex), empty({&Form1::ProgIndex})},
        {"SASTAT",
         [](Form1& w, const std::string& r) {
             if (const std::string state = ProcessSASTAT(r); !state.empty())
                 SetText(w.ProgStatus, state);
         },
         empty({&Form1::ProgStatus})},
        {"LTS", [](Form1& w, const std::string& r) { w.showLatchState(r); }, empty({&Form1::Text1})},
        {"LTP", text(&Form1::Text2), empty({&Form1::Text2})},
        {"LTE", text(&Form1::Text3), empty({&Form1::Text3})},
        {"ALM", [](Form1& w, const std::string& r) { w.ShowAlarm(r); }, lamps({&Form1::Alarm})},
        // A change of the box sends the state back, as the box's click does.
        {"EO",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 w.EnableStat->setChecked(*v != 0);
         },
         [](Form1&) {}},
    };
    return queries;
}

void Form1::Timer1_Timer() {
    if (Netbridge::LinkLost())
        return linkLost();
    if (!Netbridge::state.LinkOpen || PausePolling || busy_)
        return;
    ReentryScope busy(busy_);
    // The tick ends at the first query left unanswered: that value and those after it are unread.
    const std::vector<PollQuery>& queries = PollQueries();
    for (std::size_t i = 0; i < queries.size(); ++i) {
        std::string reply;
        Netbridge::SendReceive(queries[i].command, reply, false);
        if (reply.empty()) {
            for (std::size_t k = i; k < queries.size(); ++k)
                queries[k].unknown(*this);
            if (Netbridge::LinkLost())
                linkLost();
            Netbridge::ReportUnanswered(queries[i].command);
            return;
        }
        queries[i].show(*this, reply);
    }
    commLink::Answered(Netbridge::state);
}

void Form1::linkLost() {
    StopPolling();
    ShowUnknownStatus();
}

void Form1::ShowUnknownStatus() {
    for (const PollQuery& q : PollQueries())
        q.unknown(*this);
}

void Form1::StopPolling() {
    Timer1->stop();
}

void Form1::ResumePolling() {
    Timer1->start();
    PausePolling = false;
}

void Form1::ShowMotorStatus(const std::string& reply) {
    const auto v = nwValues::ReplyValue(reply);
    if (!v)
        return;
    const statusDecoders::MotorStatus m = statusDecoders::DecodeMotorStatus(*v);
    SetText(Stat, m.text);
    PosLim->setLit(m.posLim);
    Home->setLit(m.home);
    NegLim->setLit(m.negLim);
    LatchIn->setLit(m.latchIn);
    ZIndex->setLit(m.zIndex);
}

void Form1::ShowPosicheckStatus(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        if (auto text = nwValues::PosicheckText(*v))
            SetText(PosicheckStatus, *text);
    }
}

void Form1::ShowDigitalOutputs(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        outputsKnown_ = true;
        InPosDO->setLit(Bit(*v, 0));
        AlarmDO->setLit(Bit(*v, 1));
    }
}

void Form1::ShowDigitalInputs(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        StartDI->setLit(Bit(*v, 0));
        AbortDI->setLit(Bit(*v, 1));
    }
}

void Form1::ShowAlarm(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply))
        Alarm->setLit(Bit(*v, 0));
}

std::string Form1::ProcessSASTAT(const std::string& strData) {
    return nwValues::ProgramStateText(strData);
}

void Form1::ShowAboutInfo() {
    platform::MsgBox(nwValues::AboutText(Netbridge::state.GuiVersion, Netbridge::state.FirmwareVersion));
}

void Form1::Help_Click() {
    if (Netbridge::state.LinkOpen)
        ShowAboutInfo();
}

void Form1::Command8_Click() {
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close box takes the same steps as the Close button: the link is closed and polling ends.
    if (!closed_ && !MayDiscardProgram()) {
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        Timer1->stop();
        DownloadTimer->stop();
        UploadTimer->stop();
        if (!Netbridge::LinkLost())
            Netbridge::CloseLink();
        Netbridge::state.LinkOpen = false;
    }
    event->accept();
}
