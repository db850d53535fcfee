// The transfer window: one read or write of the driver's settings, one step per tick of its 10 ms timer
// (find and open the adapter, wake the driver, the handshake, one field per tick, close).
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "configurators/ByteTransfer.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace configurator {

enum class Program { Tdh, Td };

// The settings window's controls that the transfer enables and disables by driver version.
class DioControlSets {
  public:
    virtual ~DioControlSets() = default;
    virtual void EnableDioControls() = 0;
    virtual void EnableDioControlsNoAccel() = 0;
    virtual void DisableDioControls() = 0;
};

// The driver version from which the accel types are shown, enabled and transferred.
constexpr int kAccelVersion = 28;

}  // namespace configurator

class StatusForm : public QDialog {
    Q_OBJECT

  public:
    StatusForm(configurator::Program program, configurator::DioControlSets* controls,
               QWidget* parent = nullptr);

    QLabel* ProgressLabel;
    QProgressBar* Progress;
    QLabel* statText;
    QPushButton* Cancel;
    QTimer* StatusTimer;

    // Set by the settings window before the window is shown; the results after it has closed.
    bool writingPar = false;
    std::int16_t operationType = 0;  // 1 read, 2 write
    std::int16_t operationResult = 0;
    std::int16_t MicroStepSetting = 0;
    std::int16_t RunCurrentSetting = 0;
    std::int16_t IdleCurrentSetting = 0;
    std::int16_t IdleTimeSetting = 1;
    std::int16_t DirPolSetting = 0;
    std::int16_t ClockModeSetting = 0;
    std::int16_t Temperature = 0;
    std::int16_t VersionSetting = 0;
    std::int16_t DriverMode = 0;
    std::int16_t AlarmDisable = 0;
    std::int16_t PFDSetting = 0;
    // A read value out of range, replaced by its default: not the driver's value.
    bool MicroStepDefaulted = false;
    bool RunCurrentDefaulted = false;
    bool IdleCurrentDefaulted = false;
    bool IdleTimeDefaulted = false;
    bool DirPolDefaulted = false;

    void StatusTimer_Timer();
    void Cancel_Click();

    int transferStep() const { return TransferStep; }

    // Escape and the title bar ask like the Cancel button.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool PerformStep();  // false: leave the bar as it was
    bool HandshakeStep();
    // What a handshake step did: not ok when it ended the run; else the step after it and the bar's advance.
    struct HandshakeAdvance {
        bool ok = false;
        int next = 0;
        int progress = 0;
    };
    HandshakeAdvance WakeDriver();
    HandshakeAdvance SyncDriver(int step);
    HandshakeAdvance SetUpDriver(int step);
    HandshakeAdvance CheckCondition(int step);
    HandshakeAdvance ArmTransfer();
    HandshakeAdvance StartTransfer();
    bool DataStep();
    bool ReadField(int field);
    bool WriteField(int field);
    void Append(const char* text);
    void ShowNow();  // paints the caption and the bar at once
    bool LineCommand(char line, int level, bool checked);
    bool Wait(int level, const char* condition);
    void FailLink();
    void Unload();
    bool RecordWritten() const;  // a write run has moved every byte of its record

    configurator::Program program_;
    configurator::DioControlSets* controls_;
    int TransferStep = 1;
    int TransferProgress = 0;
    std::int16_t UsbDeviceIndex = 0;
    byteTransfer::Run run_;
    bool TransferAbort() const { return run_.TransferAbort; }
    bool linkOpened_ = false;
    bool busy_ = false;
    bool unloading_ = false;
};
