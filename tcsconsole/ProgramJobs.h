// The loader job lines the ZRN-TC-S console writes.
#pragma once

#include <string>
#include <vector>

namespace tcsJobs {

inline constexpr const char* kModel = "ZRN-TC-S";
inline constexpr int kCodeSpaceLines = 510;

enum class Operation { Download, Clear, Upload };

// "LIN: 510" ("LIN:510" for an upload), "COM:SERIAL", "POR: n", "BAU:" baud, "DEV:" address, "OPE:...",
// "FIL:CompileOut.txt", "MOD:ZRN-TC-S".
std::vector<std::string> LoaderJobLines(Operation operation, int port, const std::string& baud,
                                        const std::string& address);

}  // namespace tcsJobs
