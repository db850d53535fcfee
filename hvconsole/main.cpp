#include <QApplication>

#include "hvconsole/CommType.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("hvconsole");
    platform::setAppTitle("ZRN-HV GUI");
    modVeltrunic::MainLink link;  // the console's link, handed on to each window
    CommType start(link);
    start.show();
    return QApplication::exec();
}
