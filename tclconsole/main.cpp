/*
 * Shows the start window and runs Qt's event loop; the window lives until the loop returns.
 */
#include <QApplication>

#include "platform/Ui.h"
#include "tclconsole/SelectComForm.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tclconsole");
    platform::setAppTitle("ZRN-TC-L GUI");
    SelectComForm start;
    start.show();
    return QApplication::exec();
}
