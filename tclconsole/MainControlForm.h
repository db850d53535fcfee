// The main window of the ZRN-TC-L console: its start-up and identity check, the 1 ms status poll, the
// motion, output, latch, sync and program controls, the device switch, About and the terminal box.
// MainControlForm.cpp holds the window (load, identity, poll), MainControlFormLayout.cpp its frames,
// MainControlFormPanel.cpp the panel's controls, MainControlFormProgram.cpp the program text and its
// jobs, MainControlFormChildren.cpp the child windows.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/controls/MotionButtons.h"
#include "common/controls/PanelCommands.h"
#include "common/jobs/compileDecompile.h"
#include "common/link/ConsoleLink.h"
#include "common/windows/PollRound.h"
#include "platform/SerialControl.h"
#include "tclconsole/modTcl.h"

class ProgramEditForm;
class QGroupBox;
class QHBoxLayout;

class MainControlForm : public QDialog {
    Q_OBJECT
  public:
    // `start` holds the start window's choice: port, baud rate, device address, the program's version.
    explicit MainControlForm(const commLink::LinkState& start, QWidget* parent = nullptr);

    // Creates the window owned by `owner`, runs its load and shows it modally.
    static void ShowModalFrom(QWidget* owner, const commLink::LinkState& start);

    // The link state this window owns and hands its child windows.
    commLink::LinkState& State() { return state; }

    bool PausePolling = false;
    bool AutoResponseOn = false;
    bool EditorOpen = false;          // the program editor window is shown
    bool Loading = false;             // the load is under way
    std::string FirmwareVersionText;  // the "VER" reply without its first character
    int AuxPhase = 1;                 // the status group of the next tick, 1 to 8

    platform::SerialControl MSComm1;
    QTimer* Timer1;

    // Communication and product info.
    QComboBox* SelectedDeviceID;
    QLineEdit* ComStatusDisplay;
    QLabel* ID;
    QLabel* Version;

    // Status.
    QLineEdit *Pos, *Enc, *delta, *Speed, *Stat, *PosicheckStatus, *MoveMode, *CurCurrent;
    Lamp *PosLim, *Home, *NegLim, *ZIndex, *Scv;
    QPushButton *ResetPos, *ResetEnc, *clear;

    // Control.
    QLineEdit *SetPosition, *SetSpeed, *LSpeed, *Accel, *Decel;
    QPushButton *JOGP, *JOGN, *HOMEP, *HOMEN, *ZHOMEPLUS, *ZHOMEMINUS, *Command4, *Command3;
    QPushButton *LHOMEP, *LHOMEN, *HLP, *HLM, *RSTOP, *ISTOP, *abs, *ABSMode, *INCMode, *Datum;
    QPushButton *Command5, *Command6, *Command10, *Command11, *Command12;
    QCheckBox* EnableStat;

    // On-the-fly speed.
    QLineEdit *SSPDX, *SSPDAcc;
    QComboBox* SspdModeBox;
    QPushButton *Command8, *Command9;

    // Latch, sync output, DIO.
    QCheckBox* EnableLatch;
    QLineEdit *LatchStat, *LatchPos, *LatchEnc;
    Lamp* LatchIn;
    QCheckBox* SyncEnable;
    QComboBox* XSel;
    QLineEdit *SyncPos, *SyncStat;
    std::array<Lamp*, 6> In;
    Lamp *DO1, *DO2, *DO3;
    ClickArea *DOSet1, *DOSet2, *DOSet3;
    QCheckBox* DIOenable;

    // Program control and tools.
    QLineEdit *ProgStatus, *ProgIndex;
    QPushButton *RunProg, *PauseProg, *ContProg, *StopProg, *RunOnBootOn, *RunOnBootOff, *Command23;
    QPlainTextEdit* OrgProgram;
    QPushButton *NewProg, *OpenProg, *SaveProg, *CompileAll, *DownloadSAP, *UploadSAP, *clearSpace,
        *ViewCompiled, *OpenText;
    QLabel* CompiledTotal;
    QPushButton *SetupButton, *ManualTerminal, *Command7, *Help, *Command2;

