#include "Form2.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "common/controls/Controls.h"
#include "common/windows/WindowKeys.h"
#include "nwconsole/NwValues.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

Form2::Form2(QWidget* parent)
    : QWidget(parent),
      txtIP(controls::TextBox(this, "txtIP", "192.168.1.50")),
      txtPort(controls::TextBox(this, "txtPort", "5001")),
      cmdCon(controls::Button(this, "cmdCon", "Ethernet")),
      Command1(controls::Button(this, "Command1", "Exit")),
      Label4(controls::Label(this, "Label4", "ZRN-NW Software")),
      Label3(controls::Label(this, "Label3", "Version XXX")) {
    setWindowTitle("ZRN-NW-L GUI");
    windowKeys::IgnoreEscape(*this);
    QFont title = Label4->font();
    title.setPointSize(title.pointSize() + 6);
    title.setBold(true);
    Label4->setFont(title);
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label4, 0, 0, 1, 2);
    grid->addWidget(Label3, 1, 0, 1, 2);
    grid->addWidget(line1, 2, 0, 1, 2);
    grid->addWidget(new QLabel("Device IP:", this), 3, 0);
    grid->addWidget(txtIP, 3, 1);
    grid->addWidget(new QLabel("Socket Port:", this), 4, 0);
    grid->addWidget(txtPort, 4, 1);
    grid->addWidget(line2, 5, 0, 1, 2);
    grid->addWidget(cmdCon, 6, 0);
    grid->addWidget(Command1, 6, 1);
    connect(cmdCon, &QPushButton::clicked, this, [this] { cmdCon_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
}

Form2::~Form2() {
    delete main_;
}

void Form2::Form_Load() {
    // The address box starts with $ZRN_NW_IP when it is set (the demo points it at the simulator).
    if (const char* ip = std::getenv("ZRN_NW_IP"); ip != nullptr && *ip != '\0')
        txtIP->setText(platform::toQString(ip));
    net_.state.Unlinked();
    net_.state.GuiVersion = "321";
    Label3->setText(platform::toQString("Version " + net_.state.GuiVersion));
}

void Form2::cmdCon_Click() {
    const std::string ip = platform::fromQString(txtIP->text());
    const std::string port = platform::fromQString(txtPort->text());
    // The address and port go into every open and into the loader's job file: only well-formed ones.
    if (!nwValues::IsDottedIPv4(ip)) {
        platform::MsgBox("Invalid IP address: " + ip);
        return;
    }
    if (!nwValues::PortValue(port)) {
        platform::MsgBox("Invalid socket port (1 to 65535): " + port);
        return;
    }
    // While the main window is linked, its link stays as it was checked: loader jobs and the reopen
    // after them aim at it, and the boxes' values are taken at the next connect.
    const bool linked =
        main_ && (net_.state.Open() || main_->DownloadTimer->isActive() || main_->UploadTimer->isActive());
    if (!linked) {
        net_.DeviceIP = ip;
        net_.SocketPort = port;
    }
    if (!main_) {
        main_ = new Form1(net_);
        main_->setObjectName("Form1");
    } else if (!linked) {
        // The open window whose link failed or was lost connects again, keeping its program text.
        main_->ConnectDevice();
    }
    main_->show();
    main_->raise();
    main_->activateWindow();
}

void Form2::Command1_Click() {
    // Ends the program; an open link is closed first, and a program text not kept is not lost unasked.
    if (main_ && !main_->close())
        return;
    QApplication::quit();
}
