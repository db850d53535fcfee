/*
 * Runs the compile and the view of a program with what a Host hands in, keeping no state of its
 * own. ViewCompiled reads whatever compile output is on disk when it is called, so it does not
 * depend on CompileAll having run before it. The label and the polling flag may each be null.
 */
#include "common/windows/ProgramTools.h"

#include <QLabel>
#include <stdexcept>

#include "common/windows/ViewCompiledForm.h"
#include "common/jobs/compileDecompile.h"
#include "common/link/ReentryScope.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace programTools {

std::string LinesCaption(std::int32_t count) {
    return "Lines: " + (count >= 0 ? " " + std::to_string(count) : std::to_string(count));
}

void CompileAll(const Host& host) {
    compileDecompile::JobSetup setup;
    setup.compileJob = compileDecompile::CompilerJobLines(true, host.model);
    setup.source = host.source;
    QLabel* label = host.linesLabel;
    if (label)
        label->setText(platform::toQString(kNoLinesCaption));  // until this compile has a count
    setup.showLineCount = [label](std::int32_t n) {
        if (label)
            label->setText(platform::toQString(LinesCaption(n)));
    };
    compileDecompile::CompileProgram(setup);
}

std::string CompiledListing() {
    const auto lines =
        compileDecompile::ReadInputLines(compileDecompile::JobPath(compileDecompile::kCompileOut));
    if (!lines)
        throw std::runtime_error("no compiled program");
    std::string text;
    for (const std::string& line : *lines)
        text += line + "\r\n";
    return text;
}

void ViewCompiled(const Host& host) {
    bool noPause = false;
    // noPause stands in for a missing flag and is declared first, so it outlives the scope that
    // refers to it. The scope also covers the early return below.
    ReentryScope pause(host.pausePolling ? *host.pausePolling : noPause);
    std::string listing;
    try {
        listing = CompiledListing();
    } catch (const std::exception&) {
        return;
    }
    ViewCompiledForm view(host.owner);
    view.txt = listing;
    view.Form_Load();
    platform::ShowModal(view);
}

std::int32_t CountCompiledLines() {
    return compileDecompile::CountCompiledLines();
}

}  // namespace programTools
