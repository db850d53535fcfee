// The loader's link module: the job's settings and the link state for the whole process, and the
// USB and serial links.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/link/LinkState.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "platform/VeltrunicCom.h"

namespace modVeltrunic {

// LinkType values.
inline constexpr std::int16_t kLinkUsb = commLink::kLinkUsb;
inline constexpr std::int16_t kLinkSerial = commLink::kLinkSerial;
inline constexpr std::int16_t kLinkEthernet = commLink::kLinkEthernet;
// LoaderOperation values.
inline constexpr std::int16_t kOperationDownload = 1;
inline constexpr std::int16_t kOperationUpload = 2;

// The link state of the loader; the names below are its fields.
extern commLink::LinkState link;

// The job (0, false or empty when the job does not give a value).
extern std::int32_t CodeSpaceLines;
inline int& LinkType = link.LinkType;
extern std::int32_t LinkPort;  // a 16-bit number, or a TCP port up to 65535
inline std::string& SerialBaud = link.SerialBaud;
inline std::string& DeviceAddress = link.DeviceAddress;
extern std::string DeviceIP;
extern std::int16_t LoaderOperation;
extern bool EraseRequested;
extern std::string CompiledFileName;
inline std::string& ModelName = link.ModelName;

// How the job file was read: found at all, and the first line whose number could not be read.
extern bool JobFileFound;
extern std::string JobError;

// Link state.
inline bool& LinkOpen = link.LinkOpen;
extern std::string LastErrorText;
inline platform::SerialControl*& SerialPort = link.SerialPort;
inline platform::UsbHandleT& UsbHandle = link.UsbHandle;
inline int& UsbResult = link.UsbResult;

// Back to the start values (each test begins here).
void ResetLoaderState();

// Fills the job settings from progloader_setup.txt in the program folder.
void ReadLoaderJob();
// Fills the job settings from the text of a job file.
void ApplyLoaderJob(const std::string& text);

// The per-model rules.
bool ReadsBinaryRecords(const std::string& model);  // compiled file read as 8-byte records
bool HasSixByteReplies(const std::string& model);   // replies of six bytes of any value
int PageSize(const std::string& model);

// The two working windows know different model lists for the USB search.
enum class UsbWindow { Download, Upload };
std::string UsbModelTag(const std::string& model, UsbWindow window);  // "" when the window has none

// Opens the first USB device whose product string holds the model's tag and DeviceAddress; the
// matching devices are listed in deviceList. 1 when open, -1 otherwise.
std::int16_t OpenUSB(UsbWindow window, std::vector<std::string>& deviceList);

// Sets up and opens SerialPort: 1 when open, -1 when opening failed.
std::int16_t OpenSerialPort();

// One exchange on the USB or serial link: 1 after USB, 0 after serial (and on any other link,
// where nothing is sent), -1 on failure with LastErrorText set. `whileSending` runs once the serial
// frame is out, while it and its reply are on the line; on the other links before the exchange.
std::int16_t LinkSendReceive(const std::string& command, std::string& reply,
                             const std::function<void()>& whileSending = {});

// A file name, command or reply as a failure line quotes it.
using commandText::Quoted;
// The device refused the command: its reply is "?", or "?" followed by the command's word.
bool IsErrorReply(const std::string& command, const std::string& reply);
// The failure text of a refused command.
std::string ErrorReplyText(const std::string& command, const std::string& reply);
// The job's device address can be put into a frame: two digits, "00" to "99" (on USB also none).
bool DeviceAddressUsable();

}  // namespace modVeltrunic
