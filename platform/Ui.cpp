/*
 * Routes message boxes, questions, file dialogs and modal windows through one replaceable
 * UiBackend: the free functions at the end ask ui() for the backend in force and forward to it,
 * with QtUi as the built-in one. MsgBox and AskYesNo also hold an OpenMessage while they wait,
 * which is what MessageOpen reads. The chosen title, the installed backend and the message count
 * are process-wide and unlocked, so these calls belong on the GUI thread. qtFileFilter is a pure
 * text conversion that QtUi applies to a dialog's filter.
 */
#include "Ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <optional>
#include <vector>

#include "WidgetText.h"

namespace platform {

namespace {

// An empty optional means no title was chosen; appTitle() then falls back to the application's
// name.
std::optional<std::string>& chosenTitle() {
    static std::optional<std::string> t;
    return t;
}

// Null when no window of the program is active; the dialog then opens as a top-level window.
QWidget* dialogParent() {
    return QApplication::activeWindow();
}

class QtUi : public UiBackend {
  public:
    void message(const std::string& text, const std::string& title) override {
        QMessageBox box(QMessageBox::NoIcon, toQString(title), toQString(text), QMessageBox::Ok,
                        dialogParent());
        // Left to itself the box guesses whether its text is rich text, and a message with
        // tag-like parts would be shown formatted instead of as written.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool askYesNo(const std::string& text, const std::string& title) override {
        QMessageBox box(QMessageBox::Question, toQString(title), toQString(text),
                        QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    }

    FileChoice showOpen(const FileDialogSetup& dialog) override {
        return choice(QFileDialog::getOpenFileName(dialogParent(), toQString(dialog.title),
                                                   toQString(dialog.initialName),
                                                   toQString(qtFileFilter(dialog.filter))));
    }

    FileChoice showSave(const FileDialogSetup& dialog) override {
        return choice(QFileDialog::getSaveFileName(dialogParent(), toQString(dialog.title),
                                                   toQString(dialog.initialName),
                                                   toQString(qtFileFilter(dialog.filter))));
    }

    int showModal(QDialog& window) override { return window.exec(); }

  private:
    // Qt reports a cancelled dialog as an empty name; a default FileChoice already has cancelled
    // set.
    static FileChoice choice(const QString& name) {
        if (name.isEmpty())
            return {};
        return {false, fromQString(name)};
    }
};

std::shared_ptr<UiBackend>& installed() {
    static std::shared_ptr<UiBackend> b;
    return b;
}

// A copy is held for the call, so a backend replaced from inside a dialog stays alive until it returns.
std::shared_ptr<UiBackend> ui() {
    static const std::shared_ptr<UiBackend> real = std::make_shared<QtUi>();
    return installed() ? installed() : real;
}

// Empty pieces are kept, so descriptions stay at even positions and patterns at odd ones:
// "A||B|*.b" gives "A", "", "B", "*.b".
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// The size test comes first because the unsigned subtraction would wrap for a tail longer than s.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// "*.prg;*.txt" -> "*.prg *.txt"; "*.*" (every file) -> "*".
std::string qtPatterns(const std::string& patterns) {
    std::string out;
    // The bound includes patterns.size(), where substr still gives an empty piece, and empty
    // pieces are skipped: "*.prg; *.*;" gives "*.prg *".
    for (size_t start = 0; start <= patterns.size();) {
        size_t semi = patterns.find(';', start);
        if (semi == std::string::npos)
            semi = patterns.size();
        std::string p = patterns.substr(start, semi - start);
        while (!p.empty() && p.front() == ' ')
            p.erase(p.begin());
        p = trimRight(p);
        if (p == "*.*")
            p = "*";
        if (!p.empty())
            out += (out.empty() ? "" : " ") + p;
        start = semi + 1;
    }
    return out;
}

}  // namespace

std::string qtFileFilter(const std::string& filter) {
    if (filter.empty())
        return {};
    const std::vector<std::string> parts = splitBars(filter);
    std::string out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string description = trimRight(parts[i]);
        // A last description without a pattern partner goes out as it is.
        if (i + 1 < parts.size()) {
            // The description usually repeats the patterns in parentheses; the dialog takes its
            // patterns from the last parentheses, so they are written once, in its form.
            const std::string patterns = qtPatterns(parts[i + 1]);
            // Both spellings are tried, as given and as converted. For "All Files (*.*)" with
            // "*.*" the first matches, leaving "All Files", and " (*)" is appended below.
            for (const std::string& shown : {"(" + parts[i + 1] + ")", "(" + patterns + ")"}) {
                if (endsWith(description, shown)) {
                    description = trimRight(description.substr(0, description.size() - shown.size()));
                    break;
                }
            }
            description += (description.empty() ? "(" : " (") + patterns + ")";
        }
        out += (out.empty() ? "" : ";;") + description;
    }
    return out;
}

void setAppTitle(const std::string& title) {
    if (title.empty()) {
        chosenTitle().reset();
    } else {
        chosenTitle() = title;
    }
}

// The reference is to shared storage that a later setAppTitle or appTitle call can rewrite, so
// copy the text to keep it.
const std::string& appTitle() {
    if (chosenTitle())
        return *chosenTitle();
    static std::string fromApplication;
    // Read afresh on each call, so a name set later is picked up; without an application object
    // the title is empty.
    fromApplication = QCoreApplication::instance() ? fromQString(QCoreApplication::applicationName()) : "";
    return fromApplication;
}

namespace {
// A count rather than a flag, because a box runs its own event loop and a handler there can open a
// second one: closing the inner takes 2 to 1, and MessageOpen stays true.
int& openMessages() {
    static int n = 0;
    return n;
}

// Counts the box as open while it is shown.
struct OpenMessage {
    OpenMessage() { ++openMessages(); }
    ~OpenMessage() { --openMessages(); }
};
}  // namespace

void MsgBox(const std::string& text) {
    MsgBox(text, appTitle());
}
void MsgBox(const std::string& text, const std::string& title) {
    OpenMessage open;
    ui()->message(text, title);
}
bool AskYesNo(const std::string& text, const std::string& title) {
    OpenMessage open;
    return ui()->askYesNo(text, title);
}
bool MessageOpen() {
    return openMessages() > 0;
}
FileChoice ShowOpen(const FileDialogSetup& dialog) {
    return ui()->showOpen(dialog);
}
FileChoice ShowSave(const FileDialogSetup& dialog) {
    return ui()->showSave(dialog);
}
int ShowModal(QDialog& window) {
    return ui()->showModal(window);
}

// Takes effect from the next call; a dialog already running finishes on the backend it started
// with.
void setUiBackend(std::shared_ptr<UiBackend> backend) {
    installed() = std::move(backend);
}

}  // namespace platform
