// The setup window of the ZRN-GB console: device number, polarities, homing corrections, currents,
// boot-up states; read from and written to the device, kept in a 12-line parameter file.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"
#include "gbconsole/SetupParameterFile.h"

class SetupForm : public QDialog {
    Q_OBJECT
  public:
    // link: a checked link (the exchange of a window with a link flag).
    SetupForm(commLink::ConsoleLink link, QWidget* parent = nullptr);

    bool ComStatus = false;  // set by the main window before the load

    // The load: the device numbers and the read, or "Communication not open!".
    void Form_Load();

    QComboBox* DN;
    QPushButton* SetDN;
    QRadioButton *DirPolHigh, *DirPolLow, *LimitPolHigh, *LimitPolLow, *HomePolHigh, *HomePolLow;
    QRadioButton *DOPolHigh, *DOPolLow, *DIPolHigh, *DIPolLow, *EnablePolHigh, *EnablePolLow;
    QRadioButton *SAPolHigh, *SAPolLow;
    QLabel *HomePol, *DOPol, *DIPol, *EnablePol, *Label1;
    QLineEdit* LCA;
    QLineEdit* HCA;
    QLabel* LCALabel;
    QLabel* HCALabel;
    QLineEdit* RunCurrent;
    QLineEdit* IdleCurrent;
    QLineEdit* IdleCounter;
    QCheckBox* DisableLimit;
    QCheckBox* RunOnBoot;
    QCheckBox* RunOnBoot1;
    QLineEdit* DOBOOT;
    QLineEdit* EOBOOT;
    QLabel* DOBOOTLabel;
    QLabel* EOBOOTLabel;
    QPushButton* Upload;
    QPushButton* Command4;  // "Download"
    QPushButton* Command2;  // "Open"
    QPushButton* Command1;  // "Save"
    QPushButton* Command7;  // "Close"

    std::string SendReceive(const std::string& command);

    void Upload_Click();
    void Command4_Click();
    void Command1_Click();
    void Command2_Click();
    void Command7_Click();

  private:
    commLink::ConsoleLink link_;
    QGroupBox* polarity_ = nullptr;  // stands for the polarity rows
    setting::Controls settings_;
    setting::Runner runner_;

    // The controls and their layout (SetupFormLayout.cpp): one builder per frame.
    void BuildLayout();
    QGroupBox* BuildDeviceFrame();
    QGroupBox* BuildPolarityFrame();
    QGroupBox* BuildHomingFrame();
    QGroupBox* BuildCurrentFrame();
    QGroupBox* BuildDisableFrame();
    QGroupBox* BuildBootFrame();
    QHBoxLayout* BuildButtons();
    void RegisterSettings();
    // The settings a download writes or a save keeps: all but those of features the last read found
    // missing (disabled).
    std::vector<const QWidget*> Needed() const;

    // A box the download writes as its command and the box's number, when in [min, max].
    struct Field {
        QLineEdit* box;
        const char* name;
        const char* command;
        std::int64_t min, max;
    };
    struct RangedField {
        Field field;
        const char* rangeMessage;
    };
    std::array<Field, 4> PlainFields() const;
    std::array<RangedField, 3> RangedFields() const;
    bool FieldsHoldNumbers() const;
    std::vector<setupRun::Step> DownloadSteps(std::vector<std::string>& skipped);
    void ReportDownload(const std::vector<std::string>& skipped);

    struct PolarityRow {
        QRadioButton* high;
        QRadioButton* low;
        int bit;
    };
    std::array<PolarityRow, 7> Rows() const;
    bool ReadSettings(bool quiet);  // false: a setting was not read; quiet: the load's, naming nothing
    void upload(bool quiet);
    // After a failed exchange, the link again once the main window has it back (only when the window
    // had it at load): ComStatus.
    bool TakeLink();
    bool linkedAtLoad_ = false;
    void SetPolarity(int word);
    int PolarityWord() const;
    gbSetupFile::Values Values() const;
    void Apply(const gbSetupFile::Values& v);
    // A check box's state from a file: 2 is grey, 0 and 1 clear and checked (a click then toggles).
    void ApplyState(QCheckBox* box, int value);
};
