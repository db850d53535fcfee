// The main window of the ZRN-GB console and its start window: the device choice, the identity and
// firmware checks, the status polling, the manual commands, the terminal frame and the program tools.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/controls/PanelCommands.h"
#include "common/windows/ProgramTools.h"
#include "common/link/ConsoleLink.h"
#include "common/windows/PollRound.h"
#include "gbconsole/modVeltrunic.h"

class MainControlForm : public QWidget {
    Q_OBJECT
  public:
    explicit MainControlForm(QWidget* parent = nullptr);
    ~MainControlForm() override;

    // The links this window hands its windows: the variables and thread windows exchange directly;
    // the editor and the setup window through their link flag, a failure shown before the handle
    // closes.
    commLink::ConsoleLink Link() { return usb_.Direct(); }
    commLink::ConsoleLink ChildLink() { return usb_.Checked(true); }

    // The start-up: device choice, identity, speeds, firmware gates, then the status timer.
    void Form_Load();

    // Window state.
    bool PausePolling = false;
    // The status group of the next polling tick, 1 to 4.
    int AuxPhase() const;
    void SetAuxPhase(int phase);
    int FirmwareVersion = 0;
    bool linkOpen() const { return LinkOpen; }

    QTimer* Timer1;

    // Product information.
    QLabel* ID;
    QLabel* Version;
    QPushButton* UploadPar;
    QPushButton* Command3;  // "About"
    QPushButton* Close;

    // Speeds and motion.
    QLineEdit* SetSpeed;
    QLineEdit* LSpeed;
    QLineEdit* Accel;
    QLineEdit* SetPosition;
    QPushButton* ABS;
    QPushButton* Datum;
    QPushButton* HLM;
    QPushButton* HLP;
    QPushButton* LM;
    QPushButton* LP;
    QPushButton* JOGP;
    QPushButton* JOGN;
    QPushButton* HOMEP;
    QPushButton* HOMEN;
    QPushButton* RSTOP;
    QPushButton* ISTOP;
    QPushButton* ResetPos;  // "SET POS"
    QPushButton* resPos;    // "R"
    QPushButton* ABSMode;
    QPushButton* INCMode;
    QPushButton* clear;  // "C"

    // Status.
    QLineEdit* Pos;
    QLineEdit* Stat;
    QLineEdit* curSpeed;
    QLineEdit* curCurrent;
    QLineEdit* MoveMode;
    Lamp* NegLim;
    Lamp* Home;
    Lamp* PosLim;
    Lamp* In1;
    Lamp* In2;
    Lamp* DO1;
    Lamp* DO2;
    ClickArea* DOSet1;
    ClickArea* DOSet2;
    QCheckBox* Enable;

    // Program control.
    QLineEdit* ProgIndex;
    QLineEdit* ProgStatus;
    QPushButton* RunProg;
    QPushButton* PauseProg;
    QPushButton* ContProg;
    QPushButton* StopProg;

    // Terminal frame.
    QLineEdit* Text2;       // "Command:"
    QLineEdit* Text1;       // "Reply:"
    QLineEdit* Sent;        // "ASCII Sent:"
    QPushButton* Command1;  // "Send"

    // Setup and child windows.
    QPushButton* DownloadPar;
    QPushButton* Command11;  // "Setup"
    QPushButton* Command2;   // "Variables"
    QPushButton* XThread;

    // Program tools.
    QPushButton* Command7;  // "Clear Code Space"
    QPushButton* DownloadSAP;
    QPushButton* UploadSAP;
    QPushButton* Command8;  // ">"
    QPushButton* CompileAll;
    QPushButton* ViewCompiled;
    QPushButton* NewProg;
    QPushButton* OpenProg;
    QPushButton* SaveProg;
    QPlainTextEdit* OrgProgram;
    QLabel* CompiledTotal;

    // The window's exchange (by the link module's contract: empty after a failure or while the link
    // is unusable).
    std::string SendReceive(const std::string& command);

    // Handlers.
    void UploadPar_Click();
    void Command3_Click();
    void Close_Click();
    void Timer1_Timer();
    bool TakeLinkBack(std::optional<usbDevices::ProbeWaits>& probeWaits);
    void Enable_Click();

    void SendMotionCommand(const std::string& command);
    void ABS_Click();
    void Datum_Click();
    void ResetPos_Click();
    void Command1_Click();
    void DOSet1_Click();
    void DOSet2_Click();
    void DownloadPar_Click();
    void Command11_Click();
    void Command2_Click();
    void XThread_Click();

    void Command7_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void Command8_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    QGroupBox* BuildProductFrame();
    QGroupBox* BuildStatusFrame();
    QHBoxLayout* BuildIoFrames();
    QGroupBox* BuildProgramControlFrame();
    QGroupBox* BuildMotionFrame();
    QGroupBox* BuildTerminalFrame();
    QGroupBox* BuildProgramFrame();
    QHBoxLayout* BuildWindowButtons();
    void ConnectWindowControls();
    void ConnectMotionControls();
    void ConnectProgramButtons();

    void StartUp(bool again);
    bool ChooseDevice(bool again);
    void ConnectAgain();
    void StartupFailed(bool closeHandle);
    void ClearComErr();
    bool ApplyFirmwareFeatures();
    void ShowComErr();
    std::vector<pollRound::Query> PollTable();
    void SetEnable(bool checked);
    panelCommands::PanelLink Panel();
    panelCommands::SpeedSettings Profile() const;
    std::optional<std::string> PositionText() const;
    void ShowSpeed(int n, QLineEdit* box, const std::string& reply);
    void SendCommand(const std::string& command);
    programTools::Host ToolHost();
    enum class LoaderTool { Clear, Download, Upload };
    void RunLoaderTool(LoaderTool tool);

    modVeltrunic::UsbLink usb_;  // the link of this run, owned here
    commLink::LinkState& state = usb_.state;
    commLink::ConsoleLink link_ = usb_.Checked(false);  // this window's: the handle closes, then the message

    std::unique_ptr<pollRound::PollRound> poll_;  // made by the start-up, which knows the firmware
    bool LinkOpen = false;
    bool busy_ = false;       // a handler or tick is under way with a message box possibly up
    bool failShown_ = false;  // "Communication Error!" came during the load
    bool closing_ = false;
    bool started_ = false;  // the start-up got through: the timer polls
    bool comErrShown_ = false;
    std::array<bool, 3> speedUnread_{};  // HSPD, LSPD, ACC: the start-up read found no number
};
