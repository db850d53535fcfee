// The run's stage machine with stand-in stages: ticks, progress, results, failures and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "ProgramRun.h"
#include "platform/TextFile.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/run.h"
#include "tests/support/Printable.h"

namespace {

namespace fs = std::filesystem;
using compiler::CleanedProgram;
using compiler::CompiledProgram;
using compiler::CompileFailure;
using compiler::CompilerState;
using compiler::DecompiledProgram;
using compiler::LineStore;
using compiler::OpcodeTable;
using compiler::Target;
using compiler::TokenTable;
using compiler::WindowHooks;
using progtest::crlf;

// Gives each test its own temporary folder, window hooks that record what they are told, and
// stages that succeed at once. A test replaces the stages it cares about, writes the job and input
// files, calls runToEnd and then checks the files and the records.
class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp needs six X characters at the end and overwrites them in place with the unique
        // part, so the path is a modifiable string and is copied to folder only after the call.
        std::string templ = (fs::temp_directory_path() / "pcrun-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        state.folder = folder;
        state.window.progress = [this](std::int32_t v) { progress.push_back(v); };
        state.window.label = [this](const std::string& t) { labels.push_back(t); };
        state.window.messageBox = [this](const std::string& t) { messages.push_back(t); };
        // The way into the middle of a stage: when a stage lets events run, onYield can send ticks
        // or Cancel to the run just as the window would.
        state.window.yield = [this] {
            ++yields;
            if (onYield)
                onYield();
        };
        // Stand-in stages that succeed; each test changes what it needs.
        stages.clean = [this](std::string source, const WindowHooks&) {
            // Kept so that a test can check that the text of the program file reaches the first
            // stage unchanged.
            cleanedSource = source;
            return CleanedProgram();
        };
        stages.token = [](CleanedProgram, const WindowHooks&) { return TokenTable(); };
        stages.check = [](TokenTable tokens, const std::string&, const WindowHooks&) { return tokens; };
        // Takes the opcode from the target instead of a constant, which shows that the job's model
        // reaches this stage: for ZRN-HV the line becomes "&84$1000".
        stages.compile = [](const TokenTable&, const Target& target, const WindowHooks&) {
            return compiled({"&" + target.ops[compiler::Slot::HSPD_value] + "$1000", "XX"});
        };
        // The last line carries a line end of its own, which is why the written file has extra
        // empty lines after END.
        stages.decompile = [](LineStore, bool, const std::string&, const OpcodeTable&, const WindowHooks&) {
            return decoded({"HSPD=1000", "END\r\n"}, true);
        };
        stages.addSpace = [](LineStore lines, const WindowHooks&) { return lines; };
    }
    void TearDown() override { fs::remove_all(folder); }

    static CompiledProgram compiled(const std::vector<std::string>& lines) {
        CompiledProgram program;
        program.lines = lines;
        return program;
    }
    // Passing false for ok imitates a decoder that gave up without throwing.
    static DecompiledProgram decoded(const std::vector<std::string>& lines, bool ok) {
        DecompiledProgram program;
        program.lines = lines;
        program.ok = ok;
        return program;
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // reports its own failures too.
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder + "/" + name, bytes));
    }
    // A missing file gives a marker instead of an empty string, so it cannot be mistaken for an
    // empty file in a comparison.
    std::string read(const std::string& name) {
        auto b = platform::readFile(folder + "/" + name);
        return b ? *b : "<missing>";
    }
    bool exists(const std::string& name) { return fs::exists(folder + "/" + name); }

    // Loads and ticks until the run ends (at most 10 ticks); returns the number of ticks.
    int runToEnd() {
        // The run is stored in a member, not a local, because the Cancel tests reach it through
        // onYield while one of its stages is still running.
        run = std::make_unique<compiler::Run>(
            state,
            [this](int status) {
                // Counted, not just flagged, so that a test can show the end is reported once even
                // after two Cancels.
                ++ends;
                endStatus = status;
            },
            [this] { ++timerStops; }, stages);
        // Loading comes before the first tick and is not counted as one.
        run->load();
        int ticks = 0;
        // The limit makes a run that never ends fail on its tick count instead of hanging the test
        // program.
        while (!run->ended() && ticks < 10) {
            run->tick();
            ++ticks;
        }
        return ticks;
    }

    std::string folder;
    std::string cleanedSource = "<not cleaned>";  // what the clean stage was given
    CompilerState state;
    compiler::Stages stages;
    // Declared after state and stages, so it is destroyed before them.
    std::unique_ptr<compiler::Run> run;
    std::vector<std::int32_t> progress;
    std::vector<std::string> labels;
    std::vector<std::string> messages;
    std::function<void()> onYield;
    int yields = 0, ends = 0, timerStops = 0;
    // No run ends with -1, so this value means that the end was never reported.
    int endStatus = -1;
};

