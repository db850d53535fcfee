#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/Ui.h"
#include "tests/support/ScriptedUi.h"

using platform::AskYesNo;
using platform::FileDialogSetup;
using platform::MsgBox;
using ::testing::StartsWith;
using testsupport::ScriptedUiScope;

namespace {

TEST(ScriptedUi, ExpectedMessagesPassInOrder) {
    ScriptedUiScope ui;
    platform::setAppTitle("HV Console");
    // The first expectation also fixes the title, which MsgBox takes from the application title
    // when given none. The second leaves it open, so "Other" passes.
    ui->expectMessage("Done!", "HV Console").expectMessage(StartsWith("Communication Error! "));
    MsgBox("Done!");
    MsgBox("Communication Error! port lost", "Other");
    platform::setAppTitle({});
    ASSERT_EQ(ui->messages().size(), 2u);
    EXPECT_EQ(ui->messages()[1].title, "Other");
}

TEST(ScriptedUi, UnexpectedMessageFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            MsgBox("No Response!");
        },
        "Unexpected message \"No Response!\"");
}

TEST(ScriptedUi, OtherMessageThanExpectedFailsTheTest) {
    // The macro demands exactly one failure, so the wrong message must not also be followed by a
    // report that "Done!" was never shown.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            ui->expectMessage("Done!");
            MsgBox("Failed Compile!");
        },
        "Message \"Failed Compile!\"");
}

TEST(ScriptedUi, MessageWithOtherTitleFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            ui->expectMessage("Done!", "Setup");
            MsgBox("Done!", "Terminal");
        },
        "has title \"Terminal\"");
}

TEST(ScriptedUi, MessageNeverShownFailsAtTheEnd) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            ui->expectMessage("Done!");
        },
        "Expected message not shown");
}

TEST(ScriptedUi, AllowAnyMessagesOnlyRecords) {
    ScriptedUiScope ui;
    ui->allowAnyMessages();
    MsgBox("one");
    MsgBox("two", "T");
    EXPECT_EQ(ui->messages(),
              (std::vector<testsupport::ScriptedUi::Message>{{"one", platform::appTitle()}, {"two", "T"}}));
}

TEST(ScriptedUi, QuestionsAreAnsweredFromTheScript) {
    ScriptedUiScope ui;
    ui->expectQuestion("Save changes?", true).expectQuestion(StartsWith("Erase"), false);
    EXPECT_TRUE(AskYesNo("Save changes?", "Editor"));
    EXPECT_FALSE(AskYesNo("Erase the program space?", "Editor"));
    EXPECT_EQ(ui->questions()[0].title, "Editor");
}

TEST(ScriptedUi, UnexpectedQuestionFailsAndIsAnsweredNo) {
    // Starts as true, so the false checked below can only have come from AskYesNo.
    bool answer = true;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            answer = AskYesNo("Quit?", "T");
        },
        "Unexpected question \"Quit?\"");
    EXPECT_FALSE(answer);
}

TEST(ScriptedUi, FileDialogsAnswerFromQueuesAndRecordTheirSpec) {
    ScriptedUiScope ui;
    // Answers are used up in the order queued: the same dialog gets a file the first time and a
    // cancel the second. The cancelled one is recorded as well, hence two open dialogs below.
    ui->answerOpen("/tmp/a.prg").cancelOpen().answerSave("/tmp/b.cpg");
    const FileDialogSetup dialog{"Open Program", "Program Files (*.prg)|*.prg", "Program.prg"};
    auto first = platform::ShowOpen(dialog);
    auto second = platform::ShowOpen(dialog);
    auto saved = platform::ShowSave({"Save", "", ""});
    EXPECT_FALSE(first.cancelled);
    EXPECT_EQ(first.fileName, "/tmp/a.prg");
    EXPECT_TRUE(second.cancelled);
    EXPECT_EQ(saved.fileName, "/tmp/b.cpg");
    ASSERT_EQ(ui->openDialogs().size(), 2u);
    EXPECT_EQ(ui->openDialogs()[0].filter, dialog.filter);
    EXPECT_EQ(ui->openDialogs()[0].initialName, "Program.prg");
}

TEST(ScriptedUi, UnexpectedFileDialogFailsAndCancels) {
    // Starts as not cancelled, so the check below shows that ShowSave's own result came back.
    platform::FileChoice c{false, "x"};
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            c = platform::ShowSave({"Save Terminal", "", ""});
        },
        "Unexpected save dialog \"Save Terminal\"");
    EXPECT_TRUE(c.cancelled);
}

