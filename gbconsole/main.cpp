/*
 * Starts the ZRN-GB console: it shows the main window first and lets a zero-delay timer run
 * Form_Load inside the event loop.
 */
#include <QApplication>
#include <QTimer>

#include "common/windows/ProgramEnd.h"
#include "gbconsole/MainControlForm.h"
#include "platform/Ui.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("gbconsole");
    platform::setAppTitle("ZRN-GB GUI");
    MainControlForm main;
    main.show();
    QTimer::singleShot(0, &main, [&main] { main.Form_Load(); });
    return QApplication::exec();
}
