// The main window of the ZRN-TC-S console: the device's status, motion and program panels on the
// window's own serial port.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/controls/MotionButtons.h"
#include "common/controls/PanelCommands.h"
#include "common/link/ConsoleLink.h"
#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "common/windows/PollRound.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ProgramJobs.h"

class MainControlForm : public QDialog {
    Q_OBJECT
  public:
    explicit MainControlForm(QWidget* parent = nullptr);
    ~MainControlForm() override;
    static constexpr const char* kTitle = "ZRN-TC-S";  // the title of the window's questions

    // Link fields, set by the start window before the window is shown.
    std::string ComAddress = "01";
    std::string Baudrate = "9600";
    std::int16_t ComPortNumber = 1;
    bool PausePolling = false;
    bool ComPortStatus = false;  // this window's serial port is open

    // Status panel.
    QLineEdit *Pos, *EncPos, *Current, *Stat, *MoveMode;
    Lamp *NegLim, *Home, *PosLim;
    QPushButton *ResetPos, *ResetEncoder, *clear;
    QLineEdit *Enc, *Speed, *CurCurrent, *PosicheckStatus, *delta;
    // Control panel.
    QLineEdit *SetSpeed, *Accel, *SetPosition;
    QCheckBox* EnableStat;
    QPushButton *EnableOn, *EnableOff;
    QCheckBox* Scurve;
    QPushButton *OnScurve, *OffScurve;
    QPushButton *ABS, *Datum, *RSTOP, *ISTOP, *JOGN, *JOGP, *HOMEN, *HOMEP, *LHOMEMINUS, *LHOMEPLUS,
        *HLHOMEMINUS, *HLHOMEPLUS, *ZHOMEMINUS, *ZHOMEPLUS, *Command3, *Command4, *ABSMode, *INCMode,
        *Command6, *Command7, *ResetEnc, *SSPD;
    // Program control.
    QLineEdit *ProgStatus, *ProgIndex;
    QPushButton *RunProg, *StopProg, *PauseProg, *ContProg, *RunOnBootOn, *RunOnBootOff, *XThread;
    // Program text.
    QPlainTextEdit* OrgProgram;
    QListWidget *CompileList, *CompileList2;
    QLabel* CompiledLines;
    QPushButton *NewProg, *OpenProg, *SaveProg, *CompileAll, *DownloadSAP, *UploadSAP, *ViewCompiled,
        *clearSpace, *OpenText;
    // DIO, DO, latch, sync.
    Lamp *In1, *In2, *In3, *In4, *In5, *In6, *DO1, *DO2, *DO3;
    ClickArea *DOSet1, *DOSet2, *DOSet3;
    Lamp* InPosDO;
    ClickArea* d1;
    QLineEdit *LatchStat, *LatchPos, *LatchEnc;
    Lamp* LatchIn;
    QCheckBox* EnableLatch;
    QLineEdit *SyncStat, *SyncPos;
    QRadioButton *SyncEqual, *SyncLessThan, *SyncGreaterThan;
    QCheckBox* SyncEnable;
    // Communication and product information.
    QLineEdit* ComStatusDisplay;
    QComboBox* SelectedDeviceID;
    QLabel *BaudText, *ID, *Version;
    // Terminal box.
    QComboBox* DeviceIDComboTerminal;
    QLineEdit *SendTerminalText, *Sent, *ReceiveTerminalText;
    QPushButton* Command1;
    // Loose buttons.
    QPushButton *About, *Help, *Setup, *Variable, *ManualTerminal, *Command5, *Command2;
    QTimer* Timer1;
    platform::SerialControl MSComm1;

    // The exchange: the reply, or "0" after a time-out or a port failure.
    std::string SendReceive(const std::string& command);
    // The same, telling whether the device answered; a failed exchange has shown its state already.
    bool Exchange(const std::string& command, std::string& reply);
    // The same for a query of the poll (`pollQuery`): a time-out shows nothing and leaves the link
    // usable; the poll decides when the link is lost.
    bool Exchange(const std::string& command, std::string& reply, bool pollQuery);
    std::int32_t CountCompiledLines();

    bool LinkOpen() const { return link_.Open(); }
    // The link state the child windows are handed: the lost-link message they share, and the firmware
    // version (0 until the device's identity was read) that this window and the setup window gate on.
    commLink::LinkState& Link() { return link_; }
    bool DemoOn() const { return DemoOn_; }
    const std::string& PanelPreviousCommand() const { return PanelPreviousCommand_; }

    void Form_Load();
    void Form_Unload();  // closes the port; runs once, however the window closes
    void Timer1_Timer();
    void Help_Click();
    void About_Click();
    void SelectedDeviceID_Click();

