/*
 * Shows the move table and moves it between the device, the fields and a file. MoveRows supplies
 * the rows with their queries and checks, settings_ keeps track of which fields are known, and
 * runner_ sends the queries and writes over the window's link. The constructor builds the rows and
 * then loads them from the device; closing by any button or key ends in done, which gives the port
 * back.
 */
#include "DIO.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"

// The link is moved into link_ first, as the members are declared in that order; runner_ must be
// built from the member, since the parameter is empty by then. It also refers to settings_,
// declared before it.
DIO::DIO(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), runner_(settings_, setupRun::LinkExchange(link_)) {
    setObjectName("DIO");
    setWindowTitle("DIO Control");
    windowKeys::EscapeRuns(*this, [this] { Command1_Click(); });
    auto* layout = new QVBoxLayout(this);
    auto* frame = controls::Frame(this, "DIO Control");
    buildRows(controls::GridOf(frame), settings_);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption, const char* name) {
        QPushButton* b = controls::Button(this, name, caption);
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

void DIO::Form_Load() {
    // Set around the load alone: the same upload run by the button reports a lost link and its
    // success.
    QuietUpload = true;
    setupLink::TakeLinkForUpload(link_);  // opened again after a failed exchange: a new start
    setupLink::OpenPort(link_);
    upload();
    QuietUpload = false;
}

void DIO::Upload_Click() {
    upload();
}

// The user's Upload, and the window's load, take a link that a failed exchange left unusable again.
void DIO::upload() {
    if (!setupLink::TakeLinkForUpload(link_, QuietUpload ? "" : "Communication Error!"))
        return;
    runner_.ReadAndReport(rowQueries(), {QuietUpload, "Upload Done!"});
}

// Nothing goes out while a field is not read; then the writes in order, the first failed or refused
// one ending the download.
void DIO::Download_Click() {
    setupRun::Policy refused;
    refused.message = setupLink::RefusedMessage;
    runner_.Write(
        rowControls(), [this] { return rowNumbersValid(); },
        [this] {
            // Built inside the callback, so table() is read when the runner asks for the steps and
            // not before the fields are checked.
            std::vector<setupRun::Step> steps;
            for (std::string& command : moveTable::WriteCommands(table()))
                steps.push_back(setupRun::Write(std::move(command)));
            return steps;
        },
        refused, "Download Done!");
}

void DIO::SetSN_Click() {
    // Gets the exchange but none of the fields: an edit that was not downloaded is not part of
    // what is stored.
    setupControls::StoreToFlash(runner_.exchange());
}

void DIO::Command1_Click() {
    reject();
}

void DIO::done(int result) {
    // reject ends here too, so Close and Escape need no release of their own.
    setupLink::ReleasePort(link_);
    QDialog::done(result);
}

void DIO::OpenParameters_Click() {
    const auto parsed = setupFiles::OpenChosenFile(
        {"Open ZRN DIO File", "ZRN DIO Files (*.dio)|*.dio", "*.dio"}, moveTable::ParseFile);
    // Without a table, as after a file that did not parse, the fields keep what they show.
    if (parsed.table)
        showTable(*parsed.table, setting::Origin::File);
}

// A file holds only fields that are known.
void DIO::SaveParameters_Click() {
    if (!settings_.AllKnown(rowControls(), "saving"))
        return;
    setupFiles::SaveChosenFile({"Save DIO Parameters As", "Parameter Files (*.dio)|*.dio", ""},
                               "No DIO File Name!", moveTable::FormatFile(table()));
}
