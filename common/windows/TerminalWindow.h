// Save and activation of the consoles' terminal windows, shared by every console.
#pragma once

#include <string>

class QPlainTextEdit;
class QWidget;

namespace terminalWindow {

// The transcript box's text as CR LF text (the box holds LF).
std::string PadText(const QPlainTextEdit& pad);

// Appends CR LF text at the end of the transcript box.
void AppendPadText(QPlainTextEdit& pad, const std::string& text);

// The bytes a transcript is saved as: the text, CR LF added unless it ends with LF, then the CR LF of
// the write. An empty transcript saves as an empty file.
std::string TranscriptFileBytes(const std::string& transcript);

// The Save button: asks for a file name and writes the transcript. A cancelled dialog, a name holding
// "*" and a failed write end without a message; an empty name gives "No Program Name!".
void SaveTranscript(const QPlainTextEdit& pad);

// Gives the command line the focus whenever the window becomes the active window.
void FocusOnActivate(QWidget& window, QWidget& sendText);

}  // namespace terminalWindow
