/*
 * Shows a compiled program as a list that can be saved. The constructor builds the list empty, so
 * its lines have to be added before Save, which passes on whatever the list holds at that moment.
 * The Close button and Escape both go through Close_Click.
 */
#include "hvconsole/ViewCompiledForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/windows/CompiledView.h"
#include "common/controls/Controls.h"
#include "common/windows/WindowKeys.h"

ViewCompiledForm::ViewCompiledForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewCompiledForm");
    setWindowTitle("View Compiled Program");
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
    viewList = new QListWidget(this);
    viewList->setObjectName("viewList");
    viewList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Save = controls::Button(this, "Save", "Save");
    Close = controls::Button(this, "Close", "Close");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save);
    buttons->addWidget(Close);
    layout->addLayout(buttons);
    resize(360, 420);

    connect(Save, &QPushButton::clicked, this, &ViewCompiledForm::Save_Click);
    connect(Close, &QPushButton::clicked, this, &ViewCompiledForm::Close_Click);
}

void ViewCompiledForm::Save_Click() {
    compiledView::SaveCompiledList(*viewList);
}

void ViewCompiledForm::Close_Click() {
    // Hides the dialog with the Rejected result; Qt deletes it here only if WA_DeleteOnClose is
    // set.
    reject();
}
