// The Compile and View buttons of the consoles whose compiled-program view shows the listing as text
// (tcsconsole, gbconsole). A host hands in its model text, its program box, its line-count label, its
// polling pause flag and the window that owns the view; nothing else of the host is touched.
//
//   programTools::Host host{"ZRN-TC-S", OrgProgram, CompiledLines, &PausePolling, this};
//   connect(CompileAll, &QPushButton::clicked, this, [this] { programTools::CompileAll(host()); });
//   connect(ViewCompiled, &QPushButton::clicked, this, [this] { programTools::ViewCompiled(host()); });
#pragma once

#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace programTools {

struct Host {
    std::string model;                 // the MOD: line of the compile job
    QPlainTextEdit* source = nullptr;  // the program text; a failing line is selected in it
    QLabel* linesLabel = nullptr;      // shows LinesCaption after a successful compile
    bool* pausePolling = nullptr;      // set while the view is open
    QWidget* owner = nullptr;          // owns the view
};

// "Lines: " and the count with the blank a non-negative number is written with: "Lines:  57".
std::string LinesCaption(std::int32_t count);
// The caption before a compile and after a failed one.
constexpr const char* kNoLinesCaption = "Lines:";

// Compile: "Nothing to compile!" for an empty text; else writes Program.prg and the compile job, runs
// the compiler and shows the result. Success puts the line count into the label, failure selects the
// failing line. Polling goes on; the link is not touched.
void CompileAll(const Host& host);

// The lines of CompileOut.txt, each followed by CR LF; throws std::runtime_error when it cannot be read.
std::string CompiledListing();

// View: pauses polling, shows the listing in ViewCompiledForm modally and resumes polling, on every
// path. Without a readable CompileOut.txt nothing is shown.
void ViewCompiled(const Host& host);

// The number of compiled lines, as CountCompiledLines gives it (the host's public method).
std::int32_t CountCompiledLines();

}  // namespace programTools
