// Upload in, result file out: each cases/decompile/NAME.txt decompiled as its job says, compared byte for
// byte with cases/decompile/NAME.out. The upload is written as its compiled lines, one a line; for the
// record models the case writes them as the loader does: 36 address headers, then one six-byte record a
// line (with CR LF for KVX-44F and KVX-44S, without for KVX-44T), an empty line as six blanks.
#include "CaseFiles.h"
#include "progcompiler/lib/codec.h"

namespace {

using namespace casefiles;

std::string modelOf(const std::vector<std::string>& job) {
    for (const std::string& line : job) {
        if (line.rfind("MOD:", 0) == 0)
            return line.substr(4);
    }
    return {};
}

std::string uploadBytes(const std::string& model, const std::string& lines) {
    const int recordSize = compiler::binaryInputRecordSize(model);
    if (recordSize == 0)
        return withCrLf(lines);
    const std::string lineEnd = recordSize == 8 ? "\r\n" : "";
    std::string out;
    for (int n = 0; n < 36; ++n)
        out += std::string("^S\x00\xFF\xFF\xFF", 6) + lineEnd;
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string text = lines.substr(start, end - start);
        if (text.empty() || text == "$$$$$$") {
            out += text.empty() ? std::string(6, ' ') : text;
        } else {
            const auto record = compiler::encodeRecord(text);
            out.append(reinterpret_cast<const char*>(record->data()), 6);
        }
        out += lineEnd;
    }
    return out;
}

class DecompileCase : public CaseFolder {};

TEST_P(DecompileCase, GivesItsResultFile) {
    const std::string base = std::string(ZRN_COMPILE_CASES) + "/decompile/" + GetParam();
    const auto upload = platform::readFile(base + ".txt");
    const auto expected = platform::readFile(base + ".out");
    ASSERT_TRUE(upload && expected) << base;
    const CaseInput input = splitCase(*upload);
    ASSERT_FALSE(modelOf(input.job).empty()) << "no MOD line";
    write("UploadOut.txt", uploadBytes(modelOf(input.job), input.body));
    run(input.job, {"OPE:DECOMPILE", "FIL:UploadOut.txt"});
    EXPECT_EQ(read(compiler::kDecompileOutName), withCrLf(*expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecompileCase,
                         ::testing::ValuesIn(caseNames(std::string(ZRN_COMPILE_CASES) + "/decompile", ".txt")),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
