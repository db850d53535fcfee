// The terminal window against the simulated device: transcripts, addresses, F1 recall, Save.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "common/windows/TerminalWindow.h"
#include "hvconsole/TerminalForm.h"
#include "platform/TextFile.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/ChildWindowFixture.h"

namespace mv = modVeltrunic;
using hvtest::silence;
using testsupport::ScriptedUi;

namespace {

// Drives the terminal window through its own widgets against simulated devices and compares three
// views of each exchange: the transcript in the pad, the frames that reached the device, and the
// link state shared with the rest of the console. A serial test opens the link and closes the port
// again before building the form, because the form opens the port itself while loading. Message
// boxes and save dialogs are scripted before the action that raises them, since they appear inside
// the constructor, key press or click. Frames are cleared after the form is built, so that just
// the typed command's traffic is compared.
class TerminalFormTest : public hvtest::ChildWindowTest {
  protected:
    // Both boxes are rewritten on each call, so text left by an earlier step, such as an F1
    // recall, cannot leak into the next command. Return is what triggers the exchange, and its
    // messages appear before this call returns.
    void enter(TerminalForm& t, const std::string& address, const std::string& command) {
        t.DeviceID->setText(platform::toQString(address));
        t.SendText->setText(platform::toQString(command));
        QTest::keyClick(t.SendText, Qt::Key_Return);
    }
    static std::string transcript(const TerminalForm& t) { return terminalWindow::PadText(*t.Pad); }

    // Reserves a path without creating the file. The process id keeps parallel test runs apart,
    // and removing a leftover first means that a file found later was written by this test. Names
    // must differ within one test.
    std::string tempFile(const std::string& name) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("hvterm-" + std::to_string(::getpid()) + "-" + name))
                .string();
        std::filesystem::remove(path);
        created.push_back(path);
        return path;
    }
    // Runs after a failed expectation too. Removing a path that was never written is no error, so
    // tests may reserve names they expect to stay unused.
    ~TerminalFormTest() override {
        for (const auto& p : created)
            std::filesystem::remove(p);
    }
    std::vector<std::string> created;
};

TEST_F(TerminalFormTest, SerialReplyToAnotherAddressAndTheAddressComesBack) {
    auto second = std::make_shared<sim::HvDevice>(clock, "02", 9600);
    // A firmware number unlike the first device's 226 makes the reply prove which device answered.
    second->setFirmware(225);
    bus.add(second);
    openSerial();
    hvLink.state.ClosePort();  // as the launcher hands the port over

    TerminalForm t{modVeltrunic::Link(hvLink)};
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(t.DeviceID->text(), "01");
    clearFrames();
    enter(t, "2", "VER");
    EXPECT_EQ(transcript(t), ">@02VER\r\n<V225\r\n");
    EXPECT_EQ(frames(), std::vector<std::string>{"@02VER\r"});
    // The typed "2" is padded to "02" and stored in the shared link state, so closing has to put
    // "01" back or the console would go on talking to the wrong device.
    EXPECT_EQ(hvLink.state.DeviceAddress, "02");
    EXPECT_TRUE(t.SendText->text().isEmpty());

    t.show();
    t.close();  // the title bar
    EXPECT_EQ(hvLink.state.DeviceAddress, "01");
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(TerminalFormTest, UsbCommandsAreLoggedWithoutAddress) {
    openUsb();
    const std::string tooLong(65, 'A');
    struct Case {
        std::string command;
        std::string lines;  // what the exchange adds to the transcript
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"VER", "VER\r\n<V226\r\n", {"VER"}},
        // More than a block holds: nothing goes out, no message, and the reply line is "<" alone.
        {tooLong, tooLong + "\r\n<\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 8));
        // A new window for each case starts with an empty transcript, while the USB link stays
        // open from one case to the next.
        TerminalForm t{modVeltrunic::Link(hvLink)};
        clearFrames();
        enter(t, "01", c.command);
        EXPECT_EQ(transcript(t), c.lines);
        EXPECT_EQ(frames(), c.sent);
        EXPECT_TRUE(hvLink.state.Open());
    }
}

TEST_F(TerminalFormTest, BroadcastIsSentAndNotAnswered) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    clearFrames();
    enter(t, "0", "EO=1");
    EXPECT_EQ(transcript(t), ">@00EO=1\r\n<BROADCAST SENT!\r\n");
    EXPECT_EQ(frames(), std::vector<std::string>{"@00EO=1\r"});
    // A missing answer is normal for address 00 and must not count as a lost link, unlike the
    // silent device in the next test.
    EXPECT_TRUE(hvLink.state.Open());
    // The selection sits on the line end of the last line.
    const int end = t.Pad->toPlainText().size() - 1;
    // The plain text counts each line end as one character: 9 for the echo line and 17 for the
    // broadcast line make 26, so the selection starts at 25.
    EXPECT_EQ(t.Pad->textCursor().selectionStart(), end);
    EXPECT_EQ(t.Pad->textCursor().selectedText().size(), 1);

    // An answered command leaves the selection where it was.
    enter(t, "1", "VER");
    EXPECT_EQ(transcript(t), ">@00EO=1\r\n<BROADCAST SENT!\r\n>@01VER\r\n<V226\r\n");
    // The old value of end is used on purpose: the text has grown, but the selection must still
    // start at 25.
    EXPECT_EQ(t.Pad->textCursor().selectionStart(), end);
    EXPECT_EQ(t.Pad->textCursor().selectedText().size(), 1);
}