// Each of the four stages takes one tick. The progress list is compared in full, so a missing,
// repeated or misplaced step fails the test.
TEST_F(RunFixture, CompileTakesFourTicksAndWritesTheProgram) {
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", crlf({"HSPD=1000", "END"}));
    EXPECT_EQ(runToEnd(), 4);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(progress, (std::vector<std::int32_t>{200, 400, 600, 800, 900, 1000}));
    EXPECT_EQ(read("CompileOut.txt"), crlf({"&84$1000", "XX", ""}));
    // The count includes the empty last line: "&84$1000", "XX" and the empty one make 3.
    EXPECT_EQ(read("CompileOut_LineCount.txt"), crlf({"3"}));
    EXPECT_EQ(cleanedSource, crlf({"HSPD=1000", "END"}));
    EXPECT_EQ(labels.front(), "Compiling: Loading file...");
    EXPECT_EQ(labels.back(), "Compiling: Creating file...");
    EXPECT_TRUE(messages.empty());
}

// The decoder runs in the second tick, as the decoder failure test below shows by ending there.
// The third tick finishes the text and writes it.
TEST_F(RunFixture, DecompileTakesThreeTicks) {
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"&84$1000", "XX", ""}));
    EXPECT_EQ(runToEnd(), 3);
    EXPECT_EQ(progress, (std::vector<std::int32_t>{200, 500, 700, 900}));
    EXPECT_EQ(read("DecompileOut.prg"), "HSPD=1000\r\nEND\r\n\r\n\r\n");
    EXPECT_FALSE(exists("CompileOut.txt"));
}

// The tick count equals the stage number, because each stage has a tick to itself and a failure
// ends the run within that tick.
struct StageFailure {
    const char* name;
    int failingStage;  // 1 clean .. 4 compile
    int ticks;
};
void PrintTo(const StageFailure& c, std::ostream* os) {
    *os << "stage " << c.failingStage << ", " << c.ticks << " ticks";
}

// Adds the parameter through WithParamInterface because RunFixture is already a test class;
// TestWithParam would bring in a second test base.
class FailingStage : public RunFixture, public ::testing::WithParamInterface<StageFailure> {};

TEST_P(FailingStage, WritesMessageAndLineAndNoLineCount) {
    const int failing = GetParam().failingStage;
    // Throws only for the stage under test. The other stages call it too and simply carry on.
    const auto failAt = [failing](int stage) {
        if (stage == failing)
            throw CompileFailure("Syntax Error!", 7);
    };
    // In each of these returns the comma operator runs failAt first. If it throws, nothing is
    // returned; otherwise the value on the right is the stage's result.
    stages.clean = [=](std::string, const WindowHooks&) { return failAt(1), CleanedProgram(); };
    stages.token = [=](CleanedProgram, const WindowHooks&) { return failAt(2), TokenTable(); };
    stages.check = [=](TokenTable t, const std::string&, const WindowHooks&) { return failAt(3), t; };
    stages.compile = [=](const TokenTable&, const Target&, const WindowHooks&) {
        return failAt(4), CompiledProgram();
    };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", "HSPD=1000");
    write("CompileOut_LineCount.txt", crlf({"17"}));  // an earlier compile's
    EXPECT_EQ(runToEnd(), GetParam().ticks);
    EXPECT_EQ(read("CompileOut.txt"), crlf({"Failed Compile!", "Syntax Error!", "Line: 7"}));
    // The old count of 17 must be removed, not just left unchanged, or it would seem to belong to
    // the failed compile.
    EXPECT_FALSE(exists("CompileOut_LineCount.txt"));
}

