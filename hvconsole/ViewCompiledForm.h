// The compiled-program view: the lines of the last compile's CompileOut.txt, with their save as a
// compiled-program listing.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

class ViewCompiledForm : public QDialog {
    Q_OBJECT
  public:
    explicit ViewCompiledForm(QWidget* parent = nullptr);

    QListWidget* viewList;
    QPushButton* Save;
    QPushButton* Close;

    void Save_Click();
    void Close_Click();
};