TEST_F(TerminalFormTest, SilentDeviceGivesNoReply) {
    openSerial();
    hvLink.state.ClosePort();
    hv->faults().add(silence("PX"));
    TerminalForm t{modVeltrunic::Link(hvLink)};
    ui->expectMessage("No Reply to Command: PX");
    enter(t, "1", "PX");
    EXPECT_EQ(transcript(t), ">@01PX\r\n<NO REPLY!\r\n");
    EXPECT_FALSE(hvLink.state.Open());

    // Later commands are logged, not sent.
    clearFrames();
    enter(t, "1", "VER");
    EXPECT_EQ(transcript(t), ">@01PX\r\n<NO REPLY!\r\n>@01VER\r\n<NO REPLY!\r\n");
    EXPECT_TRUE(frames().empty());
}

TEST_F(TerminalFormTest, ClosedLinkIsReportedAtLoadAndCommandsAreOnlyLogged) {
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
    hvLink.state.DeviceAddress = "01";
    // The link is marked lost before the form exists, so the message belongs to loading and not to
    // the command.
    hvLink.state.ExchangeFailed();
    ui->expectMessage("Communication port not open!");
    TerminalForm t{modVeltrunic::Link(hvLink)};
    enter(t, "5", "VER");
    EXPECT_EQ(transcript(t), ">@05VER\r\n<NO REPLY!\r\n");
    EXPECT_TRUE(frames().empty());
    t.show();
    t.close();
    // The address typed for a command that was never sent is undone at close as well.
    EXPECT_EQ(hvLink.state.DeviceAddress, "01");
}

TEST_F(TerminalFormTest, ActivationGivesTheCommandLineTheFocus) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    QWidget other;
    t.show();
    other.show();
    // Another window has to become active first, otherwise activating the terminal again would be
    // no change and would raise no event.
    other.activateWindow();
    QApplication::processEvents();
    // Moves the focus off the command line, so the final check can pass only if activation moved
    // it back.
    t.Pad->setFocus();
    t.activateWindow();
    QApplication::processEvents();
    // Without real activation the focus check would say nothing, so the test stops here.
    ASSERT_EQ(QApplication::activeWindow(), &t);
    EXPECT_EQ(t.focusWidget(), t.SendText);
}

TEST_F(TerminalFormTest, F1RecallsTheLastCommandAlsoInANewWindow) {
    openSerial();
    hvLink.state.ClosePort();
    {
        TerminalForm t{modVeltrunic::Link(hvLink)};
        enter(t, "1", "VER");
        t.Close_Click();
    }
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    // The remembered command outlives the window it was typed in, but a new window shows it only
    // on F1.
    EXPECT_TRUE(t.SendText->text().isEmpty());
    QTest::keyClick(t.SendText, Qt::Key_F1);
    EXPECT_EQ(t.SendText->text(), "VER");

    // An empty line is taken too: nothing is sent or logged, and F1 then recalls the empty line.
    clearFrames();
    t.SendText->clear();
    QTest::keyClick(t.SendText, Qt::Key_Return);
    QTest::keyClick(t.SendText, Qt::Key_F1);
    EXPECT_TRUE(t.SendText->text().isEmpty());
    EXPECT_TRUE(transcript(t).empty());
    EXPECT_TRUE(frames().empty());
}

