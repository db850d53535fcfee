/*
 * Starts the Qt application with SelectComForm as its first window and runs the event loop.
 */
#include <QApplication>

#include "platform/Ui.h"
#include "tcsconsole/SelectComForm.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tcsconsole");
    platform::setAppTitle("ZRN-TC-S");
    SelectComForm start;
    start.show();
    return QApplication::exec();
}
