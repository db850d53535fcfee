// progcompiler: compiles or decompiles the job in progcompiler_setup.txt beside the program, writes its
// one result file and ends.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "progcompiler/CompilerForm.h"

namespace {

// Without a display (offscreen, or ZRN_NONINTERACTIVE set) nobody can close a message box: messages go
// to standard error and the run goes on.
class BatchMessages : public platform::UiBackend {
  public:
    void message(const std::string& text, const std::string& title) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    platform::FileChoice showOpen(const platform::FileDialogSetup&) override { return {}; }
    platform::FileChoice showSave(const platform::FileDialogSetup&) override { return {}; }
    int showModal(QDialog&) override { return 0; }
};

// A platform without a screen: nobody sees the window, so it is not shown (its timer runs the job all
// the same), and nothing is laid out or sized for it.
bool screenless() {
    const QString platformName = QGuiApplication::platformName();
    return platformName == "offscreen" || platformName == "minimal";
}

bool interactive() {
    const char* off = std::getenv("ZRN_NONINTERACTIVE");
    if (off && *off && std::string(off) != "0")
        return false;
    return !screenless();
}

// The folder the program was started from: a console starts it by its path in its EXE folder, which
// may be a link to the built program.
void useInvokedFolder(const char* argv0) {
    const std::string invoked = argv0 ? argv0 : "";
    const auto slash = invoked.rfind('/');
    if (slash == std::string::npos)
        return;  // found on PATH: the folder of the program file
    std::error_code ec;
    const auto folder = std::filesystem::absolute(invoked.substr(0, slash == 0 ? 1 : slash), ec);
    if (ec)
        return;
    std::string text = folder.lexically_normal().string();  // "./progcompiler" gives "/dir/"
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    platform::setProgramFolder(text);
}

// Status 1 when a result file could not be written (the reason went to the message box).
[[noreturn]] void endProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    useInvokedFolder(argc > 0 ? argv[0] : nullptr);
    QApplication app(argc, argv);
    platform::setAppTitle("progcompiler");
    if (!interactive())
        platform::setUiBackend(std::make_shared<BatchMessages>());
    CompilerForm form(endProcess);
    if (!form.Form_Load())
        return 0;
    if (!screenless())
        form.show();
    return app.exec();
}
