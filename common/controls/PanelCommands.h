// Main-panel pieces of the serial consoles (ZRN-TC-L and ZRN-TC-S): the move profile in front of a
// motion command, the datum move, program control and run on boot, the output, enable, latch and sync
// controls, and the panel's terminal box. Each console hands in its own exchange and link flag.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QDialog;

namespace platform {
class SerialControl;
}

namespace panelCommands {

// What a main panel lends the shared handlers.
struct PanelLink {
    // The panel's exchange: the reply text, "0" after a failure that has marked the link unusable.
    std::function<std::string(const std::string&)> SendReceive;
    // The panel's link flag.
    std::function<bool()> LinkOpen;
    // The panel's message box.
    std::function<void(const std::string&)> Message;
};

// One box of the move profile: its command word ("HSPD="), the text an empty box takes before it is
// sent ("0"), and its label for the message about a box that holds no number.
struct SpeedSetting {
    QLineEdit* box;
    std::string word;
    std::string emptyText;
    std::string label;
};
using SpeedSettings = std::vector<SpeedSetting>;

// Sends the profile, each box's text as a whole number (halves to even). Every box is checked first: one
// that holds no number, or one too large, is named in a message and nothing is sent (false).
bool ApplySpeedSettings(const PanelLink& link, const SpeedSettings& profile);
// The profile, then the command; the command only when the whole profile could be sent.
void SendMotionCommand(const PanelLink& link, const SpeedSettings& profile, const std::string& command);

// DATUM: to position 0 as an absolute move, the device's move mode ("MM") left as it was.
void Datum_Click(const PanelLink& link, const SpeedSettings& profile);

// Program control, only while the link is usable: "SR=1", "SR=2", "SR=3"; Stop sends "SR=0" and then
// "ABORT" at once, without the profile in front of it.
void RunProg_Click(const PanelLink& link);
void PauseProg_Click(const PanelLink& link);
void ContProg_Click(const PanelLink& link);
void StopProg_Click(const PanelLink& link);
// Run on boot, also while the link is unusable: "SLOAD=1" or "SLOAD=0", then the query "SLOAD".
void RunOnBoot_Click(const PanelLink& link, bool on);
// The panel's Close button: the main window goes, the start window is active again.
void ClosePanel_Click(QDialog& panel);

// A read that decides a write: the reply as a number, nothing when the exchange failed (the link is then
// unusable) or the reply is no number.
std::optional<int> ReadSetting(const PanelLink& link, const std::string& query);
// Output n (1 ..): reads "DOn" and writes the other state.
void ToggleOutput_Click(const PanelLink& link, int output);
// The latch: reads "LTS", then "LT=1" when it is off, else "LT=0".
void ToggleLatch_Click(const PanelLink& link);
// The driver enable box: reads "EO" and writes only where the device differs from the box.
void EnableStat_Click(const PanelLink& link, bool checked);
// The sync output: "SYNC=" + mode (none without a mode), "SYNP=" + the position box as a whole number,
// "SYNT=0" when the console sends the pulse time, then "SYNO" or "SYNF". A position that is no number
// is named in a message and nothing is sent. False when nothing was sent: the caller puts its check box
// back as it was.
bool SyncEnable_Click(const PanelLink& link, std::optional<int> mode, const std::string& syncPos,
                      bool sendPulseTime, bool on);

// The terminal box of the main panel: its own raw exchange on the panel's serial control, to the address
// of its address box, the reply shown as it comes ("#" prefix and "$" lines included).
struct TerminalBox {
    QLineEdit* SendTerminalText;
    QLineEdit* ReceiveTerminalText;
    std::function<std::string()> Address;  // the address box's text
    std::function<platform::SerialControl*()> Port;
    std::function<bool()> LinkOpen;
    // A failure of the serial control: the console shows it and marks its link unusable.
    std::function<void(const std::string& description)> PortFailed;
    std::string PanelPreviousCommand;
};
// The key-down of the command box: F1 recalls the last command, Enter sends (only while the link is
// usable and the box holds a command). True when the key was taken.
bool TerminalBox_KeyDown(TerminalBox& box, int qtKey);

}  // namespace panelCommands
