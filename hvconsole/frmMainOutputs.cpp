// The main window's output, move-table mode, driver enable, latch, sync output and clear controls.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <array>

#include "common/core/Numbers.h"
#include "frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

using platform::fromQString;

namespace {
// The SyncMode code of an entry of the sync condition list: "=" 1, "<" 2, ">" 3.
std::optional<int> SyncModeCode(const std::string& entry) {
    if (entry == "=")
        return 1;
    if (entry == "<")
        return 2;
    if (entry == ">")
        return 3;
    return std::nullopt;
}

// The latch and sync handlers act only on a usable link and never while the load sets their boxes.
bool LatchAndSyncAllowed(const modVeltrunic::MainLink& link) {
    return link.state.Open() && !link.Loading;
}
}  // namespace

void frmMain::ConnectOutputControls() {
    connect(d1, &ClickArea::clicked, this, &frmMain::d1_Click);
    connect(d2, &ClickArea::clicked, this, &frmMain::d2_Click);
    connect(DIOENABLE, &QCheckBox::toggled, this, &frmMain::DIOENABLE_Click);
    connect(EnableStat, &QCheckBox::toggled, this, &frmMain::EnableStat_Click);
    connect(EnableLatch, &QCheckBox::toggled, this, &frmMain::EnableLatch_Click);
    connect(SyncEnableX, &QCheckBox::toggled, this, &frmMain::SyncEnableX_Click);
    connect(clear, &QPushButton::clicked, this, &frmMain::clear_Click);
}

// Switches an output from what its lamp shows. Until a status poll has read the outputs the lamps
// show nothing known, and nothing is written.
void frmMain::ToggleOutput(Lamp* lamp, const char* output) {
    if (!OutputLampsRead)
        return;
    ReentryScope busy(busy_);
    std::string reply;
    const int result = SendReceive(std::string(output) + (lamp->isLit() ? "=0" : "=1"), reply);
    if (reply == "?DIO enabled")
        Message("DIO is enabled.");
    if (result < 0) {
        state.ExchangeFailed();
        state.ReportLost("Communication Error!");
    }
}

void frmMain::d1_Click() {
    ToggleOutput(InPosDO, "DO1");
}
void frmMain::d2_Click() {
    ToggleOutput(AlarmDO, "DO2");
}

void frmMain::DIOENABLE_Click() {
    SendCommand(DIOENABLE->isChecked() ? "EDIO=1" : "EDIO=0");
}

// A failed write shows only the exchange's own message.
void frmMain::EnableStat_Click() {
    std::string reply;
    SendReceive(EnableStat->isChecked() ? "EO=1" : "EO=0", reply);
}

// The device's latch state decides, not the box: a latch that is off is armed, one that is waiting or
// has latched is switched off. A state that is no number writes nothing.
void frmMain::EnableLatch_Click() {
    if (!LatchAndSyncAllowed(main_))
        return;
    ReentryScope busy(busy_);
    std::string reply;
    if (!CheckedExchange("LTS", reply))
        return;
    const numbers::WholeNumber latch = numbers::toInt32(reply);
    if (!latch)
        return;
    CheckedExchange(latch.value == 0 ? "LT=1" : "LT=0", reply);
}

// Each change of the box sends the condition, position and pulse width, then switches the output.
void frmMain::SyncEnableX_Click() {
    if (!LatchAndSyncAllowed(main_))
        return;
    ReentryScope busy(busy_);
    const auto mode = SyncModeCode(fromQString(XSel->currentText()));
    if (!mode)
        return;
    const auto position = BoxNumber(fromQString(SyncPos->text()), "Sync Pos");
    if (!position)
        return;
    const auto width = BoxNumber(fromQString(SynTimeX->currentText()), "Pulse Width");
    if (!width)
        return;
    const std::array<std::string, 4> commands = {
        "SYNC=" + numbers::plainText(*mode), "SYNP=" + numbers::plainText(*position),
        "SYNT=" + numbers::plainText(*width), SyncEnableX->isChecked() ? "SYNO" : "SYNF"};
    std::string reply;
    for (const std::string& command : commands)
        if (!CheckedExchange(command, reply))
            return;
}

void frmMain::clear_Click() {
    SendCommand("CLR");
}
