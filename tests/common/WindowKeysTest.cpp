// Escape in a main window and in a child window, pressed on the window and inside a text box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "common/windows/WindowKeys.h"

namespace {

// The dialog is declared first because the initialisers of box and text take its address. As their
// parent it also deletes both, so nothing here frees them.
struct Window {
    QDialog dialog;
    QLineEdit* box = new QLineEdit(&dialog);
    QPlainTextEdit* text = new QPlainTextEdit(&dialog);
    Window() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(text);
        // The tests judge by isVisible, which is true only once the dialog has been shown.
        dialog.show();
    }
};

TEST(WindowKeys, EscapeLeavesAMainWindowOpen) {
    Window w;
    windowKeys::IgnoreEscape(w.dialog);
    // Escape rejects and hides a QDialog by default. The casts give the list a single element
    // type, which the loop needs.
    for (QWidget* target : {static_cast<QWidget*>(&w.dialog), static_cast<QWidget*>(w.box),
                            static_cast<QWidget*>(w.text)}) {
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(w.dialog.isVisible());
        EXPECT_EQ(w.dialog.result(), 0);
    }
}

TEST(WindowKeys, EscapeInAChildWindowRunsItsClose) {
    Window w;
    int closes = 0;
    windowKeys::EscapeRuns(w.dialog, [&] { ++closes; });
    QTest::keyClick(w.box, Qt::Key_Escape);
    QTest::keyClick(w.text, Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(w.dialog.isVisible()) << "only the window's own Close decides";
    // Keys other than Escape must still reach the text box and must not run the close.
    QTest::keyClick(w.box, Qt::Key_A);
    EXPECT_EQ(w.box->text(), "a");
    EXPECT_EQ(closes, 2);
}

}  // namespace