TEST_F(TerminalFormTest, BadAddressGivesAMessageAndSendsNothing) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    clearFrames();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Type mismatch"},
        {"ab", "Type mismatch"},
        {"7x", "Type mismatch"},
        {"100", "Address must be 00 to 99"},
        {"-1", "Address must be 00 to 99"},
        {"99999", "Overflow"},
    };
    for (const auto& [address, description] : cases) {
        SCOPED_TRACE(address);
        // Three kinds of failure are told apart: text that is not a number, a number outside 0 to
        // 99, and one too large to convert, which gives "Overflow" instead of the range message.
        ui->expectMessage("Communication Error! " + description);
        enter(t, address, "PX");
        EXPECT_TRUE(t.SendText->text().isEmpty());
        EXPECT_TRUE(transcript(t).empty());
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(hvLink.state.DeviceAddress, "01");
        // The command is remembered even though its address was refused, so the user can correct
        // the address and recall the line.
        QTest::keyClick(t.SendText, Qt::Key_F1);
        EXPECT_EQ(t.SendText->text(), "PX");
    }
}

// The text is converted as a number and then padded, not checked character by character: "007"
// becomes 7 and then "07", and "1.5" rounds to 2 and gives "02". Outer spaces are accepted, but a
// space between digits is not.
TEST(TerminalAddress, IsTwoDigitsFrom00To99) {
    const std::vector<std::pair<std::string, std::string>> good = {
        {"7", "07"}, {"0", "00"}, {"12", "12"}, {" 3 ", "03"}, {"007", "07"}, {"99", "99"}, {"1.5", "02"},
    };
    for (const auto& [text, address] : good)
        EXPECT_EQ(TerminalForm::MakeAddress(text), address) << text;
    for (const char* bad : {"100", "", "  ", "-1", "a1", "1 2", "40000"})
        EXPECT_THROW(TerminalForm::MakeAddress(bad), std::exception) << bad;
}

TEST_F(TerminalFormTest, SaveWritesTheTranscriptWithCrLf) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    enter(t, "1", "VER");
    enter(t, "1", "PX");
    const std::string path = tempFile("two.txt");
    ui->answerSave(path).expectMessage("Save Done!");
    t.Command2->click();
    EXPECT_EQ(ui->saveDialogs().at(0).title, "Save Terminal Text As");
    EXPECT_EQ(ui->saveDialogs().at(0).filter, "Terminal Text Files (*.txt)|*.txt");
    EXPECT_EQ(ui->saveDialogs().at(0).initialName, "");
    // Four lines and one empty line.
    EXPECT_EQ(platform::readFile(path), ">@01VER\r\n<V226\r\n>@01PX\r\n<0\r\n\r\n");
}

// Two line ends follow "more": one completes the unfinished line, the other is the empty line that
// ends a saved transcript.
TEST_F(TerminalFormTest, TypedTextWithoutLineEndGetsOne) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    t.Pad->setPlainText("note\nmore");
    const std::string path = tempFile("typed.txt");
    ui->answerSave(path).expectMessage("Save Done!");
    t.Command2->click();
    EXPECT_EQ(platform::readFile(path), "note\r\nmore\r\n\r\n");
}

// With no text neither line end is added, so the file has zero bytes. The second save shows that
// an empty one does not disturb the next.
TEST_F(TerminalFormTest, EmptyTranscriptSavesAnEmptyFileAndLaterSavesWork) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    const std::string empty = tempFile("empty.txt");
    const std::string later = tempFile("later.txt");
    ui->answerSave(empty).expectMessage("Save Done!");
    t.Command2->click();
    EXPECT_EQ(platform::readFile(empty), "");

    enter(t, "1", "VER");
    ui->answerSave(later).expectMessage("Save Done!");
    t.Command2->click();
    EXPECT_EQ(platform::readFile(later), ">@01VER\r\n<V226\r\n\r\n");
}

TEST_F(TerminalFormTest, SaveEndsSilentlyOnCancelStarOrUnwritableName) {
    openSerial();
    hvLink.state.ClosePort();
    TerminalForm t{modVeltrunic::Link(hvLink)};
    enter(t, "1", "VER");
    const std::string star = tempFile("a*.txt");
    // The answers are used up in order, one for each of the three clicks below: cancel, a name
    // with a star, a folder that does not exist.
    ui->cancelSave().answerSave(star).answerSave("/nonexistent-folder/x.txt");
    t.Command2->click();
    t.Command2->click();
    t.Command2->click();
    // A star is legal in file names on POSIX systems, so the missing file shows that the window
    // itself turned the name down.
    EXPECT_FALSE(std::filesystem::exists(star));
    EXPECT_TRUE(ui->messages().empty());

    // Accepting the dialog with no name is not the same as cancelling it: this one does get a
    // message.
    ui->answerSave("").expectMessage("No Program Name!");
    t.Command2->click();
}

}  // namespace
