/*
 * Checks the help file, makes its path absolute and gives it to the installed opener, or to the
 * desktop when none is set. The opener is process-wide state, so setHelpOpener affects later calls
 * from anywhere.
 */
#include "platform/HelpViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

#include "platform/WidgetText.h"

namespace platform {

namespace {
std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> o;
    return o;
}
}  // namespace

void setHelpOpener(std::function<bool(const std::string& path)> o) {
    opener() = std::move(o);
}

void ShowHelpContents(const std::string& helpFile) {
    const QFileInfo info(toQString(helpFile));
    // A folder fails this test just as a missing path does.
    if (!info.isFile())
        throw std::runtime_error("Cannot open help file " + helpFile);
    const std::string path = fromQString(info.absoluteFilePath());
    const bool shown =
        opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(toQString(path)));
    if (!shown)
        throw std::runtime_error("No viewer for help file " + helpFile);
}

}  // namespace platform
