// The settings window of both configurators: the driver's settings and its four motion presets, Read and
// Write through the transfer window, and (ZRN TD) the parameter file.
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "common/controls/SettingControls.h"
#include "configurators/StatusForm.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Lamp;

class frmMain : public QWidget, public configurator::DioControlSets {
    Q_OBJECT

  public:
    explicit frmMain(configurator::Program program, QWidget* parent = nullptr);

    QLabel* TitleLabel;
    QLabel* VersionLabel;
    QComboBox* MicrostepSelect;
    QComboBox* RunCurrentSelect;
    QComboBox* IdleCurrentSelect;
    QComboBox* IdleTimeSelect;
    QComboBox* DirPolSelect;
    QComboBox* ClockModeSelect;
    QComboBox* DriverMode;
    QComboBox* AlarmDisable;
    QComboBox* PFDSelect = nullptr;  // ZRN-TD-H only
    QLineEdit* Temperature;
    QLineEdit* VER;
    std::array<Lamp*, 4> EnaLamp{};
    std::array<Lamp*, 4> DirLamp{};
    std::array<QComboBox*, 4> MoveType{};
    std::array<QComboBox*, 4> AccelType{};
    std::array<QLineEdit*, 4> TargetPos{};
    std::array<QLineEdit*, 4> HighSpeed{};
    QPushButton* ReadCfgData;
    QPushButton* WriteCfgData;
    QPushButton* cmdExit;
    QPushButton* OpenParam = nullptr;  // ZRN TD only
    QPushButton* SaveParam = nullptr;

    void ReadCfgData_Click();
    void WriteCfgData_Click();
    void cmdExit_Click();
    void OpenParam_Click();
    void SaveParam_Click();

    void EnableDioControls() override;
    void EnableDioControlsNoAccel() override;
    void DisableDioControls() override;

    // The 24 lines of the parameter file from the controls, each ended by CR LF.
    std::string ParameterFileText() const;

  private:
    // The layout, one builder per frame: each makes its controls and puts them in place.
    void BuildTitle(QVBoxLayout* top, const char* title);
    QGridLayout* AddFrame(QHBoxLayout* frames, const char* caption);
    void BuildMicrostepFrame(QHBoxLayout* frames);
    void BuildCurrentFrame(QHBoxLayout* frames);
    void BuildSettingsFrame(QHBoxLayout* frames);
    void BuildReadingsFrame(QHBoxLayout* frames);
    void BuildPresets(QVBoxLayout* top);
    void BuildButtons(QVBoxLayout* top);
    void FillLists();
    void RegisterSettings();
    void ShowRead(const StatusForm& status);
    // Whether the driver takes the settings that came with firmware `version`: always on a ZRN TD-H, and
    // before a read, while the version is not known.
    bool TakesFrom(int version) const;
    // The settings a write sends to this driver (by its version once read), or a save puts in the file.
    std::vector<const QWidget*> WrittenSettings() const;
    std::vector<const QWidget*> SavedSettings() const;
    void SetDioEnabled(bool enabled, bool accel);
    bool Select(QComboBox* list, int index, std::vector<std::string>& unknown, bool defaulted = false);
    std::array<QComboBox*, 8> SettingLists() const;

    configurator::Program program_;
    bool readDone_ = false;  // a read has completed: the version box holds the driver's version
    // Each setting with where its value came from; not read until a read, the user or a file sets it.
    setting::Controls settings_;
};
