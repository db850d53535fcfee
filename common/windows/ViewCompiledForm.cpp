/*
 * Shows a program listing in a fixed-width, unwrapped text box and writes the box's contents to a
 * file on request. The caller fills txt and then calls Form_Load, because the constructor leaves
 * the box empty. Saving reads the box back, so later changes to txt reach the file only through
 * another Form_Load.
 */
#include "common/windows/ViewCompiledForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "common/core/JobFiles.h"

namespace programTools {

ViewCompiledForm::ViewCompiledForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewCompiledForm");
    setWindowTitle("View Compiled Program");
    // Escape takes the same route as the Close button, so both end in reject().
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
    ProgText = new QPlainTextEdit(this);
    ProgText->setObjectName("ProgText");
    ProgText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ProgText->setLineWrapMode(QPlainTextEdit::NoWrap);
    Save = controls::Button(this, "Save", "Save");
    Close = controls::Button(this, "Close", "Close");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save);
    buttons->addWidget(Close);
    layout->addLayout(buttons);
    resize(380, 440);

    connect(Save, &QPushButton::clicked, this, &ViewCompiledForm::Save_Click);
    connect(Close, &QPushButton::clicked, this, &ViewCompiledForm::Close_Click);
}

void ViewCompiledForm::Form_Load() {
    programText::SetBoxText(*ProgText, txt);
}

void ViewCompiledForm::Save_Click() {
    programText::SaveFileAs({"Save Compiled Program As", "Compiled Program Files (*.cpg)|*.cpg", ""},
                            compileDecompile::ProgramFileBytes(programText::BoxText(*ProgText)));
}

void ViewCompiledForm::Close_Click() {
    reject();
}

}  // namespace programTools
