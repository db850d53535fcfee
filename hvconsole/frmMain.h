// The main window of the ZRN-HV console: its load and unload, the status polling and About.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "common/link/ConsoleLink.h"

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/controls/MotionButtons.h"
#include "common/jobs/compileDecompile.h"
#include "common/link/ReentryScope.h"
#include "common/windows/PollRound.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"

class ProgramEditForm;
class QGroupBox;
class QHBoxLayout;

class frmMain : public QDialog {
    Q_OBJECT
    modVeltrunic::MainLink& main_;  // the console's link, handed on by the start window
    commLink::ConsoleLink link_;    // its handle, which this window's children are given
    commLink::LinkState& state;     // its state
  public:
    explicit frmMain(modVeltrunic::MainLink& link, QWidget* parent = nullptr);
    ~frmMain() override;

    // Loads a main window owned by `owner`, shows it modally and unloads it when it has closed.
    static void ShowModalFrom(QWidget* owner, modVeltrunic::MainLink& link);

    // The link this window and its children are given.
    const commLink::ConsoleLink& Link() const { return link_; }

    // Window fields.
    bool PeerRefused = false;   // the load found another device than a ZRN-HV: the window is not shown
    bool PausePolling = false;  // a child window or a job has the link: ticks do nothing
    // The group of further queries the next tick asks, 1 to 4.
    int AuxPhase() const { return poll_->Group(); }
    void SetAuxPhase(int phase) { poll_->StartGroup(phase); }
    bool DemoOn = false;
    int DemoStep = 1;  // the next demo move, 1 to 4

    platform::SerialControl MSComm1;
    QTimer* Timer1;

    // Device identity.
    QLabel* ID;
    QLabel* Version;
    QLabel* SN;

    // Motion status.
    QLineEdit* Pos;
    QLineEdit* Enc;
    QLineEdit* delta;
    QLineEdit* Speed;
    QLineEdit* Stat;
    QLineEdit* MM;
    QLineEdit* PosicheckStatus;
    QPushButton* ResetPos;  // "R" beside the position
    QPushButton* Re;        // "R" beside the encoder
    QPushButton* clear;     // "C" beside the closed-loop status
    Lamp* Home;
    Lamp* NegLim;
    Lamp* PosLim;
    Lamp* LatchIn;
    Lamp* ZIndex;
    Lamp* Scv;

    // Move profile and motion buttons.
    QLineEdit* SetSpeed;
    QLineEdit* LSpeed;
    QLineEdit* Accel;
    QLineEdit* Decel;
    QLineEdit* SetPosition;
    QPushButton* Command13;  // "JOG+"
    QPushButton* Command6;   // "JOG-"
    QPushButton* Command14;  // "HOME+"
    QPushButton* Command19;  // "HOME-"
    QPushButton* Command15;  // "STOP"
    QPushButton* Command16;  // "ISTOP"
    QPushButton* Command17;  // "ZH+"
    QPushButton* Command18;  // "ZH-"
    QPushButton* Command20;  // "Z+"
    QPushButton* Command21;  // "Z-"
    QPushButton* Command42;  // "L+"
    QPushButton* Command41;  // "L-"
    QPushButton* HLP;        // "HL+"
    QPushButton* HLM;        // "HL-"
    QPushButton* Command5;   // "ABS" move
    QPushButton* Command3;   // "DATUM"
    QPushButton* Command2;   // "ABS" mode
    QPushButton* Command1;   // "INC" mode
    QPushButton* Command39;  // "Set Pos"
    QPushButton* Command40;  // "Set Enc"
    QPushButton* Command30;  // "TX"
    QPushButton* Command11;  // "SCV"
    QPushButton* Command12;  // "TRA"
    QPushButton* Command4;   // "Demo On"
    QPushButton* Command7;   // "Demo Off"

    // On-the-fly speed.
    QLineEdit* otfacc;
    QLineEdit* SSPDX;
    QPushButton* Command10;  // "Set Accel + Speed"
    QComboBox* SspdModeBox;
    QPushButton* Command9;  // "Set SSPD Mode"

