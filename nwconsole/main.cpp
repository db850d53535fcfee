/*
 * Creates the QApplication before the first window, as Qt widgets require, then runs the event
 * loop until exit.
 */
#include <QApplication>

#include "nwconsole/Form2.h"
#include "platform/Ui.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("nwconsole");
    platform::setAppTitle("ZRN-NW-L GUI");
    Form2 start;
    start.show();
    return QApplication::exec();
}
