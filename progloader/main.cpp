// progloader: reads its job from its own folder, runs it and leaves the result file there.
#include <QApplication>

#include "Initial.h"
#include "platform/Ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setAppTitle("progloader");
    Initial initial;
    initial.Form_Load();
    return 0;
}
