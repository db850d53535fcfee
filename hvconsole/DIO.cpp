#include "DIO.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "hvconsole/SetupFiles.h"
#include "hvconsole/SetupLink.h"
#include "hvconsole/SetupText.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

const char* const kColumns[] = {"Move Type", "Target Pos", "High Spd", "Low Spd", "Accel"};

template <class W>
W* member(W* widget, const char* name, int index) {
    widget->setObjectName(QString("%1_%2").arg(name).arg(index));
    return widget;
}

}  // namespace

DIO::DIO(QWidget* parent) : QDialog(parent) {
    setObjectName("DIO");
    setWindowTitle("DIO Control");
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox("DIO Control", this);
    auto* grid = new QGridLayout(frame);
    for (int c = 0; c < moveTable::kFields; ++c)
        grid->addWidget(new QLabel(kColumns[c]), 0, c + 1);
    for (int m = 0; m < moveTable::kMoves; ++m) {
        grid->addWidget(new QLabel(QString::number(m)), m + 1, 0);
        MoveType[m] = member(new QComboBox, "MoveType", m);
        Target[m] = member(new QLineEdit("0"), "Target", m);
        Hspd[m] = member(new QLineEdit("0"), "Hspd", m);
        Lspd[m] = member(new QLineEdit("0"), "Lspd", m);
        Acc[m] = member(new QLineEdit("0"), "Acc", m);
        grid->addWidget(MoveType[m], m + 1, 1);
        for (int f = 1; f < moveTable::kFields; ++f)
            grid->addWidget(numberFields(m)[f - 1], m + 1, f + 1);
    }
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Download = button("Down", "Download");
    Upload = button("Upload", "Upload");
    SetSN = button("Store", "SetSN");
    OpenParameters = button("Open", "OpenParameters");
    SaveParameters = button("Save", "SaveParameters");
    Command1 = button("Close", "Command1");
    layout->addLayout(buttons);
    connect(Download, &QPushButton::clicked, this, &DIO::Download_Click);
    connect(Upload, &QPushButton::clicked, this, &DIO::Upload_Click);
    connect(SetSN, &QPushButton::clicked, this, &DIO::SetSN_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &DIO::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &DIO::SaveParameters_Click);
    connect(Command1, &QPushButton::clicked, this, &DIO::Command1_Click);

    Form_Load();
}

std::array<QLineEdit*, moveTable::kFields - 1> DIO::numberFields(int move) const {
    return {Target[move], Hspd[move], Lspd[move], Acc[move]};
}

void DIO::Form_Load() {
    QuietUpload = true;
    setupLink::OpenPort();
    for (auto* list : MoveType) {
        for (const auto& name : moveTable::MoveTypeNames())
            list->addItem(platform::toQString(name));
        list->setCurrentIndex(0);
    }
    upload();
    QuietUpload = false;
}

void DIO::Upload_Click() {
    upload();
}

void DIO::upload() {
    if (!modVeltrunic::state.LinkOpen)
        return;
    const bool done = moveTable::Read([this](int m, int f, std::int32_t value) {
        if (f == 0) {
            if (value >= 0 && value < MoveType[m]->count())
                MoveType[m]->setCurrentIndex(value);
        } else {
            numberFields(m)[f - 1]->setText(QString::number(value));
        }
    });
    if (done && !QuietUpload)
        platform::MsgBox("Upload Done!");
}

moveTable::Table DIO::table() const {
    moveTable::Table t;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        t[m].type = std::max(MoveType[m]->currentIndex(), 0);  // a row without a type is NONE
        const auto texts = moveTable::NumberTexts(t[m]);
        const auto fields = numberFields(m);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *texts[i] = setupText::RemoveControlChars(platform::fromQString(fields[i]->text()));
    }
    return t;
}

void DIO::showTable(const moveTable::Table& t) {
    for (int m = 0; m < moveTable::kMoves; ++m) {
        MoveType[m]->setCurrentIndex(t[m].type);
        auto move = t[m];
        const auto texts = moveTable::NumberTexts(move);
        const auto fields = numberFields(m);
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->setText(platform::toQString(*texts[i]));
    }
}

void DIO::Download_Click() {
    if (!modVeltrunic::state.LinkOpen)
        return;
    auto t = table();
    // Every value is checked before the first command goes out.
    for (int m = 0; m < moveTable::kMoves; ++m) {
        const auto texts = moveTable::NumberTexts(t[m]);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!setupText::Number(*texts[i])) {
                platform::MsgBox("Enter a number for " + std::string(kColumns[i + 1]) + " of move " +
                                 std::to_string(m) + "!");
                return;
            }
        }
    }
    if (moveTable::Write(t))
        platform::MsgBox("Download Done!");
}

void DIO::SetSN_Click() {
    if (!modVeltrunic::state.LinkOpen)
        return;
    if (!platform::AskYesNo("Are you sure you want to save parameters to flash?", "Store to Flash"))
        return;
    std::string reply;
    if (!setupLink::Exchange("STORE", reply))
        return;
    platform::MsgBox(reply == "OK" ? "Store to Flash done!" : "Error setting flash!");
}

void DIO::Command1_Click() {
    reject();
}

void DIO::done(int result) {
    modVeltrunic::ClosePort();
    QDialog::done(result);
}

void DIO::OpenParameters_Click() {
    const auto file =
        setupFiles::ReadChosenFile({"Open ZRN DIO File", "ZRN DIO Files (*.dio)|*.dio", "*.dio"});
    if (!file)
        return;
    const auto parsed = moveTable::ParseFile(file->bytes);
    if (!parsed.table) {
        setupFiles::ReportBadLine(file->name, parsed.badLine);
        return;
    }
    showTable(*parsed.table);
}

void DIO::SaveParameters_Click() {
    setupFiles::SaveChosenFile({"Save DIO Parameters As", "Parameter Files (*.dio)|*.dio", ""},
                               "No DIO File Name!", moveTable::FormatFile(table()));
}
