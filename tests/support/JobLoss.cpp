#include "tests/support/JobLoss.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

namespace testsupport {

namespace {
bool PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

std::string Texts(const ScriptedUi& ui, std::size_t first) {
    std::string all;
    for (std::size_t i = first; i < ui.messages().size(); ++i)
        all += "[" + ui.messages()[i].text + "] ";
    return all;
}

// The messages since `first` other than a job's "Done!" (a compile in the window the download is in).
std::vector<std::string> Failures(const ScriptedUi& ui, std::size_t first) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < ui.messages().size(); ++i) {
        if (ui.messages()[i].text != "Done!")
            texts.push_back(ui.messages()[i].text);
    }
    return texts;
}
}  // namespace

void JobLossRig::start(JobLoss when, bool vanishing) {
    std::vector<std::string> options = device;
    if (when == JobLoss::DuringDownload && vanishing)
        options.insert(options.end(), {"--fault", "01:vanish:SA2=*:1"});
    sim.reset();
    sim = std::make_unique<SimProcess>(folder, options);
    ASSERT_TRUE(sim->ready());
    sim->exportEnv();
}

std::size_t JobLossRig::polls() const {
    const auto frames = sim->framesIn();
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [this](const std::string& f) {
        return f.find(pollFrame) != std::string::npos;
    }));
}

void RunJobLoss(JobLossRig& rig, const JobLossConsole& console, JobLoss when, ScriptedUi& ui) {
    ui.allowAnyMessages();
    ASSERT_TRUE(PumpUntil([&] { return rig.polls() > 0; }, 5000)) << "the console polls";
    console.compile();
    const std::size_t first = ui.messages().size();
    if (when == JobLoss::DuringDownload) {
        console.download();  // the device vanishes at a program line
        rig.sim->terminate();
    } else {
        rig.sim->terminate();
        console.clear();
    }
    QTest::qWait(2500);  // the poll ticks on the lost link
    const std::vector<std::string> said = Failures(ui, first);
    ASSERT_EQ(said.size(), 1u) << "one message for the loss: " << Texts(ui, first);
    // During the download the loader's result names the lost link; before the erase the console may
    // find the device gone itself on its way to the job.
    if (when == JobLoss::DuringDownload) {
        EXPECT_EQ(said[0].rfind("DOWNLOAD FAILED!\r\n", 0), 0u) << Texts(ui, first);
    }
    EXPECT_TRUE(console.showsLoss()) << "the window shows the lost link";

    rig.start(when, false);
    const std::size_t before = rig.polls();
    EXPECT_TRUE(PumpUntil([&] { return rig.polls() > before; }, 2000)) << "polling again within two seconds";
    EXPECT_TRUE(PumpUntil([&] { return !console.showsLoss(); }, 2000)) << "the window shows the device again";
    EXPECT_EQ(Failures(ui, first).size(), 1u) << "no message for the way back: " << Texts(ui, first);
    const std::size_t back = ui.messages().size();
    console.download();
    EXPECT_EQ(Failures(ui, first).size(), 1u) << Texts(ui, first);
    ASSERT_GT(ui.messages().size(), back);
    EXPECT_EQ(ui.messages().back().text, "Done!");
}

}  // namespace testsupport
