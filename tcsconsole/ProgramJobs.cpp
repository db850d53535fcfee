/*
 * Turns a loader operation and the link settings into job file lines, words the reasons for
 * refusing a job, and shows compiled output in a list. The functions keep no state, so the main
 * window and the editor share them.
 */
#include "tcsconsole/ProgramJobs.h"

#include <QListWidget>

#include "common/jobs/compileDecompile.h"
#include "common/core/CommandText.h"
#include "common/core/JobFiles.h"
#include "common/core/Numbers.h"
#include "platform/WidgetText.h"
#include "tcsconsole/StatusDecoders.h"

namespace tcsJobs {

// With Clear, port 3, baud 9600 and address 01, the lines include "BAU:9600", "DEV:01" and
// "OPE:CLEAR". Only an upload drops the blank after "LIN:".
std::vector<std::string> LoaderJobLines(Operation operation, int port, const std::string& baud,
                                        const std::string& address) {
    const bool upload = operation == Operation::Upload;
    const char* ope = upload ? "OPE:UPLOAD" : operation == Operation::Clear ? "OPE:CLEAR" : "OPE:DOWNLOAD";
    return {(upload ? "LIN:" : "LIN: ") + std::to_string(kCodeSpaceLines),
            "COM:SERIAL",
            "POR:" + numbers::blankText(port),
            "BAU:" + baud,
            "DEV:" + address,
            ope,
            "FIL:CompileOut.txt",
            std::string("MOD:") + kModel};
}

// Checks run in order and the first failure is returned: model name, address, baud rate. Values
// are compared as text, so "1" does not match "01".
std::string LinkMismatch(const std::string& nameReply, const std::string& baudReply,
                         const std::string& address, const std::string& baud) {
    const std::string quotedName = "\"" + commandText::Quoted(nameReply) + "\"";
    if (!tcsStatus::IsModelName(nameReply))
        return "The device answered \"DN\" with " + quotedName + ", which is no ZRN-TC-S name.";
    const std::string named = tcsStatus::AddressOfName(nameReply);
    if (named != address)
        return "The device answered \"DN\" with " + quotedName + " (address " + named +
               "), but the link is at address " + address + ".";
    const std::string rate = tcsStatus::BaudOfReply(baudReply);
    if (rate != baud)
        return "The device answered \"DB\" with \"" + commandText::Quoted(baudReply) + "\" (" +
               (rate.empty() ? std::string("no baud rate") : rate + " baud") + "), but the link runs at " +
               baud + " baud.";
    return "";
}

// Adds to what the list holds, so callers clear it first. The shorter of count and file wins:
// count 12 with 10 lines adds 10. An unreadable file adds nothing.
void FillCompiledList(QListWidget& list, std::int32_t count) {
    const auto lines = compileDecompile::ReadInputLines(compileDecompile::JobPath(compileDecompile::kCompileOut));
    if (!lines)
        return;
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(lines->size()); ++i)
        list.addItem(platform::toQString((*lines)[static_cast<std::size_t>(i)]));
}

// Download takes the default branch, which also gives each value a return.
std::string NothingDone(Operation operation) {
    switch (operation) {
        case Operation::Clear:
            return compileDecompile::kNothingErased;
        case Operation::Upload:
            return compileDecompile::kNothingUploaded;
        default:
            return compileDecompile::kNothingDownloaded;
    }
}

}  // namespace tcsJobs
