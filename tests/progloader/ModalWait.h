// Lets a modal window run at full speed until it closes itself (at most 30 s).
#pragma once

#include <gtest/gtest.h>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

namespace loadertest {

inline void runUntilClosed(QDialog& window) {
    if (!window.isVisible())
        return;
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(window.isVisible()) << "the window did not close by itself";
}

}  // namespace loadertest
