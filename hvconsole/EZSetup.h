// The basic setup window: the motor in the user's terms (steps per revolution, torques, direction,
// closed loop, move-table mode) and the move table, read on load and written back in one go.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <array>
#include <optional>
#include <string>
#include <vector>
#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"

#include "hvconsole/MicrostepDriver.h"
#include "hvconsole/MoveRows.h"

class QComboBox;
class QPushButton;

class EZSetup : public QDialog, public MoveRows {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    explicit EZSetup(commLink::ConsoleLink link, QWidget* parent = nullptr);

    QComboBox* MicrostepSelect;
    std::array<QComboBox*, 2> RunCurrentSelect{};  // running and holding torque
    QComboBox *direction, *PCKenable, *DIOENABLE;
    QPushButton *Command4, *Command5, *Command6, *Command7, *Command8, *Command9;  // help
    QPushButton *Command3, *Command2, *OpenParameters, *SaveParameters, *Command1;

    // The user cancelled the driver read of the load: the window is not to be shown.
    bool canceledAtLoad = false;

    void Command3_Click();  // read
    void Command2_Click();  // write
    void Command1_Click();  // close
    void OpenParameters_Click();
    void SaveParameters_Click();

    // However the window is closed, the Close steps run (after a cancelled transfer only the
    // port is released).
    void done(int result) override;

  private:
    QGroupBox* BuildDriverFrame();
    QGroupBox* BuildDirectionFrame();
    QGroupBox* BuildClosedLoopFrame();
    QGroupBox* BuildDioFrame();
    QGroupBox* BuildReadWriteFrame();
    void ConnectButtons();
    void Form_Load();
    bool read(bool quiet);
    // Shows the progress window for one transfer; false when the user cancelled, after putting
    // back what the read switched off and releasing the port.
    bool waitForDriver();
    void closeCancelled();
    std::vector<setupRun::Step> writeSteps();
    std::int32_t directionPolarity(std::int32_t word) const;
    std::array<QComboBox*, 6> headerLists() const;  // in the file's header order

    // Every setting the write and the file take: the six lists and the move rows.
    std::vector<const QWidget*> allSettings() const;
    // One of the two "POL" reads of the write: false (said) when the reply is no whole number.
    bool readPolarity(std::int32_t& word);

    std::optional<microstepDriver::Remembered> switchedOff_;  // as the last read found the device
    bool cancelled_ = false;
    setting::Controls settings_;
    setting::Runner runner_;
};
