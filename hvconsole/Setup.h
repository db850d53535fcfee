// The advanced setup window: the controller's settings, read on load, written back and stored,
// kept in .par files, and the microstep driver's settings read and written on request.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"
#include "common/link/SetupRun.h"

#include "hvconsole/ParameterFile.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Setup : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    explicit Setup(commLink::ConsoleLink link, QWidget* parent = nullptr);

    // "Polarity/Setup"
    QRadioButton *DirPolHigh, *DirPolLow, *HomePolHigh, *HomePolLow, *LimitPolHigh, *LimitPolLow;
    QRadioButton *LatchPolHigh, *LatchPolLow, *ZPolHigh, *ZPolLow, *OutPolHigh, *OutPolLow;
    QRadioButton *InPolHigh, *InPolLow, *SAPolHigh, *SAPolLow, *EOPolHigh, *EOPolLow;
    QRadioButton *EncoderX1, *EncoderX2, *EncoderX4;
    // "Communication Setup"
    QComboBox *baudCombo, *DeviceIDCombo;
    QLineEdit* Watchdog;
    QCheckBox* RT;
    // "Posicheck Control"
    QCheckBox* PosicheckEnable;
    QLineEdit *PosicheckRatio, *PosicheckMaxAttempt, *PosicheckTolRange, *PosicheckErrorRange;
    // "DIO Control"
    QCheckBox* DIOenable;
    QPushButton* Command4;
    // "Misc Settings"
    QCheckBox *EnaDEC, *IERR, *RZ;
    QLineEdit *LCA, *HCA, *DOBOOT, *EOBOOT;
    QCheckBox *RunOnBoot, *RunOnBoot2;
    // "Driver Settings"
    QComboBox *MicrostepSelect, *RunCurrentSelect, *IdleCurrentSelect, *IdleTimeSelect;
    QPushButton *Command1, *Command2;
    // "Joystick Control"
    QCheckBox* joyenable;
    QLineEdit *JoyMaxSpdX, *JoyMaxDeltaX, *JoyZeroTolX, *NegOuterX, *NegInnerX, *PosInnerX, *PosOuterX;
    QPushButton *JoyOn, *JoyOff;
    // Buttons
    QPushButton *OpenParameters, *SaveParameters, *DownloadPar, *UploadPar, *Command3;

    void UploadPar_Click();
    void DownloadPar_Click();
    void Command1_Click();  // driver read
    void Command2_Click();  // driver write
    void Command3_Click();  // close
    void Command4_Click();  // move table
    void OpenParameters_Click();
    void SaveParameters_Click();

    // However the window is closed (Close, the title-bar close box, Escape), the port is released.
    void done(int result) override;

  private:
    struct PolarityRow {
        std::int32_t bit;
        QRadioButton* high;
        QRadioButton* low;
    };

    // The controls and their layout (SetupLayout.cpp): one builder per frame, its controls, then their places.
    void buildControls();
    QGroupBox* buildPolarityFrame();
    QGroupBox* buildCommunicationFrame();
    QGroupBox* buildPosicheckFrame();
    QGroupBox* buildDioFrame();
    QGroupBox* buildMiscFrame();
    QGroupBox* buildDriverFrame();
    QGroupBox* buildJoystickFrame();
    QHBoxLayout* buildFileButtons();
    void Form_Load();
    void upload();

    std::int32_t polarityWord() const;
    void showPolarityWord(std::int32_t word);
    bool newFirmware() const;
    // The settings registered with their names, each not read until a reply, the user or a file sets it.
    void registerSettings();
    // The settings the device's firmware has (the upload reads them; a write or save needs them known).
    std::vector<const QWidget*> deviceSettings() const;
    std::vector<const QWidget*> driverSettings() const;
    std::vector<setting::Query> uploadQueries();
    bool downloadNumbersValid() const;
    std::vector<setupRun::Step> downloadSteps();
    bool deviceIdStep(const setupRun::Exchange& exchange);
    bool baudStep(const setupRun::Exchange& exchange);
    // Which control shows which value of the parameter file (the polarity word aside).
    struct ParameterBindings {
        std::vector<std::pair<std::string parameterFile::Values::*, QLineEdit*>> texts;
        std::vector<std::pair<std::string parameterFile::Values::*, QComboBox*>> lists;
        std::vector<std::pair<int parameterFile::Values::*, QCheckBox*>> states;
    };
    ParameterBindings parameterBindings() const;
    parameterFile::Values parameterValues() const;
    void showParameterValues(const parameterFile::Values& values);

    std::vector<PolarityRow> polarityRows_;
    QGroupBox* polarityFrame_ = nullptr;  // stands for the polarity word's options
    // The joystick settings are never read from the device: each goes out only once the user
    // has set it here.
    struct JoystickSetting {
        QLineEdit* field;
        std::string label;
        std::string command;
    };
    std::vector<JoystickSetting> joystick_;
    setting::Controls settings_;
    setting::Runner runner_;
    bool QuietUpload = false;
};
