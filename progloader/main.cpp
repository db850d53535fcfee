// progloader: reads its job from its own folder, runs it and leaves the result file there. It ends
// with status 1 when a result file could not be written.
#include <QApplication>

#include "Initial.h"
#include "platform/Ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setAppTitle("progloader");
    Initial initial;
    return initial.Form_Load() ? 0 : 1;
}
