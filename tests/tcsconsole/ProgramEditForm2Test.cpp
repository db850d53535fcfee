// The ZRN-TC-S program editor: its guards, its compile into the list, the jobs on its own port, and
// the main window's text left as it was.
#include <gmock/gmock.h>

#include <QTest>
#include <functional>

#include "common/controls/ProgramText.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "tcsconsole/ProgramEditForm2.h"
#include "tests/tcsconsole/TcsRig.h"

namespace cd = compileDecompile;
using Frames = std::vector<std::string>;

namespace {

// Runs the program editor with the batch programs replaced by a callback, so that compiling,
// downloading and uploading can be checked without starting a process. For each start the callback
// notes the program and whether port 1 was open, keeps a copy of its job file, and writes the
// output files the test planned in results. A test therefore fills results and queues its messages
// before it clicks, then looks at starts, jobs and the commands the device received.
class TcsEditor : public tcsrig::Fixture {
  protected:
    TcsEditor() {
        cd::setProgramStarter([this](const std::string& path) {
            // Keeps what follows the last slash. A path without one is kept whole, because npos +
            // 1 wraps to 0.
            const std::string name = path.substr(path.rfind('/') + 1);
            starts.push_back(name + (portOpen(1) ? " (port open)" : " (port closed)"));
            const std::string job = name == "progloader" ? cd::kLoaderJobFile : cd::kCompilerJobFile;
            jobs.push_back(platform::readFile(folder.exeFile(job)).value_or("<none>"));
            // Indexing adds an empty entry for a program with no planned output; it then counts as
            // started but writes nothing.
            for (const auto& [file, bytes] : results[name])
                EXPECT_TRUE(platform::writeFileAtomic(folder.exeFile(file), bytes));
            return true;
        });
    }
    // The callback captures this fixture, so it must be removed before the fixture is gone.
    ~TcsEditor() override { cd::setProgramStarter({}); }

    // Sets the fields before Form_Load, as the window that opens the editor would. With both flags
    // true port 1 is open afterwards; with both false it stays closed.
    std::unique_ptr<ProgramEditForm2> open(bool portStatus, bool link) {
        auto w = std::make_unique<ProgramEditForm2>();
        w->ComPortStatus = portStatus;
        w->ComStatus = link;
        w->ComAddress = "01";
        w->Form_Load();
        return w;
    }

    // A compile of two lines into the editor's list.
    void compileTwoLines(ProgramEditForm2& w) {
        programText::SetBoxText(*w.OrgProgram, "X1000\r\nEND\r\n");
        // Two records and a closing blank line. The blank line does not become a list item, so the
        // list counts 2.
        results["progcompiler"] = {{"CompileOut.txt", "&01$001000\r\n&02$000000\r\n\r\n"}};
        ui->expectMessage("Done!");
        w.Command1_Click();
    }

