// The setup window of the ZRN-TC-L console: the device's settings read into controls (Upload), written
// back (Down), stored in flash (Store) and kept in a parameter file (Open, Save).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <string>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"
#include "common/link/SetupRun.h"
#include "tclconsole/SetupValues.h"

class QGroupBox;
class QHBoxLayout;

class SetupParameters : public QDialog {
    Q_OBJECT
  public:
    explicit SetupParameters(commLink::ConsoleLink link, QWidget* parent = nullptr);

    // Misc settings.
    QCheckBox *DecEnable, *RunOnBoot, *RunOnBoot2, *IERR, *EDOEnable, *RZ;
    QLineEdit *EOBOOT, *DOBOOT, *LCA, *HCA;
    // Communication set-up.
    QRadioButton *Ena485, *Ena232;
    QComboBox *baudCombo, *DeviceIDCombo;
    QCheckBox *RT, *AREnable;
    QLineEdit* Watchdog;
    // Polarity rows, in the order of tclSetup::kPolarityBits: the first option clear, the second set.
    std::array<QRadioButton*, tclSetup::kPolarityRows> PolLow, PolHigh;
    // Posicheck and driver current.
    QCheckBox* PosicheckEnable;
    QLineEdit *PosicheckTolRange, *PosicheckErrorRange, *PosicheckMaxAttempt, *PosicheckRatio,
        *PosicheckMinTol;
    QPushButton *SetPosicheck, *UploadPosicheck;
    QLineEdit *RunCurrent, *IdleCurrent, *IdleTime;
    // Buttons.
    QPushButton *OpenParameters, *SaveParameters, *UploadPar, *DownloadPar, *SetSN, *Close;

    void Form_Load();
    void UploadPar_Click();
    void DownloadPar_Click();
    void SetSN_Click();
    void Close_Click();
    void OpenParameters_Click();
    void SaveParameters_Click();

    std::string SendReceive(const std::string& command);
    tclSetup::SetupValues Values() const;
    // The values of the file's first `lines` lines, loaded from the file.
    void Apply(const tclSetup::SetupValues& values, int lines = 25);

    // Every way of closing (Close, the title bar, Escape) gives the port back.
    void done(int result) override;

  private:
    // The controls and their layout (SetupParametersLayout.cpp): one builder per frame.
    void BuildLayout();
    QGroupBox* BuildMiscFrame();
    QGroupBox* BuildCommunicationFrame();
    QGroupBox* BuildPolarityFrame();
    QGroupBox* BuildPosicheckFrame();
    QGroupBox* BuildCurrentFrame();
    QHBoxLayout* BuildButtons();
    setupRun::Exchange Exchange();
    void Upload(bool quiet);
    void RegisterSettings();
    // The queries of an upload at that firmware.
    std::vector<setting::Query> UploadQueries(int firmwareVersion);
    // The settings a download or save needs known: those the upload reads at the device's firmware.
    std::vector<const QWidget*> Needed();
    bool CheckIdentity(const setupRun::Exchange& exchange);
    bool Download();
    bool AskCommunicationMethod(const setupRun::Exchange& exchange, bool rs485);
    bool AskDeviceId(const setupRun::Exchange& exchange, const std::string& wantedId);
    bool AskBaudRate(const setupRun::Exchange& exchange, const std::string& baud);
    void ReleasePort();

    QWidget* method_ = nullptr;      // stands for the RS-485 / RS-232 pair
    QGroupBox* polarity_ = nullptr;  // stands for the polarity rows
    setting::Controls settings_;
    commLink::ConsoleLink link_;  // the link this window is given
    commLink::LinkState& state;   // its state
    setting::Runner runner_;
    bool released_ = false;
};
