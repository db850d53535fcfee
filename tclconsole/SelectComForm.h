// The start window of the ZRN-TC-L console: serial port, baud rate and device address, kept in
// EXE/zrn-t-485.ini, the serial search, and the connect button that shows the main window.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "common/link/LinkState.h"
#include "common/windows/SearchCom.h"

class SelectComForm : public QWidget {
    Q_OBJECT
  public:
    explicit SelectComForm(QWidget* parent = nullptr);

    QComboBox* combo;  // "COM1".."COM15"
    QComboBox* baudCom;
    QComboBox* DeviceIDCombo;  // "01".."99"
    QPushButton* Connect;      // "RS-232 / RS-485"
    QPushButton* SearchZRN;
    QPushButton* SearchAllZRN;
    QPushButton* Close;  // "Exit"
    QLabel* Label2;      // "Version " + GuiVersion

    void Form_Load();
    void Connect_Click();
    void Close_Click();
    void SearchZRN_Click();
    void SearchAllZRN_Click();

    static std::string SettingsPath();  // EXE/zrn-t-485.ini
    static serialSearch::SearchSettings SearchSettings();

    // The link the main window starts from: the serial link chosen here and the program's version.
    commLink::LinkState Chosen() const;
    // What Connect shows with the link chosen: the main window, modally (tests replace it).
    std::function<void(QWidget* owner, const commLink::LinkState& start)> ShowMainWindow;

  private:
    void ReadSettings();
    void WriteSettings();

    commLink::LinkState search_;  // what the search reads and leaves
};
