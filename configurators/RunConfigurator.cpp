/*
 * Creates the Qt application and the main window, centres the window on the primary screen if
 * there is one, and returns the event loop's exit code.
 */
#include "RunConfigurator.h"

#include <QApplication>
#include <QScreen>

#include "configurators/frmMain.h"
#include "platform/Ui.h"

namespace configurator {

int RunConfigurator(int argc, char* argv[], Program program, const char* name) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    frmMain window(program);
    platform::setAppTitle(window.windowTitle().toStdString());
    // Settles the size that the centring below depends on.
    window.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}

}  // namespace configurator
