// The setup windows' file buttons: the chosen file read or written whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/Ui.h"

namespace setupFiles {

// A parameter file holds a few hundred bytes; a file above this is not read.
constexpr std::size_t kMaxFileBytes = 1 << 20;

struct Chosen {
    std::string name;
    std::string bytes;
};

// Where a window words its file messages apart from the setup windows' own.
struct Messages {
    // The bad-line message: "Error in line N of NAME!" when null.
    std::string (*badLine)(const std::string& name, int line) = nullptr;
    bool reportUnreadable = false;    // "File NAME could not be read." (else silent)
    bool reportWriteFailure = false;  // "The parameter file NAME could not be written." (else silent)
    // Other wordings of those two reports (null: the ones above).
    std::string (*unreadable)(const std::string& name) = nullptr;
    std::string (*writeFailure)(const std::string& name) = nullptr;
    // How the file's name appears in the messages of the open (null: as chosen).
    std::string (*fileName)(const std::string& name) = nullptr;
};

// Asks for a file to open. Cancel, an empty name or one with "*" end silently; a missing file, an empty
// one and one above kMaxFileBytes (not read) are reported; an unreadable one ends silently unless the
// messages report it.
std::optional<Chosen> ReadChosenFile(const platform::FileDialogSetup& dialog, const Messages& messages = {});

// A file whose line does not hold its value: nothing of it is taken.
void ReportBadLine(const std::string& name, int line, const Messages& messages = {});

// Asks for a file to open and parses it whole (parse gives the values or the first bad line);
// a bad line is reported. The parse's result, without values when nothing is to be taken.
template <class Parse>
auto OpenChosenFile(const platform::FileDialogSetup& dialog, Parse parse, const Messages& messages = {})
    -> decltype(parse(std::string())) {
    const auto file = ReadChosenFile(dialog, messages);
    if (!file)
        return {};
    auto parsed = parse(file->bytes);
    if (parsed.badLine > 0)
        ReportBadLine(file->name, parsed.badLine, messages);
    return parsed;
}

// Asks for a name and writes the bytes through a temporary file. Cancel and a name with "*" end
// silently, an empty name shows noNameMessage; a written file shows "Save Parameters to file done!".
void SaveChosenFile(const platform::FileDialogSetup& dialog, const std::string& noNameMessage,
                    const std::string& bytes, const Messages& messages = {});

}  // namespace setupFiles
