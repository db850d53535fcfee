// The Open and Save buttons of the setup windows' parameter files that report every failure: the
// setup windows' file buttons with this wording. What the lines mean stays with each window.
#pragma once

#include <optional>
#include <string>

#include "common/controls/SetupFiles.h"
#include "platform/Ui.h"

namespace parameterFileButtons {

// Save: an empty name gives "No Parameter File Name!"; a cancelled dialog or a name holding "*" ends
// silently; the bytes are written through a temporary file, then "Save Parameters to file done!"; a
// failed write says so and leaves any earlier file as it was.
void SaveParameters(const platform::FileDialogSetup& dialog, const std::string& bytes);

// Open: the chosen file's name and bytes. Nothing for a cancelled dialog, an empty name or one holding
// "*" (silently), a missing file ("File " + name + " does not exist!") or an unreadable one.
using OpenedFile = setupFiles::Chosen;
std::optional<OpenedFile> OpenParameters(const platform::FileDialogSetup& dialog);

// A file whose line n cannot be taken: says so; nothing of the file was applied.
void ReportBadLine(const std::string& name, int line);

}  // namespace parameterFileButtons
