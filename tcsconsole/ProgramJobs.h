// The loader job lines the ZRN-TC-S console writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace tcsJobs {

inline constexpr const char* kModel = "ZRN-TC-S";
inline constexpr int kCodeSpaceLines = 510;

enum class Operation { Download, Clear, Upload };

// "LIN: 510" ("LIN:510" for an upload), "COM:SERIAL", "POR: n", "BAU:" baud, "DEV:" address, "OPE:...",
// "FIL:CompileOut.txt", "MOD:ZRN-TC-S".
std::vector<std::string> LoaderJobLines(Operation operation, int port, const std::string& baud,
                                        const std::string& address);

// A loader job goes to the verified link only: why the device's "DN" and "DB" replies do not name the
// link's address and baud rate (a message naming both), or "" when they do.
std::string LinkMismatch(const std::string& nameReply, const std::string& baudReply,
                         const std::string& address, const std::string& baud);

// The first `count` lines of CompileOut.txt into the list, after a successful compile.
void FillCompiledList(QListWidget& list, std::int32_t count);

// The line a refused job ends with: "Nothing was downloaded.", "Nothing was erased.", "Nothing was
// uploaded.".
std::string NothingDone(Operation operation);

}  // namespace tcsJobs