INSTANTIATE_TEST_SUITE_P(Stages, FailingStage,
                         ::testing::Values(StageFailure{"Clean", 1, 1}, StageFailure{"Token", 2, 2},
                                           StageFailure{"Check", 3, 3}, StageFailure{"Compile", 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunFixture, RunTimeFailureInAStageStillWritesTheResult) {
    // Calling at(1) on an empty string throws std::out_of_range. Unlike CompileFailure it carries
    // no source line, so the result says "Line: 0".
    stages.check = [](TokenTable t, const std::string&, const WindowHooks&) {
        (void)std::string().at(1);
        return t;
    };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", "X");
    EXPECT_EQ(runToEnd(), 3);
    EXPECT_EQ(ends, 1);
    // The wording of the exception differs between standard libraries, so the middle line is only
    // checked not to be "NONE", the text a cancelled compile writes there.
    const auto lines = platform::splitLinesCR(read("CompileOut.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Failed Compile!");
    EXPECT_NE(lines[1], "NONE");  // the failure's description
    EXPECT_EQ(lines[2], "Line: 0");
}

// A stage that runs out of memory fails the run with the compiler's own failure result.
TEST_F(RunFixture, OutOfMemoryIsAFailureResult) {
    const auto outOfMemory = [] { throw std::bad_alloc(); };
    // One row per stage that runs out of memory. Only that stage's function is set; the empty ones
    // do nothing.
    struct Case {
        const char* stage;
        bool compile;
        std::function<void()> clean, compile_, decompile, addSpace;
    };
    const std::string compileFailure =
        crlf({"Failed Compile!", "Out of memory! The program is too large to compile.", "Line: 0"});
    const std::string decompileFailure =
        crlf({"FAILED DECOMPILE", "Out of memory! The program is too large to decompile."});
    const Case cases[] = {
        {"clean", true, outOfMemory, {}, {}, {}},
        {"compile", true, {}, outOfMemory, {}, {}},
        {"decompile", false, {}, {}, outOfMemory, {}},
        {"indentation", false, {}, {}, {}, outOfMemory},
    };
    for (const Case& c : cases) {
        // All rounds share one fixture, so what the previous run left in the state must go. This
        // also drops the folder and the hooks, and only the two this test needs are set again.
        state = CompilerState();
        state.folder = folder;
        state.window.messageBox = [this](const std::string& t) { messages.push_back(t); };
        // Calling an empty std::function would throw bad_function_call and fail the run for the
        // wrong reason, so empty entries are skipped.
        const auto maybe = [](const std::function<void()>& f) {
            if (f)
                f();
        };
        // These lambdas hold references to c and maybe, which end with the round. That works
        // because runToEnd finishes inside the round and the next round replaces them.
        stages.clean = [&](std::string, const WindowHooks&) { return maybe(c.clean), CleanedProgram(); };
        stages.compile = [&](const TokenTable&, const Target&, const WindowHooks&) {
            return maybe(c.compile_), compiled({"XX"});
        };
        stages.decompile = [&](LineStore, bool, const std::string&, const OpcodeTable&, const WindowHooks&) {
            return maybe(c.decompile), decoded({"END"}, true);
        };
        stages.addSpace = [&](LineStore lines, const WindowHooks&) { return maybe(c.addSpace), lines; };
        write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", c.compile ? "OPE:COMPILE" : "OPE:DECOMPILE",
                                              c.compile ? "FIL:Program.prg" : "FIL:UploadOut.txt"}));
        write("Program.prg", "END");
        write("UploadOut.txt", crlf({"XX", "XX", ""}));
        // Written anew in each round, since a failed compile deletes it.
        write("CompileOut_LineCount.txt", crlf({"17"}));
        runToEnd();
        // A failure that could be written to the result file still ends with status 0; status 1 is
        // for a result that could not be written.
        EXPECT_EQ(endStatus, 0) << c.stage;
        if (c.compile) {
            EXPECT_EQ(read("CompileOut.txt"), compileFailure) << c.stage;
            EXPECT_FALSE(exists("CompileOut_LineCount.txt")) << c.stage;
        } else {
            EXPECT_EQ(read("DecompileOut.prg"), decompileFailure) << c.stage;
        }
        EXPECT_TRUE(messages.empty()) << c.stage;
    }
}

