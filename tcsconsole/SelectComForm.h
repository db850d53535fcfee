// The start window of the ZRN-TC-S console: the serial settings, kept in zrn-t-485.ini in the current
// folder, the serial search, and the connect that shows the main window.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include "common/link/LinkState.h"

class SelectComForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kSettingsFile = "zrn-t-485.ini";

    explicit SelectComForm(QWidget* parent = nullptr);

    QComboBox* combo;
    QComboBox* baudCom;
    QComboBox* DeviceIDCombo;
    QPushButton* Command25;  // RS-485
    QPushButton* SearchZRN;
    QPushButton* SearchAllZRN;
    QPushButton* ProgramEdit;
    QPushButton* Close;

    void Form_Load();
    void Command25_Click();
    void SearchZRN_Click();
    void SearchAllZRN_Click();
    void Close_Click();

  private:
    void WriteSettings();

    commLink::LinkState search_;  // what the search reads and leaves
};