    std::shared_ptr<sim::TcsDevice> device = addDevice();
    std::vector<std::string> starts, jobs;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> results;
};

TEST_F(TcsEditor, GuardsAnswerByTheLinkFlagAlone) {
    auto w = open(false, false);
    EXPECT_FALSE(portOpen(1));
    // Two messages are queued because the download and the upload must each refuse on their own.
    ui->expectMessage("Communication not open!").expectMessage("Communication not open!");
    w->DownloadSAP_Click();
    w->UploadSAP_Click();
    w->Close_Click();
    auto linked = open(true, true);
    EXPECT_TRUE(portOpen(1));
    // The link is up but nothing has been compiled. This is found before the device is asked
    // anything, so no command goes out.
    ui->expectMessage("Nothing to download!");
    linked->DownloadSAP_Click();
    EXPECT_TRUE(commands().empty());
    linked->Close_Click();
    EXPECT_FALSE(portOpen(1));
}

TEST_F(TcsEditor, CompileFillsTheListAndDownloadRunsTheLoaderWithThePortClosed) {
    auto w = open(true, true);
    compileTwoLines(*w);
    ASSERT_EQ(w->CompileList->count(), 2);
    EXPECT_EQ(w->CompileList->item(1)->text(), "&02$000000");
    results["progloader"] = {{"DownloadOut.txt", "Download Done!\r\n"}};
    ui->expectMessage("Done!");
    w->DownloadSAP_Click();
    // DN and DB check the device's name and baud rate; only then do SR=0 and ABORT stop its
    // program and its motion, ahead of the loader.
    EXPECT_EQ(commands(), (Frames{"DN", "DB", "SR=0", "ABORT"}));
    // The loader opens the serial port itself, so the editor has to release it before the start
    // and take it back afterwards.
    EXPECT_EQ(starts.back(), "progloader (port closed)");
    EXPECT_EQ(
        jobs.back(),
        "LIN: 510\r\nCOM:SERIAL\r\nPOR: 1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\n"
        "MOD:ZRN-TC-S\r\n");
    EXPECT_TRUE(portOpen(1));
}

// The port gone while the loader has it: the loader's result is the loss's one message (the editor's
// take-back says nothing more, nor does a click while the port is still gone); once the port is back,
// the next click takes it back and downloads.
TEST_F(TcsEditor, APortLostDuringADownloadIsSaidOnceAndTakenBackAtTheNextClick) {
    // Declared before the editor, which keeps a pointer to it, so that it outlives the editor.
    commLink::LinkState mainLink;  // the main window's, which the program's windows share for the loss
    auto w = std::make_unique<ProgramEditForm2>();
    w->MainLink = &mainLink;
    w->ComPortStatus = true;
    w->ComStatus = true;
    w->ComAddress = "01";
    w->Form_Load();
    compileTwoLines(*w);
    const std::string failed = "DOWNLOAD FAILED!\r\nCommunication Error! COM1: the device can no longer be read\r\n";
    // Replaces the fixture's callback, so starts and jobs record nothing from here on. The port
    // vanishes while the loader would hold it, and the result file carries the error text.
    cd::setProgramStarter([&](const std::string&) {
        vanishPort(1);
        return platform::writeFileAtomic(folder.exeFile("DownloadOut.txt"), failed);
    });
    ui->expectMessage(failed);
    w->DownloadSAP_Click();
    // Verified here so that the message is tied to the first click and cannot be satisfied by a
    // later one.
    ui->verify();
    EXPECT_FALSE(portOpen(1));
    EXPECT_TRUE(mainLink.LossReported());
    w->DownloadSAP_Click();  // the port still gone: nothing sent, nothing said
    w->UploadSAP_Click();
    ui->verify();

    restorePort(1);
    clearLogs();
    cd::setProgramStarter([&](const std::string&) {
        return platform::writeFileAtomic(folder.exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    });
    ui->expectMessage("Done!");
    w->DownloadSAP_Click();
    // The whole sequence runs again: the device is checked anew after the port was lost, before
    // anything is stopped.
    EXPECT_EQ(commands(), (Frames{"DN", "DB", "SR=0", "ABORT"}));
    EXPECT_TRUE(portOpen(1));
    ui->verify();
}

TEST_F(TcsEditor, ADeviceAtAnotherAddressGetsNothing) {
    auto w = open(true, true);
    compileTwoLines(*w);
    sim::Fault other = testsupport::MakeFault(sim::FaultKind::ErrorReply, "DN", 1);
    // The last two digits of the name are the address, so TCQ09 is a proper name from the wrong
    // device.
    other.text = "TCQ09";
    device->faults().add(other);
    clearLog();
    ui->expectMessage("The device answered \"DN\" with \"TCQ09\" (address 09), but the link is at address "
                      "01.\r\nNothing was downloaded.");
    w->DownloadSAP_Click();
    // Both queries are made, but SR=0 and ABORT are absent: a device at another address must not
    // be stopped.
    EXPECT_EQ(commands(), (Frames{"DN", "DB"}));
    EXPECT_EQ(starts.size(), 1u);  // the compile only
}

TEST_F(TcsEditor, UploadReplacesTheTextOnlyAfterASuccessfulDecompile) {
    auto w = open(true, true);
    programText::SetBoxText(*w->OrgProgram, "KEEP\r\n");
    results["progloader"] = {{"UploadOut.txt", "&01$000000\r\n"}};
    results["progcompiler"] = {{"DecompileOut.prg", "FAILED DECOMPILE\r\nNo program\r\n"}};
    ui->expectMessage("FAILED DECOMPILE\r\nNo program\r\n");
    w->UploadSAP_Click();
    EXPECT_EQ(programText::BoxText(*w->OrgProgram), "KEEP\r\n");
    results["progcompiler"] = {{"DecompileOut.prg", "END\r\n"}};
    ui->expectMessage("Done!");
    w->UploadSAP_Click();
    EXPECT_EQ(programText::BoxText(*w->OrgProgram), "END\r\n");
}

// Edits that were never saved are not lost without a question, however the window is closed.
TEST_F(TcsEditor, ClosingWithUnsavedEditsAsksFirst) {
    const std::string question = "The program text has changes that were not saved. Discard them?";
    // Button, Escape key and title bar must all reach the same question, so each goes through the
    // same steps below.
    const std::function<void(ProgramEditForm2&)> closes[] = {
        [](ProgramEditForm2& w) { w.Close_Click(); },
        [](ProgramEditForm2& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](ProgramEditForm2& w) { w.close(); },  // the title bar
    };
    for (const auto& close : closes) {
        auto w = open(true, true);
        w->show();
        programText::SetBoxText(*w->OrgProgram, "END\r\n");  // as an opened file or an upload sets it
        close(*w);  // nothing edited: no question
        EXPECT_FALSE(w->isVisible());
        // The new editor loads while the old one still exists, so it relies on the old one having
        // given up port 1 when it closed.
        w = open(true, true);
        w->show();
        QTest::keyClicks(w->OrgProgram, "X100");
        ui->expectQuestion(question, false);
        close(*w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(portOpen(1));
        ui->expectQuestion(question, true);
        close(*w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(portOpen(1));
        EXPECT_EQ(ui->questions().back().title, "Program Editor");
    }
    // Saved edits are kept: no question.
    auto w = open(true, true);
    w->show();
    QTest::keyClicks(w->OrgProgram, "X100");
    // Supplies the path for the save dialog. Saving clears the changed mark, so the close that
    // follows expects no question.
    ui->answerSave(folder.path() + "/kept.prg").expectMessage("Save Done!");
    w->SaveProg_Click();
    w->Close_Click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(TcsEditor, TheMainWindowsTextStaysAsItWas) {
    auto main = loadMain();
    programText::SetBoxText(*main->OrgProgram, "MAIN\r\n");
    std::string shown;
    // The handler runs inside the click on OpenText, while the editor is open, and so sees the
    // text and link flag handed to it.
    ui->onModal([&](QDialog& w) {
        // A cast to a reference throws if some other dialog opens, so the test cannot pass on the
        // wrong window.
        auto& editor = dynamic_cast<ProgramEditForm2&>(w);
        shown = programText::BoxText(*editor.OrgProgram);
        EXPECT_TRUE(editor.ComStatus);
        programText::SetBoxText(*editor.OrgProgram, "CHANGED\r\n");
    });
    click(main->OpenText);
    EXPECT_EQ(shown, "MAIN\r\n");
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "MAIN\r\n");
    // The main window must have its own port open again once the editor is closed.
    EXPECT_TRUE(main->MSComm1.PortOpen());
}

}  // namespace
