// progloader: reads its job from its own folder, runs it and leaves the result file there. It ends
// with status 1 when a result file could not be written.
#include <QApplication>
#include <QThreadPool>

#include "Initial.h"
#include "platform/Ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setAppTitle("progloader");
    // The window paints a bar and a label a few times a second. Qt spreads each larger fill over the
    // threads of this pool and waits for them: for areas this small, waking the threads costs more
    // than the fill. One thread keeps the hand-over to a single wake-up; the loader has no other use
    // for the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    Initial initial;
    return initial.Form_Load() ? 0 : 1;
}
