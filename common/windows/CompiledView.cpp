/*
 * Moves compiled-program lines between a list widget and text files: loading appends one item per
 * line read, and saving gathers the items' text in list order and passes it, joined with CRLF, to
 * the shared save dialog.
 */
#include "common/windows/CompiledView.h"

#include <QListWidget>

#include "common/controls/ProgramText.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "platform/WidgetText.h"

namespace compiledView {

bool LoadCompiledList(QListWidget& viewList) {
    const auto lines =
        compileDecompile::ReadInputLines(compileDecompile::JobPath(compileDecompile::kCompileOut));
    if (!lines)
        return false;
    // A file read without lines adds nothing and still counts as loaded.
    for (const std::string& line : *lines)
        viewList.addItem(platform::toQString(line));
    return true;
}

void SaveCompiledList(const QListWidget& viewList) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(viewList.count()));
    for (int i = 0; i < viewList.count(); ++i)
        lines.push_back(platform::fromQString(viewList.item(i)->text()));
    programText::SaveFileAs({"Save Compiled Program As", "Compiled Program Files (*.cpg)|*.cpg", ""},
                            platform::joinLinesCRLF(lines));
}

}  // namespace compiledView
