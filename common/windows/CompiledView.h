// The compiled-program view's pieces the consoles share: its list filled from CompileOut.txt and
// its save as a compiled-program listing (.cpg).
#pragma once

class QListWidget;

namespace compiledView {

// Fills the list with the lines of CompileOut.txt of the job folder, after what it held. False, with
// the list unchanged, when the file cannot be read (no compile has run yet).
bool LoadCompiledList(QListWidget& viewList);

// The Save button: writes every entry of the list as one line of the file chosen in the save dialog
// and shows "Save Done!". An empty name shows "No Program Name!"; a cancelled dialog, a name holding
// "*" and a failed write end without a message.
void SaveCompiledList(const QListWidget& viewList);

}  // namespace compiledView
