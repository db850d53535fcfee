/*
 * Gives the shared setup file routines one set of messages, so that saving, opening and refusing a
 * file use the same wording.
 */
#include "ParameterFileButtons.h"

namespace parameterFileButtons {

namespace {
std::string badLineText(const std::string& name, int line) {
    return "Line " + std::to_string(line) + " of " + name + " holds no valid setting; nothing was loaded.";
}

// badLineText is handed over uncalled, since the name and line are known only once a file is
// refused.
const setupFiles::Messages kMessages{badLineText, true, true};
}  // namespace

void SaveParameters(const platform::FileDialogSetup& dialog, const std::string& bytes) {
    setupFiles::SaveChosenFile(dialog, "No Parameter File Name!", bytes, kMessages);
}

std::optional<OpenedFile> OpenParameters(const platform::FileDialogSetup& dialog) {
    return setupFiles::ReadChosenFile(dialog, kMessages);
}

void ReportBadLine(const std::string& name, int line) {
    setupFiles::ReportBadLine(name, line, kMessages);
}

}  // namespace parameterFileButtons
