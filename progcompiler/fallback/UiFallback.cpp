// Message boxes for the compiler while the suite's dialog seam is not built into the platform library:
// the same interface, the program's backend or a plain message box.
#include <QMessageBox>
#include <memory>

#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace platform {

namespace {
std::shared_ptr<UiBackend>& backend() {
    static std::shared_ptr<UiBackend> b;
    return b;
}
std::string& title() {
    static std::string t;
    return t;
}
}  // namespace

void setAppTitle(const std::string& t) {
    title() = t;
}
const std::string& appTitle() {
    return title();
}
void setUiBackend(std::shared_ptr<UiBackend> b) {
    backend() = std::move(b);
}

void MsgBox(const std::string& text) {
    MsgBox(text, appTitle());
}

void MsgBox(const std::string& text, const std::string& t) {
    if (backend()) {
        backend()->message(text, t);
        return;
    }
    QMessageBox::information(nullptr, toQString(t), toQString(text));
}

}  // namespace platform
