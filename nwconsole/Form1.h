// The main window of the ZRN-NW console: its load opens the Ethernet link and reads the device, its
// 1 ms timer polls seventeen status queries, its buttons move the motor, set outputs, latch, enable
// and programs, and open the child windows and the program tools.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/windows/PollRound.h"
#include "nwconsole/Netbridge.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ProgramEditForm;

class Form1 : public QWidget {
    Q_OBJECT
  public:
    // Builds the window on the link it is handed; Form_Load runs when it is first shown.
    explicit Form1(Netbridge::EthernetLink& net, QWidget* parent = nullptr);
    ~Form1() override;

    // The manual commands, one row per button: the command it sends, whether it needs an open link and
    // whether the speed settings go first.
    struct CommandButton {
        const char* name;
        const char* caption;
        const char* command;
        bool needsLink;
        bool speedsFirst;
    };
    static const std::vector<CommandButton>& CommandButtons();
    QPushButton* Button(const char* name) const;

    // "Status"
    QLineEdit *Pos, *Enc, *delta, *Speed, *Stat, *MM, *PosicheckStatus;
    Lamp *Scv, *NegLim, *Home, *PosLim, *ZIndex;
    QPushButton *ResetPos, *Re, *clear, *clrs;
    // "Latch"
    QLineEdit *Text1, *Text2, *Text3;
    Lamp* LatchIn;
    QCheckBox* EnableLatch;
    // "DIO Status"
    Lamp *StartDI, *AbortDI, *InPosDO, *AlarmDO, *Alarm;
    ClickArea *d1, *d2;
    // "Program Control"
    QLineEdit *ProgStatus, *ProgIndex;
    QPushButton *RunProg, *StopProg, *PauseProg, *ContProg;
    // "Control"
    QCheckBox* EnableStat;
    QLineEdit *SetSpeed, *LSpeed, *Accel, *Decel, *SetPosition;
    // "On-The-Fly-Speed"
    QLineEdit *SSPDX, *otfacc;
    QComboBox* SspdModeBox;
    QPushButton *Command10, *Command9;
    // "Product Info"
    QLabel *Version, *ID, *SN;
    QPushButton *Command8, *SetupButton, *Help, *ManualTerminal, *Command4, *Command29;
    QTimer* Timer1;
    // Program tools.
    QPushButton *CompileAll, *ViewCompiled, *DownloadSAP, *UploadSAP, *EraseCode, *OpenProgEdit;
    QPushButton *NewProg, *OpenProg, *SaveProg;
    QPlainTextEdit* OrgProgram;
    QLabel* CompiledTotal;
    QTimer *DownloadTimer, *UploadTimer;

    bool PausePolling = false;
    bool EditorOpen = false;
    int DownloadStep = 0;
    int UploadStep = 0;
    ProgramEditForm* Editor = nullptr;  // while ">" shows it

    void Form_Load();
    // Steps 3 to 10 of the load: open the link, check that the peer answers as this model does, read
    // the device, start polling. Also "Ethernet" again after a lost link.
    enum class Connection { Linked, OpenFailed, Refused };
    Connection ConnectDevice();
    // The status queries of a tick: what a reply shows, and what an unread value shows (empty boxes,
    // unlit lamps).
    struct PollQuery {
        const char* command;
        std::function<void(Form1&, const std::string&)> show;
        std::function<void(Form1&)> unknown;
        std::function<void(Form1&)> failed = {};  // on every failure: what is decided from it is not known
    };
    static const std::vector<PollQuery>& PollQueries();
    void ShowUnknownStatus();
    std::unique_ptr<pollRound::PollRound> MakePoll();
    void Timer1_Timer();
    void StopPolling();
    void ResumePolling();
    void ShowAboutInfo();
    void ShowMotorStatus(const std::string& reply);
    void ShowPosicheckStatus(const std::string& reply);
    void ShowDigitalOutputs(const std::string& reply);
    void ShowDigitalInputs(const std::string& reply);
    void ShowAlarm(const std::string& reply);
    static std::string ProcessSASTAT(const std::string& strData);

    // The four speed settings, each a number from 0; false (nothing sent) when a box holds none.
    bool ApplySpeedSettings();
    void CommandButton_Click(const CommandButton& button);
    void Command3_Click();   // DATUM
    void Command11_Click();  // SCV
    void Command12_Click();  // TRAP
    void EnableStat_Click();
    void Command10_Click();
    void Command9_Click();
    void EnableLatch_Click();
    void d1_Click();
    void d2_Click();
    void ResetButton_Click(const std::string& command);
    void Command8_Click();  // Close
    // Closing loses the program text: true when it holds no edits since it was last set, opened or
    // saved, or the user chose to close all the same.
    bool MayDiscardProgram();
    void SetupButton_Click();
    void Help_Click();
    void ManualTerminal_Click();
    void Command4_Click();
    void Command29_Click();

    // Program tools.
    void CompileAll_Click();
    void ViewCompiled_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void EraseCode_Click();
    void OpenProgEdit_Click();
    void DownloadTimer_Timer();
    void UploadTimer_Timer();
    // The editor's Download and Upload (the editor's own click runs these).
    void EditorDownload_Click();
    void EditorUpload_Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    Netbridge::EthernetLink& net_;  // the link this window is handed
    // The link may be used; on a link a failure closed, a click says the loss where it has not been said.
    bool linkOpen() {
        net_.ReportLinkLost();
        return net_.state.Open();
    }
    void paceTimer();  // back to back while polling, calm while the link is lost
    void send(const std::string& command);
    static std::optional<std::string> FieldText(const char* field, const QLineEdit* box, bool signedValue);
    std::string ask(const std::string& command);
    void BuildLayout();
    class QGroupBox* BuildStatusFrame();
    QGroupBox* BuildLatchFrame();
    QGroupBox* BuildDioFrame();
    QGroupBox* BuildInfoFrame();
    QGroupBox* BuildControlFrame();
    std::vector<QPushButton*> BuildCommandButtons();
    QGroupBox* BuildOnTheFlyFrame();
    QGroupBox* BuildProgramFrame();
    QGroupBox* BuildProgramTools();
    class QHBoxLayout* BuildWindowButtons();
    void KeepTabOrder();
    void showLatchState(const std::string& reply);
    void linkLost();
    // The identity check's answers: the firmware and product labels, the firmware version.
    void showPeer(const Netbridge::PeerIdentity& peer);
    void stopThreadsAndAxis();
    bool startLoaderJob(int kind);
    void loaderJobButton(int kind, bool needsLink, bool resume);
    void finishLoaderJob(QTimer* timer);
    bool takeBackAfterJob(std::string& failure);

    bool loaded_ = false;
    bool busy_ = false;          // a tick or a click is exchanging
    bool closed_ = false;        // the link was closed by Close or the close box
    bool jobPending_ = false;    // a loader job waits for its second tick
    int pendingJob_ = 0;         // its kind
    std::unique_ptr<pollRound::PollRound> poll_;  // the status poll of this connection
    bool outputsKnown_ = false;  // the output lamps show a "DO" reply, so a toggle may be decided from them
};
