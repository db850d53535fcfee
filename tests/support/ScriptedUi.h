// The scripted stand-in for messages, questions, file dialogs and modal windows.
//
//   testsupport::ScriptedUiScope ui;           // installed until the end of the scope
//   ui->expectMessage("Done!");
//   ui->expectQuestion("Save changes?", true);
//   ui->answerOpen("/tmp/x/Program.prg");
//   ui->onModal([](QDialog& w) { ... click inside w ... });
//
// Every message and question must have been expected, in order, and every expectation must be
// met by the end of the scope; anything else fails the running test. Each call is recorded.
#pragma once

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace testsupport {

using TextMatcher = ::testing::Matcher<const std::string&>;

class ScriptedUi : public platform::UiBackend {
  public:
    struct Message {
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };
    using ModalAction = std::function<void(QDialog&)>;

    // The next message must match; the title is checked only when given.
    ScriptedUi& expectMessage(TextMatcher text);
    ScriptedUi& expectMessage(TextMatcher text, TextMatcher title);
    // Records messages without checking them (questions stay checked).
    ScriptedUi& allowAnyMessages();
    // Runs while each message is shown, before it is closed (what the program's timers do meanwhile).
    ScriptedUi& whileMessagesOpen(std::function<void()> action);

    // The next Yes/No question must match; it is answered Yes when yes is true. whileOpen runs while
    // the question is shown, before it is answered (what the user's pause lets the program do).
    ScriptedUi& expectQuestion(TextMatcher text, bool yes, std::function<void()> whileOpen = {});

    // Answers of the next open and save dialogs, in order.
    ScriptedUi& answerOpen(std::string fileName);
    ScriptedUi& cancelOpen();
    ScriptedUi& answerSave(std::string fileName);
    ScriptedUi& cancelSave();

    // The next modal window is shown and the action runs inside it; a window the action leaves
    // open is then closed like by its title bar. Without an action the window closes at once.
    ScriptedUi& onModal(ModalAction action = {});

    // What the program showed, in order.
    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<Message>& questions() const { return questions_; }
    const std::vector<platform::FileDialogSetup>& openDialogs() const { return openDialogs_; }
    const std::vector<platform::FileDialogSetup>& saveDialogs() const { return saveDialogs_; }
    const std::vector<std::string>& modalWindows() const { return modalWindows_; }  // object names

    // Fails the running test for every expectation not met so far, and forgets them.
    void verify();

    void message(const std::string& text, const std::string& title) override;
    bool askYesNo(const std::string& text, const std::string& title) override;
    platform::FileChoice showOpen(const platform::FileDialogSetup& dialog) override;
    platform::FileChoice showSave(const platform::FileDialogSetup& dialog) override;
    int showModal(QDialog& window) override;

  private:
    struct ExpectedMessage {
        TextMatcher text;
        std::optional<TextMatcher> title;
    };
    struct ExpectedQuestion {
        TextMatcher text;
        bool yes;
        std::function<void()> whileOpen;
    };

    static platform::FileChoice answer(std::deque<platform::FileChoice>& queue, const char* kind,
                                       const platform::FileDialogSetup& dialog);

    std::deque<ExpectedMessage> expectedMessages_;
    bool anyMessage_ = false;
    std::function<void()> whileMessageOpen_;
    bool messageActionRuns_ = false;
    std::deque<ExpectedQuestion> expectedQuestions_;
    std::deque<platform::FileChoice> openAnswers_;
    std::deque<platform::FileChoice> saveAnswers_;
    std::deque<ModalAction> modalActions_;

    std::vector<Message> messages_;
    std::vector<Message> questions_;
    std::vector<platform::FileDialogSetup> openDialogs_;
    std::vector<platform::FileDialogSetup> saveDialogs_;
    std::vector<std::string> modalWindows_;
};

// Installs a fresh ScriptedUi for its lifetime; at its end checks that every expectation was met
// and restores the real dialogs.
class ScriptedUiScope {
  public:
    ScriptedUiScope();
    ~ScriptedUiScope();
    ScriptedUiScope(const ScriptedUiScope&) = delete;
    ScriptedUiScope& operator=(const ScriptedUiScope&) = delete;

    ScriptedUi* operator->() const { return ui_.get(); }
    ScriptedUi& operator*() const { return *ui_; }

  private:
    std::shared_ptr<ScriptedUi> ui_;
};

}  // namespace testsupport