TEST_F(RunFixture, RunTimeFailureInTheDecoderFailsTheDecompile) {
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the stage.
    stages.decompile = [](LineStore, bool, const std::string&, const OpcodeTable&,
                          const WindowHooks&) -> DecompiledProgram { throw std::overflow_error("Overflow"); };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"CV1", "CV2"}));
    EXPECT_EQ(runToEnd(), 2);
    EXPECT_EQ(read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", "Overflow"}));
}

TEST_F(RunFixture, DecoderThatStopsEarlyFailsTheDecompile) {
    // No exception here, only ok set to false, so the failure has no description and its second
    // line is empty. The line already decoded must not appear in the result.
    stages.decompile = [](LineStore, bool, const std::string&, const OpcodeTable&, const WindowHooks&) {
        return decoded({"HSPD=1000"}, false);
    };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"CV1", "CV2"}));
    runToEnd();
    EXPECT_EQ(read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", ""}));
}

TEST_F(RunFixture, FailedEncodeFailsTheCompileWithItsMessage) {
    // The stage itself succeeds; the failure comes afterwards, when its lines are turned into the
    // output form and the second one, "&300$1", is refused.
    stages.compile = [](const TokenTable&, const Target&, const WindowHooks&) {
        return compiled({"&84$1000", "&300$1", "XX"});
    };
    write("progcompiler_setup.txt", crlf({"MOD:KVX-44F", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", "X");
    // An old result longer than the failure text: any of it left behind would show in the
    // comparison below.
    write("CompileOut.txt", std::string(400, 'x'));
    runToEnd();
    ASSERT_EQ(messages.size(), 1u);
    // This failure is shown in a message box as well as written to the file, unlike running out of
    // memory, which is only written.
    EXPECT_EQ(messages[0], "Invalid opcode in instruction: &300$1");
    EXPECT_EQ(read("CompileOut.txt"),
              crlf({"Failed Compile!", "Invalid opcode in instruction: &300$1", "Line: 0"}));
    EXPECT_FALSE(exists("CompileOut_LineCount.txt"));
}

TEST_F(RunFixture, BinaryProgramCarriesTheStartAddresses) {
    stages.compile = [](const TokenTable&, const Target&, const WindowHooks&) {
        // Five program lines with start addresses for program 1 and subroutine 31 only, so both
        // set and unset addresses appear in the output.
        CompiledProgram program = compiled({"PS1", "&84$-1", "XX", "SS31", "SE"});
        program.prgStart[1] = 37;
        program.subStart[31] = 0x123456;
        return program;
    };
    write("progcompiler_setup.txt", crlf({"MOD:KVX-44S", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", "X");
    runToEnd();
    const std::string out = read("CompileOut.txt");
    // Every record is 8 bytes: 36 start addresses, 5 program lines and 1 closing record give 42
    // records, or 336 bytes.
    ASSERT_EQ(out.size(), (36u + 5u + 1u) * 8u);
    // Addresses are written lowest byte first, so 37 becomes 25 00 00 in hex. The explicit length
    // of 8 is needed because the string would otherwise end at the first zero byte.
    EXPECT_EQ(out.substr(8, 8), std::string("^P\x01\x25\x00\x00\r\n", 8));
    // Program 0 was given no start, which is written as three FF bytes.
    EXPECT_EQ(out.substr(0, 8), std::string("^P\x00\xFF\xFF\xFF\r\n", 8));
    // Subroutine 31 is record 35, that is 4 + 31. Its number is 1F in hex, and 0x123456 comes out
    // as 56 34 12.
    EXPECT_EQ(out.substr(35 * 8, 8), std::string("^S\x1F\x56\x34\x12\r\n", 8));
    // Program lines follow the 36 address records, so the second line is record 37. Opcode 84 is
    // the byte 54 in hex, and the value -1 fills four bytes with FF.
    EXPECT_EQ(out.substr(37 * 8, 8), std::string("&\x54\xFF\xFF\xFF\xFF\r\n", 8));
    EXPECT_EQ(out.substr(41 * 8), "$$$$$$\r\n");
    // The count is 36 + 5 = 41; the closing record is left out.
    EXPECT_EQ(read("CompileOut_LineCount.txt"), crlf({"41"}));
}

TEST_F(RunFixture, CancelDuringAStageWritesTheFailureOnceAndIgnoresTicks) {
    // The compile stage yields; during the yield a tick arrives and then Cancel is clicked.
    stages.compile = [this](const TokenTable&, const Target&, const WindowHooks& window) {
        // Set inside the stage, so the tick and the clicks arrive only once the compile is under
        // way.
        onYield = [this] {
            run->tick();  // must not start a stage
            run->Cancel_Click();
            run->Cancel_Click();
        };
        window.letEventsRun();
        // The stage still returns a good program after Cancel. The run must ignore it and keep the
        // failure result.
        return compiled({"&84$1000", "XX"});
    };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}));
    write("Program.prg", "X");
    runToEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(read("CompileOut.txt"), crlf({"Failed Compile!", "NONE", "Line: 0"}));
    EXPECT_FALSE(exists("CompileOut_LineCount.txt"));
}

TEST_F(RunFixture, CancelDuringADecompileWritesTheFailure) {
    stages.decompile = [this](LineStore, bool, const std::string&, const OpcodeTable&,
                              const WindowHooks& window) {
        // The decoder also finishes normally after the click, with ok set to true, yet the file
        // must hold the failure.
        onYield = [this] { run->Cancel_Click(); };
        window.letEventsRun();
        return decoded({"HSPD=1000"}, true);
    };
    write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"}));
    write("UploadOut.txt", crlf({"CV1", "CV2"}));
    runToEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", ""}));
}

// A result that cannot be written is said in the message and in the exit status.
TEST_F(RunFixture, UnwritableResultEndsWithStatusOne) {
    const struct {
        const char* operation;
        const char* result;
    } cases[] = {{"OPE:COMPILE", "CompileOut.txt"}, {"OPE:DECOMPILE", "DecompileOut.prg"}};
    // Needed before every run in this test, since messages are counted per run and the state still
    // holds the previous run's data.
    const auto freshState = [this] {
        messages.clear();
        state = CompilerState();
        state.folder = folder;
        state.window.messageBox = [this](const std::string& t) { messages.push_back(t); };
    };
    for (const auto& c : cases) {
        freshState();
        write("progcompiler_setup.txt", crlf({"MOD:ZRN-HV", c.operation, "FIL:Program.prg"}));
        write("Program.prg", crlf({"&84$1000", "XX", ""}));
        fs::create_directory(folder + "/" + c.result);  // a folder where the file belongs
        runToEnd();
        EXPECT_EQ(endStatus, 1) << c.operation;
        ASSERT_EQ(messages.size(), 1u) << c.operation;
        EXPECT_EQ(messages[0], "Could not write " + folder + "/" + c.result + ": not a file");
        // The folder must go before the last run below, which has to be able to write its result.
        fs::remove(folder + "/" + c.result);
    }
    freshState();
    runToEnd();
    EXPECT_EQ(endStatus, 0);
    EXPECT_EQ(read("DecompileOut.prg"), "HSPD=1000\r\nEND\r\n\r\n\r\n");
}

}  // namespace
