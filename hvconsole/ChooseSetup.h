// The setup chooser: leads to the basic or the advanced setup window. It sends nothing itself.
#pragma once

#include <QDialog>
#include "common/link/ConsoleLink.h"

class QPushButton;

class ChooseSetup : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    explicit ChooseSetup(commLink::ConsoleLink link, QWidget* parent = nullptr);

    QPushButton* Command1;  // "Basic"
    QPushButton* Command2;  // "Advanced"
    QPushButton* Command3;  // "Close"

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
};
