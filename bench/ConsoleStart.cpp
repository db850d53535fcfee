// Starts a console as its user does and opens its serial link from the start window, for bench/run:
//     console_start hvconsole FOLDER COMn BAUD ADDRESS
// FOLDER takes the console's settings files, so the build's own stay as they are. Runs until ended.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "hvconsole/CommType.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

int main(int argc, char* argv[]) {
    if (argc != 6 || std::string(argv[1]) != "hvconsole") {
        std::fprintf(stderr, "usage: console_start hvconsole FOLDER COMn BAUD ADDRESS\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(argv[1]);
    platform::setProgramFolder(argv[2]);
    platform::setAppTitle("ZRN-HV GUI");
    CommType start(modVeltrunic::Link());
    start.show();
    start.combo->setCurrentText(argv[3]);
    start.baudCom->setCurrentText(argv[4]);
    start.DeviceIDCombo->setCurrentText(argv[5]);
    QTimer::singleShot(0, &start, [&start] { start.Command25_Click(); });
    return QApplication::exec();
}
