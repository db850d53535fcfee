// The compiled-program view of the text-listing consoles: the listing in a text box, saved as a
// compiled-program listing (.cpg) by its Save button.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace programTools {

class ViewCompiledForm : public QDialog {
    Q_OBJECT
  public:
    explicit ViewCompiledForm(QWidget* parent = nullptr);

    std::string txt;  // the text to show, CR LF lines; put into ProgText by Form_Load

    QPlainTextEdit* ProgText;
    QPushButton* Save;
    QPushButton* Close;

    void Form_Load();
    // Writes ProgText by the program file's line rule into the file chosen, "Save Done!".
    void Save_Click();
    void Close_Click();
};

}  // namespace programTools
