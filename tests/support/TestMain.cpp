// Test entry point: a QApplication for window tests (offscreen), then the GoogleTest cases.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Window tests never need a display; a developer's own setting (e.g. xcb to watch) is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
