// The setup runner on a window of four settings: what a read leaves read after each fault at each
// query, and what a write then sends and says.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <map>
#include <stdexcept>

#include "common/controls/SetupControls.h"
#include "common/controls/SetupRunner.h"
#include "common/core/Numbers.h"
#include "common/link/SetupLink.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/ScriptedUi.h"

namespace {

std::optional<std::string> Number(const std::string& reply) {
    return numbers::replyInt32(reply) ? std::optional(reply) : std::nullopt;
}

enum class Fault { None, Silence, Empty, Error, Junk };

struct Window {
    QWidget parent;
    QLineEdit* lca = new QLineEdit(&parent);
    QLineEdit* hca = new QLineEdit(&parent);
    QCheckBox* ierr = new QCheckBox(&parent);
    QComboBox* baud = new QComboBox(&parent);
    QLineEdit* stranger = new QLineEdit(&parent);
    setting::Controls settings;

    std::map<std::string, std::string> device{{"LCA", "2"}, {"HCA", "7"}, {"IERR", "1"}, {"DB", "9600"}};
    std::vector<std::string> sent;
    std::string faultAt;
    Fault fault = Fault::None;

    // Silence and an empty reply fail the exchange (it reports the loss itself); "?" and junk are
    // replies.
    setupRun::Exchange exchange() {
        return [this](const std::string& command, std::string& reply) {
            sent.push_back(command);
            reply = device.count(command) ? device[command] : "";
            if (command.rfind("=") != std::string::npos || command == "STORE")
                reply = "OK";
            if (command != faultAt)
                return true;
            switch (fault) {
                case Fault::Silence:
                case Fault::Empty: return false;
                case Fault::Error: reply = "?" + command; return true;
                case Fault::Junk: reply = "\x7f#x"; return true;
                case Fault::None: return true;
            }
            return true;
        };
    }
    setting::Runner runner{settings, exchange()};

