// The loader's link module: the job as read from the job file, and the link over which a run reaches
// the device (USB or serial; the TCP queue is in Ethernet.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "platform/VeltrunicCom.h"

namespace modVeltrunic {

// LinkType values.
inline constexpr std::int16_t kLinkUsb = commLink::kLinkUsb;
inline constexpr std::int16_t kLinkSerial = commLink::kLinkSerial;
inline constexpr std::int16_t kLinkEthernet = commLink::kLinkEthernet;
// LoaderOperation values.
inline constexpr std::int16_t kOperationDownload = 1;
inline constexpr std::int16_t kOperationUpload = 2;

// The job (0, false or empty when the job file does not give a value), read once before a run.
struct LoaderJob {
    std::int32_t CodeSpaceLines = 0;
    int LinkType = 0;
    std::int32_t LinkPort = 0;  // a 16-bit number, or a TCP port up to 65535
    std::string SerialBaud;
    std::string DeviceAddress;
    std::string DeviceIP;
    std::int16_t LoaderOperation = 0;
    bool EraseRequested = false;
    std::string CompiledFileName;
    std::string ModelName;
    // How the job file was read: found at all, and the first line whose number could not be read.
    bool JobFileFound = false;
    std::string JobError;

    // The device address can be put into a frame: two digits, "00" to "99" (on USB also none).
    bool DeviceAddressUsable() const;
};

// The job of progloader_setup.txt in the program folder.
LoaderJob ReadLoaderJob();
// The lines of a job file applied to `job` in order (a later line wins).
void ApplyLoaderJob(LoaderJob& job, const std::string& text);

// The per-model rules.
bool ReadsBinaryRecords(const std::string& model);  // compiled file read as 8-byte records
bool HasSixByteReplies(const std::string& model);   // replies of six bytes of any value
// An upload of six-byte records written with no line ends (its replies read as six bytes on serial
// and USB).
bool UploadsRecords(const std::string& model);
int PageSize(const std::string& model);

// The longest command a link carries to the device: the 64 characters of a USB block, which the ZRN-NW's
// 65-byte command buffer on TCP holds too; the serial frame carries no more, so that every line a
// device stores can be read back on each of its links. No compiled line comes near it.
inline constexpr std::size_t kMaxCommandChars = 64;
// What carries one command on the link, as a refusal names it: "a USB block", "a serial frame", "a TCP
// command".
std::string CommandCarrier(int linkType);

// The two working windows know different model lists for the USB search.
enum class UsbWindow { Download, Upload };
std::string UsbModelTag(const std::string& model, UsbWindow window);  // "" when the window has none

// The USB or serial link of one job: its state and the exchanges on it.
class LoaderLink {
  public:
    explicit LoaderLink(const LoaderJob& job);
    LoaderLink(const LoaderLink&) = delete;
    LoaderLink& operator=(const LoaderLink&) = delete;

    const LoaderJob& job() const { return job_; }

    // Opens the first USB device whose product string holds the model's tag and the job's address; the
    // matching devices are listed in deviceList. 1 when open, -1 otherwise.
    std::int16_t OpenUSB(UsbWindow window, std::vector<std::string>& deviceList);

    // Sets up and opens state.SerialPort: 1 when open, -1 when opening failed.
    std::int16_t OpenSerialPort();

    // One exchange on the USB or serial link: 1 after USB, 0 after serial (and on any other link,
    // where nothing is sent), -1 on failure with LastErrorText set. `whileSending` runs once the serial
    // frame is out, while it and its reply are on the line; on the other links before the exchange.
    std::int16_t LinkSendReceive(const std::string& command, std::string& reply,
                                 const std::function<void()>& whileSending = {});

    // The link (Open), SerialPort (the window's serial control), UsbHandle and UsbResult are the loader's.
    commLink::LinkState state;
    // Why the run failed, as its result file says.
    std::string LastErrorText;

  private:
    std::int16_t usbSendReceive(const std::string& command, std::string& reply);
    std::int16_t serialSendReceive(const std::string& command, std::string& reply,
                                   const std::function<void()>& whileSending);
    std::int16_t failExchange(const std::string& text);
    // The model's replies are six bytes of any value, zero bytes and CR among them.
    bool sixByteReplies() const;

    const LoaderJob& job_;
    // The loader's serial exchange rules, made once: each exchange sets only what is its own.
    linkFrame::SerialRules serialRules_;
};

// A file name, command or reply as a failure line quotes it.
using commandText::Quoted;
// The device refused the command: its reply is "?", or "?" followed by the command's word.
bool IsErrorReply(const std::string& command, const std::string& reply);
// The failure text of a refused command.
std::string ErrorReplyText(const std::string& command, const std::string& reply);

}  // namespace modVeltrunic
