// The start window: the device's IP address and socket port; "Ethernet" shows the main window
// without modality and stays open behind it. It owns the console's link, which outlives a closed
// main window, and hands it to the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "nwconsole/Form1.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(QWidget* parent = nullptr);  // runs the load
    ~Form2() override;                          // a main window still there goes first: it uses the link

    QLineEdit* txtIP;
    QLineEdit* txtPort;
    QPushButton* cmdCon;
    QPushButton* Command1;
    QLabel* Label4;
    QLabel* Label3;

    void Form_Load();
    void cmdCon_Click();
    void Command1_Click();

    Form1* mainWindow() const { return main_; }
    Netbridge::EthernetLink& net() { return net_; }

  private:
    Netbridge::EthernetLink net_;
    QPointer<Form1> main_;
};