    Window() {
        stranger->setObjectName("stranger");
        setupControls::FillList(baud, {"9600", "19200"});
        settings.Add({{lca, "LCA"}, {hca, "HCA"}});
        settings.Add(ierr, "IERR");
        settings.Add(baud, "Baud Rate");
    }
    std::vector<setting::Query> reads() const {
        return {runner.Text("LCA", lca, Number), runner.Text("HCA", hca, Number),
                runner.Check("IERR", ierr, numbers::replyState), runner.Entry("DB", baud)};
    }
    std::vector<const QWidget*> all() const { return {lca, hca, ierr, baud}; }
    bool down() {
        return runner.Write(
            all(), {},
            [this] {
                return std::vector<setupRun::Step>{setupRun::Write("LCA=" + *settings.Text(lca)),
                                                   setupRun::Write("HCA=" + *settings.Text(hca)),
                                                   setupRun::Write("STORE")};
            },
            {}, "Settings downloaded!");
    }
};

TEST(SetupRunner, AFaultAtOneQueryLeavesThatSettingOrAfterALostLinkTheRestNotRead) {
    const char* names[] = {"LCA", "HCA", "IERR", "Baud Rate"};
    const char* commands[] = {"LCA", "HCA", "IERR", "DB"};
    for (std::size_t k = 0; k < 4; ++k) {
        for (Fault f : {Fault::Silence, Fault::Empty, Fault::Error, Fault::Junk}) {
            SCOPED_TRACE(std::string(commands[k]) + " fault " + std::to_string(static_cast<int>(f)));
            testsupport::ScriptedUiScope ui;
            Window w;
            w.faultAt = commands[k];
            w.fault = f;
            const bool lost = f == Fault::Silence || f == Fault::Empty;
            std::vector<std::string> unread;
            for (std::size_t i = k; i < (lost ? 4 : k + 1); ++i)
                unread.push_back(names[i]);
            if (!lost)
                ui->expectMessage(setting::NotReadMessage(unread, ""));
            const setting::ReadResult r = w.runner.Read(w.reads());
            setting::Runner::Report(r, {false, "Settings uploaded!"});
            EXPECT_EQ(r.linkFailed, lost);
            EXPECT_EQ(r.notRead, unread);
            // A refused reply is no lost link: every query went out.
            EXPECT_EQ(w.sent.size(), lost ? k + 1 : 4);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(w.settings.Known(w.all()[i]), std::find(unread.begin(), unread.end(), names[i]) ==
                                                            unread.end());
            EXPECT_EQ(w.lca->text(), w.settings.Known(w.lca) ? "2" : "");
            EXPECT_EQ(w.ierr->checkState(), w.settings.Known(w.ierr) ? Qt::Checked : Qt::PartiallyChecked);

            // Down names them and sends nothing.
            w.sent.clear();
            ui->expectMessage(setting::NotReadMessage(unread));
            EXPECT_FALSE(w.down());
            EXPECT_TRUE(w.sent.empty());
            ui->verify();
        }
    }
}

TEST(SetupRunner, AReadOfEverySettingSaysSoAndTheWriteSendsExactlyThemStoreLast) {
    testsupport::ScriptedUiScope ui;
    Window w;
    ui->expectMessage("Settings uploaded!");
    EXPECT_TRUE(w.runner.ReadAndReport(w.reads(), {false, "Settings uploaded!"}));
    w.sent.clear();
    ui->expectMessage("Settings downloaded!");
    EXPECT_TRUE(w.down());
    EXPECT_EQ(w.sent, (std::vector<std::string>{"LCA=2", "HCA=7", "STORE"}));
    // A quiet read (the window's load) says nothing, complete or not; a read with no success text of
    // its own still names what it could not read, each time.
    w.fault = Fault::Junk;
    w.faultAt = "LCA";
    EXPECT_FALSE(w.runner.ReadAndReport(w.reads(), {true, "Settings uploaded!"}));
    ui->verify();
    for (int click = 0; click < 2; ++click) {
        ui->expectMessage(setting::NotReadMessage({"LCA"}, ""));
        EXPECT_FALSE(w.runner.ReadAndReport(w.reads(), {false, ""}));
        ui->verify();
    }
    w.fault = Fault::None;
    EXPECT_TRUE(w.runner.ReadAndReport(w.reads(), {false, ""}));
    ui->verify();
}

// The steps stop at the first failed or refused one: nothing after it (a STORE last) goes out, and the
// success text only when all went through.
TEST(SetupRunner, ADownloadSaysDoneOnlyWhenEveryStepSucceeded) {
    struct Case {
        const char* failing;  // the command whose exchange fails; "" none
        const char* refused;  // the command the device answers with `answer`
        const char* answer;
        std::vector<std::string> sent;
        bool done;
    };
    const Case cases[] = {
        {"", "", "", {"LCA=5", "IERR=1", "STORE"}, true},
        {"IERR=1", "", "", {"LCA=5", "IERR=1"}, false},
        {"", "LCA=5", "?", {"LCA=5"}, false},
        {"", "IERR=1", "\x7f~%", {"LCA=5", "IERR=1"}, false},  // line noise
        {"", "IERR=1", "", {"LCA=5", "IERR=1"}, false},
        {"", "STORE", "?STORE", {"LCA=5", "IERR=1", "STORE"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + c.refused + c.answer);
        testsupport::ScriptedUiScope ui;
        std::vector<std::string> sent;
        const setupRun::Exchange exchange = [&](const std::string& command, std::string& reply) {
            sent.push_back(command);
            reply = command == c.refused ? c.answer : "OK";
            return command != c.failing;
        };
        setupRun::Policy policy;
        if (c.done)
            ui->expectMessage("Settings downloaded!");
        setting::Controls settings;
        const setting::Runner runner(settings, exchange);
        EXPECT_EQ(runner.Write({}, {},
                               [] {
                                   return std::vector<setupRun::Step>{setupRun::Write("LCA=5"),
                                                                      setupRun::Write("IERR=1"),
                                                                      setupRun::Write("STORE")};
                               },
                               policy, "Settings downloaded!"),
                  c.done);
        EXPECT_EQ(sent, c.sent) << c.failing << c.refused;
    }
}

TEST(SetupRunner, AQueryOrWriteNamingAControlThatIsNoSettingIsRefusedBeforeAnythingGoesOut) {
    testsupport::ScriptedUiScope ui;
    Window w;
    std::vector<setting::Query> reads = w.reads();
    reads.push_back(w.runner.Text("CLK", w.stranger, Number));
    try {
        w.runner.Read(reads);
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("stranger"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(w.sent.empty());
    EXPECT_THROW(w.runner.Write({w.lca, w.stranger}, {}, {}, {}, "Done"), std::logic_error);
    EXPECT_TRUE(w.sent.empty());
}

// A user's Upload takes a serial link that a failure left unusable again, at once and quietly: after a
// failed exchange, after a port closed by failure (also within the second the probe waits); a link no
// failure made unusable is not taken, and a port that cannot be opened gives the lost link's one message.
TEST(SetupRunner, TheUsersUploadTakesALinkAFailureLeftUnusableAgain) {
    enum class Before { Answered, NeverLinked, ExchangeFailed, PortLost, PortGone };
    const struct {
        Before before;
        bool taken;
        const char* message;  // of the take; "" none
    } cases[] = {
        {Before::Answered, true, ""},
        {Before::NeverLinked, false, "Communication Error!"},
        {Before::ExchangeFailed, true, ""},
        {Before::PortLost, true, ""},
        {Before::PortGone, false, ""},  // the loss was reported already
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        testsupport::ScriptedUiScope ui;
        auto clock = std::make_shared<sim::ManualClock>();
        sim::Bus bus{clock};
        sim::InProcessSerial wire{bus, 4};
        platform::SerialControl port;
        commLink::LinkState state;
        state.SetLinkType(commLink::kLinkSerial);
        state.SerialPortNumber = 4;
        state.SerialPort = &port;
        if (c.before != Before::NeverLinked) {
            state.Linked();
            state.ConfigurePort();
        }
        if (c.before == Before::ExchangeFailed) {
            state.ExchangeFailed();
            state.LossShown();
        }
        if (c.before == Before::PortLost || c.before == Before::PortGone) {
            state.LossShown();
            state.PortLost();
        }
        if (c.before == Before::PortGone)
            wire.vanish(4);
        if (*c.message)
            ui->expectMessage(c.message);
        const auto link = commLink::MakeConsoleLink(state, {});
        EXPECT_EQ(setupLink::TakeLinkForUpload(link, "Communication Error!"), c.taken);
        EXPECT_EQ(state.Open(), c.taken);
        EXPECT_EQ(port.PortOpen(), c.taken);
        ui->verify();
        if (c.before == Before::NeverLinked) {  // each click says so
            ui->expectMessage(c.message);
            EXPECT_FALSE(setupLink::TakeLinkForUpload(link, "Communication Error!"));
            ui->verify();
        }
    }
}

}  // namespace