    // Digital and analog I/O.
    Lamp* StartDI;
    Lamp* AbortDI;
    Lamp* In1;
    Lamp* In2;
    Lamp* In3;
    Lamp* In4;
    Lamp* InPosDO;
    Lamp* AlarmDO;
    ClickArea* d1;  // over InPosDO
    ClickArea* d2;  // over AlarmDO
    QCheckBox* DIOENABLE;
    Lamp* Alarm;
    QLineEdit* AI1;
    QLineEdit* AI2;
    QCheckBox* EnableStat;

    // Latch and sync output.
    QCheckBox* EnableLatch;
    QLineEdit* LatchStat;
    QLineEdit* LatchPos;
    QLineEdit* LatchEnc;
    QComboBox* XSel;
    QLineEdit* SyncPos;
    QComboBox* SynTimeX;
    QCheckBox* SyncEnableX;
    QLineEdit* SyncStat;

    // Command line and child windows.
    QLineEdit* SendText;
    QPushButton* Send;
    QLineEdit* ReplyText;
    QPushButton* Command22;       // "Variables"
    QPushButton* ManualTerminal;  // "Terminal"
    QPushButton* SetupButton;     // "Setup"
    QPushButton* Help;            // "About"
    QPushButton* Command8;        // "Close"

    // Program text, jobs and program threads.
    QPlainTextEdit* OrgProgram;
    QPushButton* NewProg;
    QPushButton* OpenProg;
    QPushButton* SaveProg;
    QPushButton* CompileAll;
    QPushButton* DownloadSAP;
    QPushButton* UploadSAP;
    QPushButton* Command24;  // "Clear Code Space"
    QPushButton* ViewCompiled;
    QPushButton* Command25;  // ">" program editor
    QPushButton* Command23;  // "X-Thread"
    QPushButton* RunProg;
    QPushButton* StopProg;
    QPushButton* PauseProg;
    QPushButton* ContProg;
    QLineEdit* ProgStatus;
    QLineEdit* ProgIndex;
    QLabel* CompiledTotal;  // "Total Lines: " after a compile

    // Program text buttons, the jobs, the compiled view and the program editor.
    ProgramEditForm* Editor = nullptr;  // the program editor while it is shown
    bool EditorOpen = false;            // the jobs take the editor's text while it is shown
    compileDecompile::JobSetup Jobs();  // the jobs' lines, text boxes and link hand-over now
    // A compile of the main window's or the editor's text; the line count shown is this compile's.
    void CompileProgram();
    void NewProg_Click();
    void OpenProg_Click();
    void SaveProg_Click();
    void CompileAll_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void Command24_Click();
    void ViewCompiled_Click();
    void Command25_Click();

    void Form_Load();
    void Form_Unload();  // closes the link; runs once, however the window closed
    void Timer1_Timer();
    void PollStatus();
    void ShowAboutInfo();

    // Motion commands. ApplySpeedSettings writes the move profile of the four profile boxes (an empty
    // box becomes "0"); false when a box holds no 32-bit number (a message names it, nothing is sent)
    // or an exchange failed: then nothing more goes out. SendMotionCommand writes the profile, then
    // the command.
    bool ApplySpeedSettings();
    void SendMotionCommand(const std::string& command);
    void Command13_Click();  // JOG+
    void Command6_Click();   // JOG-
    void Command14_Click();  // HOME+
    void Command19_Click();  // HOME-
    void Command15_Click();  // STOP
    void Command16_Click();  // ISTOP
    void Command17_Click();  // ZH+
    void Command18_Click();  // ZH-
    void Command20_Click();  // Z+
    void Command21_Click();  // Z-
    void Command42_Click();  // L+
    void Command41_Click();  // L-
    void HLP_Click();
    void HLM_Click();
    void Command5_Click();   // ABS move to SetPosition
    void Command3_Click();   // DATUM
    void Command2_Click();   // ABS mode
    void Command1_Click();   // INC mode
    void Command39_Click();  // Set Pos
    void Command40_Click();  // Set Enc
    void ResetPos_Click();
    void Re_Click();
    void Command30_Click();  // TX
    void Command10_Click();  // Set Accel + Speed
    void Command9_Click();   // Set SSPD Mode
    void Command11_Click();  // SCV
    void Command12_Click();  // TRA
    void Command4_Click();   // Demo On
    void Command7_Click();   // Demo Off
    void Help_Click();

