// The example program the README and the demo hand a newcomer compiles for its model, and its compiled
// program decompiles and compiles again to the same bytes.
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "platform/TextFile.h"

namespace {

using progtest::ProgramRun;

TEST(ExamplePrograms, MoveCompilesForTheZrnHv) {
    const auto source = platform::readFile(ZRN_SOURCE_DIR "/examples/Move.prg");
    ASSERT_TRUE(source.has_value());
    ProgramRun p;
    p.write("Move.prg", *source);
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Move.prg"});
    ASSERT_TRUE(p.run());
    const std::string compiled = p.read("CompileOut.txt");
    EXPECT_EQ(compiled.find("Failed"), std::string::npos) << compiled;
    EXPECT_EQ(compiled.rfind("PS0\r\n", 0), 0u) << compiled;  // thread 0's program

    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run());
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:DecompileOut.prg"});
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"), compiled);
}

}  // namespace
