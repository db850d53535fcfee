#include "ProgramEnd.h"

#include <QApplication>
#include <QWidget>

namespace programEnd {

namespace {
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void EndProgram() {
    if (hook()) {
        hook()();
        return;
    }
    QApplication::exit(0);  // leaves every running event loop, the modal ones included
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void setEndProgramHook(std::function<void()> h) {
    hook() = std::move(h);
}

}  // namespace programEnd