// A small window with an OK button that accepts it.
class Child : public QDialog {
  public:
    Child() {
        // The script records a modal window under its object name and names it so in failures; the
        // button's name is what findChild looks for.
        setObjectName("Child");
        ok = new QPushButton("OK", this);
        ok->setObjectName("cmdOK");
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Owned by the dialog as its Qt parent, so it is not deleted here.
    QPushButton* ok;
};

TEST(ScriptedUi, TestActsInsideTheModalWindow) {
    ScriptedUiScope ui;
    bool wasShownModal = false;
    // The action runs inside ShowModal, while the window is up. Its click accepts the dialog,
    // which ends ShowModal with Accepted.
    ui->onModal([&](QDialog& w) {
        wasShownModal = w.isVisible() && QApplication::activeModalWidget() == &w;
        w.findChild<QPushButton*>("cmdOK")->click();
    });
    Child child;
    EXPECT_EQ(platform::ShowModal(child), QDialog::Accepted);
    EXPECT_TRUE(wasShownModal);
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(ui->modalWindows(), std::vector<std::string>{"Child"});
}

TEST(ScriptedUi, WindowLeftOpenIsClosedLikeByItsTitleBar) {
    ScriptedUiScope ui;
    // With no action the window is expected but nobody answers it; the script then closes it,
    // which gives Rejected.
    ui->onModal();
    Child child;
    EXPECT_EQ(platform::ShowModal(child), QDialog::Rejected);
    EXPECT_FALSE(child.isVisible());
}

TEST(ScriptedUi, ModalWindowsNestInScriptOrder) {
    ScriptedUiScope ui;
    std::vector<std::string> order;
    // The outer action opens the second window while it is itself still running, so that window
    // must get the next queued action, not this one again. Inner is closed once its action
    // returns, and the outer action then goes on.
    ui->onModal([&](QDialog&) {
        order.push_back("outer");
        Child inner;
        inner.setObjectName("Inner");
        platform::ShowModal(inner);
        order.push_back("outer again");
    });
    ui->onModal([&](QDialog& w) {
        order.push_back(w.objectName().toStdString());
        MsgBox("inside");
    });
    ui->expectMessage("inside");
    Child outer;
    platform::ShowModal(outer);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "Inner", "outer again"}));
}

TEST(ScriptedUi, UnexpectedModalWindowFailsAndIsNotShown) {
    // 99 is neither Accepted nor Rejected, so the check below proves that ShowModal set it.
    int result = 99;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiScope ui;
            Child child;
            result = platform::ShowModal(child);
        },
        "Unexpected modal window Child");
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST(Ui, AppTitleDefaultsToTheApplicationName) {
    platform::setAppTitle({});
    EXPECT_EQ(platform::appTitle(), QCoreApplication::applicationName().toStdString());
    platform::setAppTitle("ZRN-HV");
    EXPECT_EQ(platform::appTitle(), "ZRN-HV");
    platform::setAppTitle({});
}

TEST(Ui, FilterBecomesTheDialogsForm) {
    // Descriptions and patterns alternate between bars. Pairs are joined by ";;", semicolons
    // between patterns become spaces, and *.* becomes *. The pattern is added in brackets unless
    // the description already ends with it: "Listing (*.txt)" with *.cpg gets a second bracket. A
    // description without a pattern stays as it is.
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"", ""},
        {"Program Files (*.prg)|*.prg", "Program Files (*.prg)"},
        {"Program Files (*.prg)|*.prg|All Files (*.*)|*.*", "Program Files (*.prg);;All Files (*)"},
        {"Text|*.txt", "Text (*.txt)"},
        {"Parameter Files|*.par;*.dio", "Parameter Files (*.par *.dio)"},
        {"Listing (*.txt)|*.cpg", "Listing (*.txt) (*.cpg)"},
        {"Everything", "Everything"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qtFileFilter(c.filter), c.qt) << c.filter;
}

}  // namespace

namespace {

// Reads the real message box that is open and presses one of its buttons.
struct SeenBox {
    std::string title, text;
};
// Call this before the box opens: MsgBox and AskYesNo block, and the zero timer fires from the
// event loop the box runs. The caller's seen is held by reference and must live until then.
void pressWhenShown(SeenBox& seen, QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before the click, because the click closes the box.
        seen = {box->windowTitle().toStdString(), box->text().toStdString()};
        box->button(button)->click();
    });
}

TEST(RealUi, MessageBoxShowsTextAndTitle) {
    platform::setAppTitle("ZRN-HV Console");
    SeenBox seen;
    pressWhenShown(seen, QMessageBox::Ok);
    MsgBox("Reply <b>\xB0");
    EXPECT_EQ(seen.title, "ZRN-HV Console");
    EXPECT_EQ(seen.text, "Reply <b>\xC2\xB0");  // Latin-1 byte shown as its character
    platform::setAppTitle({});
}

TEST(RealUi, QuestionGivesTheButtonPressed) {
    SeenBox seen;
    pressWhenShown(seen, QMessageBox::Yes);
    EXPECT_TRUE(AskYesNo("Save?", "Editor"));
    EXPECT_EQ(seen.title, "Editor");
    // The timer fires once, so each question needs its own.
    pressWhenShown(seen, QMessageBox::No);
    EXPECT_FALSE(AskYesNo("Save?", "Editor"));
}

}  // namespace
