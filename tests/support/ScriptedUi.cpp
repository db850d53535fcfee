/*
 * Plays the user's part from queues a test fills beforehand. The expect, answer and onModal calls
 * append to them, and each call from the program is recorded, then served from the front of the
 * queue for its kind. Messages, questions, open dialogs, save dialogs and modal windows have
 * separate queues, so order is checked within a kind but not between kinds. A call that finds its
 * queue empty fails the test and gets a negative answer, so the program runs on. What is left at
 * the end is reported by verify, which the scope object calls before it takes the backend out.
 */
#include "tests/support/ScriptedUi.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <sstream>

namespace testsupport {

namespace {

std::string describe(const TextMatcher& m) {
    std::ostringstream os;
    m.DescribeTo(&os);
    return os.str();
}

bool matches(const TextMatcher& m, const std::string& s) {
    return m.Matches(s);
}

// A window without an object name goes by its class name, so failure texts and modalWindows() have
// something to show.
std::string windowName(const QDialog& w) {
    std::string name = w.objectName().toStdString();
    if (name.empty())
        name = w.metaObject()->className();
    return name;
}

}  // namespace

ScriptedUi& ScriptedUi::expectMessage(TextMatcher text) {
    expectedMessages_.push_back({std::move(text), std::nullopt});
    return *this;
}

ScriptedUi& ScriptedUi::expectMessage(TextMatcher text, TextMatcher title) {
    expectedMessages_.push_back({std::move(text), std::move(title)});
    return *this;
}

ScriptedUi& ScriptedUi::allowAnyMessages() {
    anyMessage_ = true;
    return *this;
}

ScriptedUi& ScriptedUi::expectQuestion(TextMatcher text, bool yes, std::function<void()> whileOpen) {
    expectedQuestions_.push_back({std::move(text), yes, std::move(whileOpen)});
    return *this;
}

ScriptedUi& ScriptedUi::answerOpen(std::string fileName) {
    openAnswers_.push_back({false, std::move(fileName)});
    return *this;
}

ScriptedUi& ScriptedUi::cancelOpen() {
    // A default FileChoice is the cancelled one, the same that answer() gives when nothing is
    // queued.
    openAnswers_.push_back({});
    return *this;
}

ScriptedUi& ScriptedUi::answerSave(std::string fileName) {
    saveAnswers_.push_back({false, std::move(fileName)});
    return *this;
}

ScriptedUi& ScriptedUi::cancelSave() {
    saveAnswers_.push_back({});
    return *this;
}

ScriptedUi& ScriptedUi::onModal(ModalAction action) {
    // An empty function becomes one that does nothing, because showModal calls the action
    // unchecked and an empty std::function would throw.
    modalActions_.push_back(action ? std::move(action) : [](QDialog&) {});
    return *this;
}

void ScriptedUi::verify() {
    for (const auto& m : expectedMessages_)
        ADD_FAILURE() << "Expected message not shown: " << describe(m.text);
    for (const auto& q : expectedQuestions_)
        ADD_FAILURE() << "Expected question not asked: " << describe(q.text);
    if (!openAnswers_.empty())
        ADD_FAILURE() << openAnswers_.size() << " open dialog answer(s) not used";
    if (!saveAnswers_.empty())
        ADD_FAILURE() << saveAnswers_.size() << " save dialog answer(s) not used";
    if (!modalActions_.empty())
        ADD_FAILURE() << modalActions_.size() << " modal window(s) not shown";
    // Emptying the queues keeps a second call, such as the one at the end of the scope, from
    // reporting the same items again.
    expectedMessages_.clear();
    expectedQuestions_.clear();
    openAnswers_.clear();
    saveAnswers_.clear();
    modalActions_.clear();
}

ScriptedUi& ScriptedUi::whileMessagesOpen(std::function<void()> action) {
    whileMessageOpen_ = std::move(action);
    return *this;
}

void ScriptedUi::message(const std::string& text, const std::string& title) {
    messages_.push_back({text, title});
    // The flag keeps a message raised by the action from starting the action again. Such an inner
    // message is matched first, since the outer one takes its expectation only after the action
    // returns.
    if (whileMessageOpen_ && !messageActionRuns_) {
        messageActionRuns_ = true;
        whileMessageOpen_();
        messageActionRuns_ = false;
    }
    // No expectation is consumed here, so one queued beside allowAnyMessages is still reported by
    // verify.
    if (anyMessage_)
        return;
    if (expectedMessages_.empty()) {
        ADD_FAILURE() << "Unexpected message \"" << text << "\" (title \"" << title << "\")";
        return;
    }
    // The expectation is used up even on a mismatch, so the next message is compared with the next
    // one in line. The title is looked at only when the text matched.
    const ExpectedMessage e = std::move(expectedMessages_.front());
    expectedMessages_.pop_front();
    if (!matches(e.text, text)) {
        ADD_FAILURE() << "Message \"" << text << "\" where one that " << describe(e.text) << " was expected";
    } else if (e.title && !matches(*e.title, title)) {
        ADD_FAILURE() << "Message \"" << text << "\" has title \"" << title << "\"; expected one that "
                      << describe(*e.title);
    }
}

bool ScriptedUi::askYesNo(const std::string& text, const std::string& title) {
    questions_.push_back({text, title});
    if (expectedQuestions_.empty()) {
        ADD_FAILURE() << "Unexpected question \"" << text << "\" (title \"" << title << "\"), answered No";
        return false;
    }
    // Taken off the queue before whileOpen runs, so a question asked from inside it meets the next
    // expectation.
    const ExpectedQuestion e = std::move(expectedQuestions_.front());
    expectedQuestions_.pop_front();
    // A wrong text fails the test but still gets the scripted answer.
    if (!matches(e.text, text)) {
        ADD_FAILURE() << "Question \"" << text << "\" where one that " << describe(e.text) << " was expected";
    }
    if (e.whileOpen)
        e.whileOpen();
    return e.yes;
}

platform::FileChoice ScriptedUi::answer(std::deque<platform::FileChoice>& queue, const char* kind,
                                        const platform::FileDialogSetup& dialog) {
    if (queue.empty()) {
        ADD_FAILURE() << "Unexpected " << kind << " dialog \"" << dialog.title << "\", cancelled";
        return {};
    }
    platform::FileChoice c = std::move(queue.front());
    queue.pop_front();
    return c;
}

platform::FileChoice ScriptedUi::showOpen(const platform::FileDialogSetup& dialog) {
    openDialogs_.push_back(dialog);
    return answer(openAnswers_, "open", dialog);
}

platform::FileChoice ScriptedUi::showSave(const platform::FileDialogSetup& dialog) {
    saveDialogs_.push_back(dialog);
    return answer(saveAnswers_, "save", dialog);
}

int ScriptedUi::showModal(QDialog& window) {
    // Recorded before the check, so an unexpected window is listed too.
    modalWindows_.push_back(windowName(window));
    if (modalActions_.empty()) {
        ADD_FAILURE() << "Unexpected modal window " << windowName(window) << ", not shown";
        return QDialog::Rejected;
    }
    ModalAction action = std::move(modalActions_.front());
    modalActions_.pop_front();
    // The action runs from inside the window's own event loop, as a user would act on it.
    QPointer<QDialog> w(&window);
    // Queued before exec() and delivered by its event loop, so the action finds the window open.
    // With the window as context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        &window,
        [w, action = std::move(action)] {
            action(*w);
            // The action may have closed or deleted the window. The guarded pointer covers
            // deletion, and a window already closed keeps the result the action gave it.
            if (w && w->isVisible())
                w->close();
            // A window can ignore close(); done() ends exec() regardless, so the test cannot hang
            // here.
            if (w && w->isVisible()) {
                ADD_FAILURE() << "Modal window " << windowName(*w) << " refused to close";
                w->done(QDialog::Rejected);
            }
        },
        Qt::QueuedConnection);
    return window.exec();
}

ScriptedUiScope::ScriptedUiScope() : ui_(std::make_shared<ScriptedUi>()) {
    platform::setUiBackend(ui_);
}

ScriptedUiScope::~ScriptedUiScope() {
    // Verified while the scope is still inside the test, so that failures count against it.
    ui_->verify();
    platform::setUiBackend(nullptr);
}

}  // namespace testsupport
