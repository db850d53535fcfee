// Interim: the platform stand-ins the tests need until the real ones land.
#include <QApplication>
#include <QDialog>
#include <cstdlib>

#include "platform/SerialControl.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace platform {

namespace {
// A local static is built on first use, so the order of static initialisation across files does
// not matter. It is empty until setSerialOpener is called, and setPortOpen reports that as "no
// port".
SerialOpener& opener() {
    static SerialOpener o;
    return o;
}
// Null until setUiBackend is called. The message and dialog functions below dereference it without
// a test, so a backend must be installed first.
std::shared_ptr<UiBackend>& ui() {
    static std::shared_ptr<UiBackend> u;
    return u;
}
// The same rule as for ui(): setUsbBackend must come before the first fnVeltrunicCom call.
std::shared_ptr<UsbBackend>& usb() {
    static std::shared_ptr<UsbBackend> u;
    return u;
}
std::string& title() {
    static std::string t = "app";
    return t;
}
}  // namespace

// Only the number before the first comma is read: "9600,n,8,1" gives baud 9600. Without a comma,
// find returns npos and substr takes the whole text.
SerialSettings parseSerialSettings(const std::string& text) {
    SerialSettings s;
    const auto comma = text.find(',');
    try {
        s.baud = std::stoi(text.substr(0, comma));
    } catch (...) {
        // stoi throws different types for text without a number and for one out of range; callers
        // see a single ControlError for both.
        throw ControlError("bad settings: " + text);
    }
    return s;
}
void setSerialOpener(SerialOpener o) { opener() = std::move(o); }
// Port numbers start at 1 and the device paths at 0, so port 1 is /dev/ttyUSB0.
std::string serialDevicePath(int port) { return "/dev/ttyUSB" + std::to_string(port - 1); }
SerialControl::SerialControl() = default;
SerialControl::~SerialControl() = default;
void SerialControl::setSettings(const std::string& text) {
    // Parsed before it is stored, so a bad text throws and leaves the old settings in force. An
    // open port gets the new settings at once.
    auto s = parseSerialSettings(text);
    settings_ = text;
    if (backend_) backend_->applySettings(s);
}
// Only stored here; the value is handed over at the next open.
void SerialControl::setDTREnable(bool on) { dtr_ = on; }
void SerialControl::setCommPort(int port) {
    // The port number cannot change while the port is open.
    if (backend_ || port < 1) throw ControlError("Invalid port number");
    port_ = port;
}
void SerialControl::setPortOpen(bool open) {
    if (!open) {
        if (!backend_) throw ControlError("Port already closed");
        backend_.reset();
        return;
    }
    if (backend_) throw ControlError("Port already open");
    if (!opener()) throw ControlError("no port");
    // If parsing or the opener throws, the assignment does not happen and the port still counts as
    // closed.
    backend_ = opener()(port_, parseSerialSettings(settings_), dtr_);
}
void SerialControl::Output(const std::string& bytes) {
    if (!backend_) throw ControlError("Operation valid only when the port is open");
    backend_->write(bytes);
}
std::string SerialControl::Input() {
    if (!backend_) throw ControlError("Operation valid only when the port is open");
    // At most one byte per call. A negative value becomes an empty string, while a zero byte gives
    // a string of length 1, so the two stay distinct.
    int b = backend_->readByte();
    return b < 0 ? std::string() : std::string(1, static_cast<char>(b));
}

void setAppTitle(const std::string& t) { title() = t; }
const std::string& appTitle() { return title(); }
void MsgBox(const std::string& text) { ui()->message(text, title()); }
void MsgBox(const std::string& text, const std::string& t) { ui()->message(text, t); }
bool AskYesNo(const std::string& text, const std::string& t) { return ui()->askYesNo(text, t); }
FileChoice ShowOpen(const FileDialogSpec& spec) { return ui()->showOpen(spec); }
FileChoice ShowSave(const FileDialogSpec& spec) { return ui()->showSave(spec); }
int ShowModal(QDialog& window) { return ui()->showModal(window); }
void setUiBackend(std::shared_ptr<UiBackend> b) { ui() = std::move(b); }

void setUsbBackend(std::shared_ptr<UsbBackend> b) { usb() = std::move(b); }
// The reference does not keep the backend alive, so do not hold it across a call to setUsbBackend.
UsbBackend& usbBackend() { return *usb(); }
int fnVeltrunicComGetNumDevices(int& count) { return usb()->getNumDevices(count); }
int fnVeltrunicComGetProductString(int index, unsigned char* buffer, int flags) {
    return usb()->getProductString(index, buffer, flags);
}
int fnVeltrunicComSetTimeouts(int r, int w) { return usb()->setTimeouts(r, w); }
int fnVeltrunicComOpen(int index, UsbHandleT& handle) { return usb()->open(index, handle); }
int fnVeltrunicComFlush(UsbHandleT handle) { return usb()->flush(handle); }
int fnVeltrunicComSendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen, unsigned char* in) {
    return usb()->sendRecv(handle, out, outLen, inLen, in);
}
int fnVeltrunicComClose(UsbHandleT handle) { return usb()->close(handle); }

}  // namespace platform
