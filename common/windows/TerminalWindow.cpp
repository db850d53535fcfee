/*
 * Supports a terminal window's transcript box: text goes in with LF line ends, comes back out as
 * CR LF text, and is written to a file the user picks. Saving runs through PadText and then
 * TranscriptFileBytes, so the blank line that ends a file is added in one place. A small event
 * filter separately keeps the focus on the command line. Nothing is kept between calls; the boxes
 * and windows belong to the caller.
 */
#include "TerminalWindow.h"

#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "common/controls/ProgramText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace terminalWindow {

namespace {

// Moves the focus to the command line on each activation of the window it watches.
class ActivationFocus : public QObject {
  public:
    // The window is the parent, so Qt deletes the filter along with it.
    ActivationFocus(QWidget& window, QWidget& sendText) : QObject(&window), sendText_(sendText) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            sendText_.setFocus();
        // The activation is only observed: the event still goes on to the window.
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& sendText_;
};

}  // namespace

std::string PadText(const QPlainTextEdit& pad) {
    return programText::BoxText(pad);
}

void AppendPadText(QPlainTextEdit& pad, const std::string& text) {
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf += c;
    // The box's own selection stays where it is; one that reaches the end would otherwise grow over
    // the appended text.
    const int anchor = pad.textCursor().anchor();
    // Both ends are noted before the insert, because Qt moves any cursor standing at the insertion
    // point along with the new text.
    const int position = pad.textCursor().position();
    QTextCursor cursor(pad.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(platform::toQString(lf));
    if (pad.textCursor().anchor() != anchor || pad.textCursor().position() != position) {
        QTextCursor kept(pad.document());
        // Anchor first, then position with KeepAnchor: this order also restores a selection that
        // was dragged backwards.
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        pad.setTextCursor(kept);
    }
}

std::string TranscriptFileBytes(const std::string& transcript) {
    if (transcript.empty())
        return {};
    std::string bytes = transcript;
    // "abc" and "abc\r\n" both give "abc\r\n\r\n".
    if (bytes.back() != '\n')
        bytes += "\r\n";
    return bytes + "\r\n";
}

void SaveTranscript(const QPlainTextEdit& pad) {
    programText::SaveFileAs({"Save Terminal Text As", "Terminal Text Files (*.txt)|*.txt", ""},
                            TranscriptFileBytes(PadText(pad)));
}

void FocusOnActivate(QWidget& window, QWidget& sendText) {
    window.installEventFilter(new ActivationFocus(window, sendText));
}

}  // namespace terminalWindow
