// Serial communications control: the property set the consoles and the loader drive.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

// A control failure (missing or busy port, write to a closed port, bad settings).
class ControlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parsed form of the "baud,N,8,1" settings text.
struct SerialSettings {
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};
// Throws ControlError on a malformed text.
SerialSettings parseSerialSettings(const std::string& text);

// One open port. Implementations: a real device (its terminal line) and test doubles.
class SerialBackend {
  public:
    virtual ~SerialBackend() = default;
    virtual void write(const std::string& bytes) = 0;  // throws ControlError
    virtual int readByte() = 0;                        // next byte, or -1 when none is waiting; never blocks
    // Waits up to `pauses` pauses of `pauseMs` for a byte (or fewer: the caller asks again), returning
    // as soon as one is waiting, and gives the pauses gone by, a started one counted whole (at least 1
    // when no byte waits). This default waits one pause (platform::Sleep) and gives 1; a port that can
    // tell when a byte comes blocks on it instead.
    virtual int waitForInput(int pauseMs, int pauses);
    // True when waitForInput returns at once, counting no pause, while a byte is waiting: a reader may
    // then wait before its first read instead of reading first. The default's wait does not look.
    virtual bool waitSeesWaitingInput() const { return false; }
    virtual void setDtr(bool on) = 0;
    virtual void applySettings(const SerialSettings& s) = 0;
};

// Opens port number n with the given settings; throws ControlError with a description.
using SerialOpener = std::function<std::unique_ptr<SerialBackend>(int port, const SerialSettings&, bool dtr)>;

// Replaces how ports are opened (tests wire ports to a simulated bus); an empty function restores
// the real ports.
void setSerialOpener(SerialOpener opener);

// Device path of port n: $ZRN_COM<n>, else /dev/ttyUSB<n-1>.
std::string serialDevicePath(int port);

class SerialControl {
  public:
    SerialControl();
    ~SerialControl();
    SerialControl(const SerialControl&) = delete;
    SerialControl& operator=(const SerialControl&) = delete;

    int RThreshold = 0;
    int InputLen = 0;

    const std::string& Settings() const { return settings_; }
    void setSettings(const std::string& text);  // throws ControlError on a malformed text
    bool DTREnable() const { return dtr_; }
    void setDTREnable(bool on);
    int CommPort() const { return port_; }
    void setCommPort(int port);  // throws ControlError while the port is open or for port < 1

    bool PortOpen() const { return backend_ != nullptr; }
    void setPortOpen(bool open);  // throws ControlError when the port cannot be opened

    void Output(const std::string& bytes);  // throws ControlError when closed
    std::string Input();                    // one character, or "" when none is waiting
    // Reads and returns every character waiting now, whatever InputLen says.
    std::string DiscardInput();
    // The pauses after an empty read: see SerialBackend::waitForInput.
    int waitForInput(int pauseMs, int pauses = 1);
    // See SerialBackend::waitSeesWaitingInput; false while the port is closed.
    bool waitSeesWaitingInput() const { return backend_ != nullptr && backend_->waitSeesWaitingInput(); }

  private:
    std::string settings_ = "9600,N,8,1";
    bool dtr_ = false;
    int port_ = 1;
    std::unique_ptr<SerialBackend> backend_;
};

}  // namespace platform
