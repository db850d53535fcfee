#include "tcsconsole/ProgramJobs.h"

#include "common/core/Numbers.h"

namespace tcsJobs {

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

}  // namespace tcsJobs
