#include <QApplication>

#include "hvconsole/CommType.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("hvconsole");
    platform::setAppTitle("ZRN-HV GUI");
    CommType start(modVeltrunic::Link());
    start.show();
    return QApplication::exec();
}