    // The main panel (the program tools and child windows in their own files).
    void SendMotionCommand(const std::string& command);
    void JOGP_Click();
    void JOGN_Click();
    void HOMEP_Click();
    void HOMEN_Click();
    void LHOMEPLUS_Click();
    void LHOMEMINUS_Click();
    void HLHOMEPLUS_Click();
    void HLHOMEMINUS_Click();
    void ZHOMEPLUS_Click();
    void ZHOMEMINUS_Click();
    void Command4_Click();  // Z+
    void Command3_Click();  // Z-
    void RSTOP_Click();
    void ISTOP_Click();
    void ABS_Click();  // move to SetPosition
    void ResetEnc_Click();
    void ResetEncoder_Click();
    void ResetPos_Click();
    void Datum_Click();
    void ABSMode_Click();
    void INCMode_Click();
    void clear_Click();
    void Command6_Click();  // SE
    void Command7_Click();  // SP
    void SSPD_Click();
    void OnScurve_Click();
    void OffScurve_Click();
    void Scurve_Click();
    void EnableOn_Click();
    void EnableOff_Click();
    void EnableStat_Click();
    void DOSet_Click(int output);
    void d1_Click();
    void EnableLatch_Click();
    void SyncEnable_Click();
    void RunProg_Click();
    void PauseProg_Click();
    void ContProg_Click();
    void StopProg_Click();
    void RunOnBootOn_Click();
    void RunOnBootOff_Click();
    void Command5_Click();  // Demo
    void Command2_Click();  // Close
    void SendTerminalText_KeyDown(int key);

    // Program tools.
    void NewProg_Click();
    void OpenProg_Click();
    void SaveProg_Click();
    void CompileAll_Click();
    void DownloadSAP_Click();
    void clearSpace_Click();
    void UploadSAP_Click();
    void ViewCompiled_Click();

    // Child windows.
    void Setup_Click();
    void Variable_Click();
    void XThread_Click();
    void ManualTerminal_Click();
    void OpenText_Click();

  protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The layout, one builder per frame (MainControlForm.cpp).
    void BuildLayout();
    QGroupBox* BuildStatusFrame();
    QGroupBox* BuildControlFrame();
    QGridLayout* BuildSpeedRows(QGroupBox* control);
    QGridLayout* BuildMotionButtons(QGroupBox* control);
    QGroupBox* BuildProgramControlFrame();
    QVBoxLayout* BuildIoColumn();
    QGroupBox* BuildDioFrame();
    QGroupBox* BuildDoFrame();
    QGroupBox* BuildLatchFrame();
    QGroupBox* BuildSyncFrame();
    QVBoxLayout* BuildInfoColumn();
    QGroupBox* BuildCommunicationFrame();
    QGroupBox* BuildProductFrame();
    QGroupBox* BuildTerminalFrame();
    QGridLayout* BuildWindowButtons();
    QGridLayout* BuildProgramText();
    // The handlers, each concern in its file.
    void Connect();
    void ConnectPanel();
    void ConnectProgramTools();
    void ConnectChildWindows();
    void OnClick(QPushButton* button, void (MainControlForm::*handler)());
    // The load's steps.
    void FillAddressLists();
    bool OpenLink();
    void IdentifyAtLoad();
    void ApplyFirmwareGates();
    void SetStatus(const char* text, int red, int green, int blue);
    void ShowTickResult(bool answered);  // the lamp after a poll tick
    void ShowLinkLost();  // "???", "=" selected, sync position 0
    void TimedOut();      // a silent device
    // The port failed at run time: closed, the link unusable, one message per lost link.
    void PortFailed(const std::string& description);
    void ShowPortLost();    // "Invalid Port" and the lost link's texts
    void LookForDevice();   // the lost-link tick: "DN", and the identity when it answers
    // The status poll (pollRound::PollRound): its table for the firmware, made when the firmware changes.
    void PollFor(int firmware);
    std::vector<pollRound::Query> PollTable(bool gated);
    void DemoMove();
    void PortUnavailable();
    void IdentityFailed(const std::string& message);
    // "VER" and "ID" into their labels; false after a failed exchange or a reply not of this model's.
    bool ReadIdentity();
    bool ReadModelName(std::string& name);  // "DN": false unless it names a device of this model
    void TakeFirmware();
    void ShowAddress(const std::string& address);
    void Message(const std::string& text);  // a message box during which ticks return at once
    // A box text for a numeric command: its number, or a message naming the field and nothing.
    std::optional<std::int32_t> FieldNumber(const QLineEdit* box, const std::string& field);
    // What the shared panel handlers get for one click: this window's exchange, and a link flag that
    // reads clear once an exchange of this click has failed (the exchange itself always writes).
    panelCommands::PanelLink Panel();
    motionButtons::ConsoleLink Motion();
    panelCommands::SpeedSettings Profile();
    void LoaderJob(bool clear);
    // The checks before a loader job, each refusal shown with the line that nothing was done.
    bool JobAllowed(tcsJobs::Operation operation);
    // Hands the serial port to a modal child window made by `load` and takes it back.
    void ShowChildWindow(const std::function<std::unique_ptr<QDialog>()>& load);
    void CloseForJob();
    bool ReopenAfterJob(std::string& failure);

    // The link: open (the device answers), the port and its failure, the device's firmware version,
    // the one lost-link message shared with the child windows.
    commLink::LinkState link_;
    // The frame rules of the window's exchange, made once: the usual waits (200 ms more after "SR") and
    // the line's flag.
    static linkFrame::SerialRules ExchangeRules(commLink::LinkState& link);
    const linkFrame::SerialRules exchangeRules_ = ExchangeRules(link_);
    bool DemoOn_ = false;
    std::int16_t DemoStep = 0;
    std::string PanelPreviousCommand_;
    bool clickFailed_ = false;
    panelCommands::TerminalBox terminal_;
    bool busy_ = false;  // an exchange or its message is under way: a tick returns at once
    std::optional<commLink::ConsoleLink> pollLink_;  // the poll's handle: Exchange as a poll query
    std::unique_ptr<pollRound::PollRound> poll_;
    bool pollGated_ = false;  // the table holds the queries from firmware 317 on
    bool unloaded_ = false;
};
