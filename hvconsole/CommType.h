// The start window: the link choice, the serial settings kept in EXE/commsetup.ini, the serial search.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "common/windows/SearchCom.h"
#include "hvconsole/modVeltrunic.h"

class CommType : public QWidget {
    Q_OBJECT
    modVeltrunic::MainLink& main_;  // the console's link, handed on to the device choice and main window
    commLink::LinkState& state;     // its state
  public:
    explicit CommType(modVeltrunic::MainLink& link, QWidget* parent = nullptr);

    QPushButton* Command1;      // "USB"
    QPushButton* Command25;     // "RS-485"
    QPushButton* Close;         // "Exit"
    QPushButton* SearchZRN;     // "Search"
    QPushButton* SearchAllZRN;  // "Search All"
    QComboBox* combo;           // serial port "COM1".."COM15"
    QComboBox* baudCom;
    QComboBox* DeviceIDCombo;
    QLabel* Label2;  // "Version " and the GUI version
    QLabel* Label4;
    QLabel* Label1;
    QLabel* Comport[2];
    QLabel* Label3;
    QLabel* Image1;

    void Form_Load();
    void Command1_Click();
    void Command25_Click();
    void Close_Click();
    void SearchZRN_Click();
    void SearchAllZRN_Click();

    void SaveCommSettings();
    void LoadCommSettings();

    static std::string CommSettingsPath();  // EXE/commsetup.ini
    static serialSearch::SearchSettings SearchSettings();

  private:
    void RunSearch(bool searchAll);
    void CheckSerialBoxes();
};
