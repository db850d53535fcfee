// The setup window: the controller's settings (upload, download, store), the parameter file, and the
// read and write of the microstep driver behind the controller.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"
#include "nwconsole/NwSetupValues.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class Setup : public QDialog {
    Q_OBJECT
  public:
    // Runs the load (with its quiet upload) on the link it is handed.
    explicit Setup(commLink::ConsoleLink link, QWidget* parent = nullptr);

    // How long a driver transfer's status may stay 0 (or unanswered) before the transfer counts as
    // failed, from its first status query.
    static constexpr long long kDriverStatusMs = 10000;
    // The message for a Read or Write clicked while a transfer is under way.
    static constexpr const char* kTransferUnderWay =
        "A driver transfer is under way. Wait for its end before starting another.";

    QCheckBox *RunOnBoot, *RunOnBoot2, *EnaDEC, *RZ, *IERR, *PosicheckEnable;
    QLineEdit *LCA, *HCA, *EOBOOT, *DOBOOT, *PosicheckRatio, *PosicheckMaxAttempt, *PosicheckTolRange,
        *PosicheckErrorRange, *IPAddr, *Watchdog, *ck, *temperature;
    // Low and High of Dir, Limit, Home, Latch, Z Index, Output, Input, SA Err, Enable.
    std::array<QRadioButton*, nwSetup::kPolarityGroups> PolLow{}, PolHigh{};
    QRadioButton *EncoderX1, *EncoderX2, *EncoderX4;
    QComboBox *MicrostepSelect, *RunCurrentSelect, *IdleCurrentSelect, *IdleTimeSelect, *DIRECT;
    QPushButton *UploadPar, *DownloadPar, *StoreToFlash, *SaveParameters, *OpenParameters, *Command3;
    QPushButton *Command1, *Command2;  // driver Read and Write
    QTimer *Timer1, *Timer2;

    bool QuietUpload = false;
    int DriverReadStep = 0, DriverWriteStep = 0, DriverReadStatus = 0, DriverWriteStatus = 0;

    void Form_Load();
    void UploadPar_Click();
    void DownloadPar_Click();
    void StoreToFlash_Click();
    void SaveParameters_Click();
    void OpenParameters_Click();
    void Command1_Click();  // driver Read
    void Command2_Click();  // driver Write
    void Timer1_Timer();
    void Timer2_Timer();

    nwSetup::SetupValues Values() const;
    // The values a download sends: every number field a number (sent as digits), the address a
    // dotted IPv4 one, nothing unread; nothing after the message naming the first field that is not.
    std::optional<nwSetup::SetupValues> ValuesToSend() const;
    void SetValues(const nwSetup::SetupValues& values);


  private:
    commLink::ConsoleLink link_;  // the link this window is handed
    // The controls and their layout (SetupLayout.cpp): one builder per frame.
    void BuildLayout();
    QGroupBox* BuildMiscFrame();
    QGroupBox* BuildPosicheckFrame();
    QGroupBox* BuildCommunicationFrame();
    QGroupBox* BuildDriverFrame();
    QGroupBox* BuildPolarityFrame();
    QHBoxLayout* BuildButtons();
    void KeepTabOrder();
    std::string ask(const std::string& command);
    // The window's exchange for the setup runs: false after a failed exchange (the link has said it).
    std::function<bool(const std::string&, std::string&)> exchange() const;
    // Settings in their order, up to the first the device refuses (shown) or that fails (the link has
    // said it); true, and `success` shown, when the device took them all.
    bool write(const std::vector<std::string>& commands, const std::string& success);
    void RegisterSettings();
    // The queries of an upload in their order.
    std::vector<setting::Query> UploadQueries();
    // The settings a download writes that the upload reads at this firmware.
    std::vector<const QWidget*> needed() const;
    // The download's commands, less those of settings the firmware lacks that were never set or loaded.
    std::vector<std::string> commandsToSend(const nwSetup::SetupValues& values) const;
    std::vector<QWidget*> fileLines() const;
    void disablePosicheck();
    // A click while a transfer is under way is told so; true when it was.
    bool transferBusy();
    bool endTransferOnLostLink();
    bool ReadDriverValues();
    // The wait for a transfer's status ("R2", "R4"): its first query, and the next one while it reads
    // 0 (not finished, or no reply) and the wait has time left (false: the status is final, -1 after
    // the wait ran out).
    void startStatusWait(const char* query, int& status);
    bool statusPending(const char* query, int& status);
    int statusOf(const char* query);
    // The end of a transfer whose status is not 1: one message, none when the link has said that the
    // status query went unanswered.
    void reportTransferFailed(int status);
    long long statusDeadlineMs_ = 0;
    bool statusUnanswered_ = false;  // the last status query got no reply
    bool busy_ = false;  // a driver tick, or a message of a click during a transfer, is under way
    QGroupBox* polarityFrame_ = nullptr;
    // Every setting with its origin (the polarity frame stands for its options): a download, write or
    // save refuses one not read until it is read, opened from a file or set.
    setting::Controls settings_;
    setting::Runner runner_;
};
