// The main window's exchange, its start-up (device choice, identity, speeds, firmware gates), a new
// device choice after a lost link, and its end.
#include <QCloseEvent>

#include "common/controls/ProgramText.h"
#include "common/core/Numbers.h"
#include "common/link/ReentryScope.h"
#include "common/windows/ProgramEnd.h"
#include "gbconsole/GbStatus.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/frmSelect.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"
#include "platform/WidgetText.h"

using platform::toQString;

using modVeltrunic::kIdentity;

// ---- exchange

std::string MainControlForm::SendReceive(const std::string& command) {
    const bool wasOpen = LinkOpen;
    std::string reply = modVeltrunic::SendReceive(link_, LinkOpen, command);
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
    if (!ChooseDevice(again))
        return;
    modVeltrunic::Connected(state);
    LinkOpen = true;
    ClearComErr();
    std::string version;
    modVeltrunic::UsbSendReceive(state, "VER", version);
    Version->setText(toQString(version));
    if (!gbStatus::FirmwareNumber(version)) {
        StartupFailed(true);
        return;
    }
    UploadPar_Click();
    ShowSpeed(0, SetSpeed, SendReceive("HSPD"));
    ShowSpeed(1, LSpeed, SendReceive("LSPD"));
    ShowSpeed(2, Accel, SendReceive("ACC"));
    if (!ApplyFirmwareFeatures()) {
        StartupFailed(true);
        return;
    }
    if (poll_)
        poll_->Stop(state);
    poll_ = std::make_unique<pollRound::PollRound>(PollTable(), "Communication Error!");
    started_ = true;
    Timer1->start();
}

// The device choice: true when a device was opened. Cancel, the title bar and a failed open leave
// the window without a link; no device at the first start-up is a failed start-up.
bool MainControlForm::ChooseDevice(bool again) {
    frmSelect choice(usb_.Direct(), this, again);
    if (choice.Form_Load())
        platform::ShowModal(choice);
    if (choice.cancelled())
        return false;
    if (!choice.opened() && !choice.openFailed() && choice.DeviceList->count() > 0) {
        // The choice window closed by its title bar: as Cancel.
        choice.cmdCancel_Click();
        return false;
    }
    if (!choice.opened()) {
        // No device: nothing was opened, so nothing is closed. A failed open has said so already.
        if (choice.DeviceList->count() == 0 && !again)
            StartupFailed(false);
        LinkOpen = false;
        return false;
    }
    return true;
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
        state.PortLost();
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

void MainControlForm::ConnectAgain() {
    ReentryScope busy(busy_);
    if (!state.PortClosedByFailure())
        platform::fnVeltrunicComClose(state.UsbHandle);  // left open by a refused identity
    StartUp(true);
    if (started_ && !Timer1->isActive())
        Timer1->start();  // cancelled or failed: the window shows the lost link as before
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
        if (poll_)
            poll_->Stop(state);  // a tick under way ends with the window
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
