// The window offscreen: what it shows on each tick, and its Cancel button.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "ProgramRun.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "progcompiler/CompilerForm.h"

namespace {

namespace fs = std::filesystem;
using progtest::crlf;

// Gives each test a temporary program folder of its own, so job and result files of one test
// cannot reach another.
class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // string that ends in them.
        std::string templ = (fs::temp_directory_path() / "pcform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        platform::setProgramFolder(folder);
    }
    void TearDown() override {
        // The program folder setting outlives the fixture; it is reset before the directory it
        // names is removed.
        platform::setProgramFolder("");
        fs::remove_all(folder);
    }
    void write(const std::string& name, const std::string& bytes) {
        // An ASSERT in a helper leaves only the helper. The test body goes on after a failed
        // write.
        ASSERT_TRUE(platform::writeFileAtomic(folder + "/" + name, bytes));
    }
    std::string read(const std::string& name) {
        auto b = platform::readFile(folder + "/" + name);
        // Tells a file that was not written from one that is empty.
        return b ? *b : "<missing>";
    }
    std::string folder;
    // Counts the calls of the form's end callback, to show that a run ends exactly once.
    int ends = 0;
};

TEST_F(FormFixture, ShowsEachDecompileStage) {
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"CV1", "CV2"}));
    CompilerForm form([this](int) { ++ends; });
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.windowTitle(), "Compile / Decompile");
    EXPECT_TRUE(form.StatusTimer->isActive());
    EXPECT_EQ(form.StatusTimer->interval(), 100);
    EXPECT_EQ(form.Progress->maximum(), 1000);
    form.show();

    // The test calls the tick handler itself, so each stage runs at a known point without waiting
    // for the 100 ms timer. The label names the stage that this tick has just run: both upload
    // lines are already loaded here.
    form.StatusTimer_Timer();
    EXPECT_EQ(form.label->text(), "Decompiling: Loading program...");
    EXPECT_EQ(form.Progress->value(), 200);
    EXPECT_EQ(form.state().loadedCount, 2);
    form.StatusTimer_Timer();
    EXPECT_EQ(form.label->text(), "Decompiling: Decoding assembly...");
    EXPECT_EQ(form.Progress->value(), 500);
    EXPECT_EQ(ends, 0);
    form.StatusTimer_Timer();
    EXPECT_EQ(form.label->text(), "Decompiling: Creating file...");
    EXPECT_EQ(form.Progress->value(), 900);
    // The end is reported in the same tick as the last stage, with the bar at 900 of 1000.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_NE(read("DecompileOut.prg"), "<missing>");
}

TEST_F(FormFixture, CancelEndsTheCompileWithItsFailure) {
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", crlf({"HSPD=1000"}));
    CompilerForm form([this](int) { ++ends; });
    ASSERT_TRUE(form.Form_Load());
    form.show();
    QTest::mouseClick(form.Cancel, Qt::LeftButton);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_EQ(read("CompileOut.txt"), crlf({"Failed Compile!", "NONE", "Line: 0"}));
    form.StatusTimer_Timer();  // a late tick does nothing
    EXPECT_EQ(ends, 1);
}

TEST_F(FormFixture, ClosingTheWindowWritesTheResultLikeCancel) {
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"CV1", "CV2"}));
    CompilerForm form([this](int) { ++ends; });
    ASSERT_TRUE(form.Form_Load());
    form.show();
    // One tick loads the upload, so the window closes halfway through the job.
    form.StatusTimer_Timer();
    form.close();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_EQ(read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", ""}));
}

// Without a job file the load itself ends the run. The failure goes to CompileOut.txt and has no
// Line entry.
TEST_F(FormFixture, MissingJobEndsInTheLoad) {
    CompilerForm form([this](int) { ++ends; });
    EXPECT_FALSE(form.Form_Load());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_EQ(read("CompileOut.txt"), crlf({"Failed Compile!", "Could not find configuration file"}));
}

}  // namespace
