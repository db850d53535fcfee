// The setup window of the ZRN-TC-S console: the device's settings read into controls, written back,
// stored to flash and kept in parameter files, on the window's own serial port.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/SetupRun.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"
#include "tcsconsole/SetupValues.h"

class SetupParameters : public QDialog, public tcsChild::LinkFields, public tcsChild::OpenerLink {
    Q_OBJECT
  public:
    explicit SetupParameters(QWidget* parent = nullptr);
    ~SetupParameters() override;

    QComboBox* RunCurrentSelect;
    QComboBox* IdleCurrentSelect;
    QComboBox* Microstep;
    QCheckBox* Autostart;
    QCheckBox* Autostart1;
    QLineEdit* DOBOOT;
    QLineEdit* LCA;
    QLineEdit* HCA;
    QCheckBox* DisableLimit;
    QComboBox* DeviceIDCombo;
    QComboBox* baudCombo;
    QCheckBox* RT;
    QRadioButton *DirPol1, *DirPol2, *LimPol1, *LimPol2, *HomePol1, *HomePol2, *dopol1, *dopol2, *sapol1,
        *sapol2;
    QPushButton* Close;
    QPushButton* SetSN;  // Store
    QPushButton* UploadPar;
    QPushButton* DownloadPar;
    QPushButton* OpenParameters;
    QPushButton* SaveParameters;
    platform::SerialControl MSComm1;

    std::string SendReceive(const std::string& command);

    void Form_Load();
    void UploadPar_Click();
    void DownloadPar_Click();
    void SetSN_Click();
    void Close_Click();
    void OpenParameters_Click();
    void SaveParameters_Click();

    // The controls' contents as the parameter file keeps them, and back.
    tcsSetup::ParameterValues Values() const;
    // The values of the file's first `lines` lines (a shorter, older file leaves the rest as they are).
    void Apply(const tcsSetup::ParameterValues& values, int lines = 12);

  protected:
    void done(int result) override;

  private:
    // The controls, then one builder per frame (SetupParametersLayout.cpp).
    void CreateControls();
    void BuildLayout();
    QGroupBox* BuildCurrentFrame();
    QGroupBox* BuildMicrostepFrame();
    QGroupBox* BuildBootFrame();
    QGroupBox* BuildHomeFrame();
    QGroupBox* BuildDisableFrame();
    QGroupBox* BuildCommunicationFrame();
    QGroupBox* BuildPolarityFrame();
    QHBoxLayout* BuildButtons();
    void Connect();
    bool LinkReady();  // the two link checks with their messages
    // The upload and the download as tables of steps on the window's exchange.
    setupRun::Exchange RunExchange();
    void GreyByFirmware();
    void Upload(bool quiet);  // quiet: the load's, which names nothing of its own
    std::vector<setting::Query> UploadQueries();
    // The fields checked before a download; the numbers of the text boxes into `numbers`.
    bool FieldsValid(std::map<const QLineEdit*, std::int32_t>& numbers);
    std::vector<setupRun::Step> DownloadSteps(const std::map<const QLineEdit*, std::int32_t>& value);
    // The device id and baud steps: a change is asked for first; false (shown) when the link failed or
    // the device refused it.
    bool DownloadDeviceId(const setupRun::Exchange& exchange);
    bool DownloadBaud(const setupRun::Exchange& exchange);
    std::array<bool, tcsSetup::kPolarityRows> PolarityRows() const;
    void SetPolarityRows(const std::array<bool, tcsSetup::kPolarityRows>& second);
    void RegisterSettings();
    // The settings a download writes or a save keeps: those the upload reads at the device's firmware.
    std::vector<const QWidget*> Needed() const;
    void Unload();
    bool unloaded_ = false;
    bool openerLinked_ = false;  // the opener's link was usable: a click may take it again
    QGroupBox* polarity_ = nullptr;  // stands for the polarity rows
    setting::Controls settings_;
    setting::Runner runner_;
    commLink::LinkState port_;     // the window's own port as its link
    commLink::ConsoleLink ownLink_;  // on port_
};