    // Terminal box.
    QLineEdit* SendTerminalText;
    QComboBox* DeviceIDComboTerminal;
    QLineEdit* ReceiveTerminalText;
    panelCommands::TerminalBox Terminal;

    // Program tools and child windows.
    ProgramEditForm* Editor = nullptr;  // the program editor while it is shown
    compileDecompile::JobSetup Jobs();  // the jobs' lines, text boxes and port hand-over now
    commLink::ConsoleLink ChildLink();  // the link a child window is handed
    void SetupButton_Click();
    template <class Window>
    void ShowChildWindow();
    void OpenText_Click();
    void CompileAll_Click();  // also the editor's Compile
    void ViewCompiled_Click();

    void Form_Load();
    void Timer1_Timer();
    std::string SendReceive(const std::string& command);
    void SendMotionCommand(const std::string& command);
    void ShowAboutInfo();
    void SelectedDeviceID_Click();
    // Close and the title bar: a program text with edits not yet saved goes only after a question.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The controls and layout, one builder per frame (MainControlFormLayout.cpp).
    void BuildLayout();
    QGroupBox* BuildCommunicationFrame();
    QGroupBox* BuildProductInfoFrame();
    QGroupBox* BuildStatusFrame();
    QGroupBox* BuildControlFrame();
    QGroupBox* BuildOnTheFlyFrame();
    QGroupBox* BuildLatchFrame();
    QGroupBox* BuildSyncFrame();
    QGroupBox* BuildDioFrame();
    QGroupBox* BuildProgramControlFrame();
    QGroupBox* BuildTextProgramFrame();
    QHBoxLayout* BuildWindowButtons();
    QGroupBox* BuildTerminalFrame();
    Lamp* NewLamp(const char* name, QColor lit);
    struct ButtonSpec {
        QPushButton** member;
        const char* name;
        const char* caption;
    };
    void MakeButtons(std::initializer_list<ButtonSpec> buttons);

    // The wiring, one routine per group of controls.
    void ConnectControls();
    void ConnectMotionButtons();
    void ConnectMoveCommands();
    void ConnectSpeedCommands();
    void ConnectOutputs();
    void ConnectProgramControl();
    void ConnectTerminalBox();
    void ConnectProgramText();
    void ConnectWindowButtons();

    // The panel's handlers (MainControlFormPanel.cpp).
    void Command10_Click();  // "TX"
    void clear_Click();
    void Command8_Click();  // "Set SSPD Mode"
    void Command9_Click();  // "Set Accel + Speed"
    void SyncEnable_Click(bool checked);
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void clearSpace_Click();
    void Command23_Click();  // "X-Thread"

    // The window (MainControlForm.cpp).
    void ShowFailure();         // the failed exchange's display
    void ShowTickResult(bool answered);  // the lamp after a poll tick
    void ShowIdentityFailed();  // "???", "0"
    void SetLinked(bool linked, const char* text);
    void FillLists();
    void ReadLinkedDevice();
    void ReadSyncSettings();
    bool ReadFirmware();
    void Reidentify();
    void PaceTimer();
    static constexpr int kIdleTickMs = 100;
    // The status poll (pollRound::PollRound): its table, its exchange, the motor status word's display.
    std::vector<pollRound::Query> PollTable();
    bool PollExchange(const std::string& query, std::string& reply);
    void RestartPoll();  // the next tick asks group 1
    void ShowMotorStatus(std::int32_t word);
    void StartupFailed();
    panelCommands::PanelLink Link();
    panelCommands::SpeedSettings Profile();
    std::optional<std::string> BoxNumber(QLineEdit* box, const char* field);
    motionButtons::ConsoleLink MotionLink();

    void LoseChildPort(const std::string& message);

    modTcl::MainLink link_;
    commLink::LinkState& state = link_.state;
    std::optional<commLink::ConsoleLink> pollLink_;  // the poll's handle on the link: PollExchange
    std::unique_ptr<pollRound::PollRound> poll_;
    bool loadingList_ = false;  // the list is filled or set by the load
};