    // Outputs, move-table mode, driver enable, latch, sync output and clear. The check boxes act on
    // every change of their value, also one the program makes.
    void d1_Click();
    void d2_Click();
    void DIOENABLE_Click();
    void EnableStat_Click();
    void EnableLatch_Click();
    void SyncEnableX_Click();
    void clear_Click();
    bool OutputLampsRead = false;  // the last "DO" poll gave a number: InPosDO and AlarmDO show the outputs

    // Command line, Close, child windows and program threads.
    void Send_Click();  // also Enter in SendText
    void Command8_Click();
    void Command22_Click();
    void ManualTerminal_Click();
    void SetupButton_Click();
    void Command23_Click();
    void RunProg_Click();
    void StopProg_Click();
    void PauseProg_Click();
    void ContProg_Click();
    // The launch steps around a modal child window that talks to the device; `load` creates it.
    void ShowChildWindow(const std::function<std::unique_ptr<QDialog>()>& load);

    // One exchange whose result a handler tests: a failed exchange marks the link unusable, shows
    // "Communication Error!" and gives false.
    bool CheckedExchange(const std::string& command, std::string& reply);
    int SendReceive(const std::string& command, std::string& reply) {
        return link_.SendReceive(command, reply);
    }
    // A message box of this window; ticks arriving while it is open do nothing.
    void Message(const std::string& text);

    // Held by a handler for its exchanges and messages: ticks arriving meanwhile return at once.
    bool Busy() const { return busy_; }

    void done(int result) override;
    // Close and the title bar: a program text with edits not yet saved goes only after a question.
    void reject() override;

  protected:
  private:
    void BuildLayout();
    // One builder per frame: its controls, then their places.
    QHBoxLayout* BuildWindowButtons();
    QGroupBox* BuildDeviceFrame();
    QGroupBox* BuildStatusFrame();
    void MakeMotionButtons();
    QGroupBox* BuildMotionFrame();
    QGroupBox* BuildOnTheFlyFrame();
    QGroupBox* BuildCommandLineFrame();
    QGroupBox* BuildDioFrame();
    QGroupBox* BuildControlFrame();
    QGroupBox* BuildLatchFrame();
    QGroupBox* BuildSyncFrame();
    QGroupBox* BuildProgramFrame();
    void ConnectMotionControls();
    void ConnectOutputControls();
    motionButtons::ConsoleLink MotionLink();
    // One exchange whose failure marks the link unusable and shows "Communication Error!"; the reply
    // is not looked at.
    void SendCommand(const std::string& command);
    // The whole number a box holds (an empty box 0 when `emptyIsZero`); a text that is not one shows a
    // message naming `label` and the problem, and gives nothing.
    // A profile setting the load read into its box; one whose read gave no number stays unread.
    void ShowSetting(QLineEdit* box, const std::string& reply);
    bool Unread(const QLineEdit* box) const;
    std::vector<QLineEdit*> UnreadBoxes;
    std::optional<std::int32_t> BoxNumber(const std::string& text, const char* label,
                                          bool emptyIsZero = false);
    // A box text that goes into a command: a whole number of 32 bits, else a message naming the field.
    std::optional<std::int32_t> FieldNumber(const QLineEdit* box, const char* field);
    void SetScurve(const char* command);
    void ToggleOutput(Lamp* lamp, const char* output);
    void ConnectProgramButtons();
    void ConnectCommandsAndChildWindows();
    void SendProgramCommand(const std::string& command);
    void LoadLink();
    void FillLists();
    void RefusePeer(const std::string& query, const std::string& reply);
    bool ReadSettings();
    std::vector<pollRound::Query> PollTable();
    void ShowMotorStatus(std::int32_t word);
    pollRound::QueryOutcome StepDemo();
    void ApplyFirmwareGates();

    // A click that needs the device: true on a usable link; on a lost one nothing goes out, and the loss
    // is said (naming the link) unless it has been.
    bool LinkUsable();
    void ShowLinkLost();

    bool busy_ = false;
    bool unloaded_ = false;
    bool lostShown_ = false;    // the poll's boxes show the lost link (ShowLinkLost)
    bool nameChecked_ = false;  // the load asked the device for its name (LoadLink)
    std::unique_ptr<pollRound::PollRound> poll_;  // made once the controls it fills are there
};
