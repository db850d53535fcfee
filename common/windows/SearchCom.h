// The serial device search of the consoles: a step machine on a 100 ms timer that tests COM1..COM15,
// then probes each usable port at every baud rate with "DN" at the addresses 01..09 until a reply line
// holds the console's model tag. The start window's Search and Search All buttons run it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "common/windows/ChoiceWindows.h"
#include "platform/SerialControl.h"

class QComboBox;

namespace commLink {
struct LinkState;
}

namespace serialSearch {

// What differs between the consoles' searches.
struct SearchSettings {
    std::string title;         // the window's caption
    std::string modelTag;      // "HVQ": a reply line holding it is a hit
    int maxEmptyReads = 30;    // a probe ends after more empty reads than this in a row
    std::string foundMessage;  // "ZRN-HV Found on Port:", followed by the port, " Baud:" ... " ID:" ...
    std::string notFoundMessage = "Device not found!  Please check wiring and power inputs";
    std::string noneFoundMessage = "No device found!";
    bool listDeviceOnce = false;  // Search All: a device that answers with several lines is listed once
};

// The start window's three serial lists.
struct SerialLists {
    QComboBox* port;  // "COM1".."COM15"
    QComboBox* baud;
    QComboBox* address;
};

// Fills the lists: "COM1".."COM15", the five baud rates, "01".."99".
void FillSerialLists(const SerialLists& lists);

// The Search (searchAll false) and Search All buttons: SerialBaud takes the baud list's text, the
// search window runs modally, then a hit fills the lists and is announced, or the outcome is shown.
void Search_Click(QWidget* startWindow, commLink::LinkState& link, const SearchSettings& settings,
                  const SerialLists& lists, bool searchAll);

}  // namespace serialSearch

class SearchCom : public QDialog, public choiceWindows::SearchFields {
    Q_OBJECT
  public:
    explicit SearchCom(serialSearch::SearchSettings settings, QWidget* parent = nullptr);

    QTimer* StatusTimer;
    QPushButton* Cancel;
    platform::SerialControl MSComm1;
    QProgressBar* Progress;
    QLabel* ProgressLabel;

    void Form_Load();
    void Cancel_Click();
    void StatusTimer_Timer();

    bool Unloaded() const { return unloaded_; }

  private:
    void TestPort();
    void FindUsablePort();
    void OpenAtRate();
    void ProbeAddress();
    void NextPort();  // the next port after the last rate of this one (or a port that failed)
    void AddProgress(int amount);
    void ShowProgress(const std::string& text);
    void ClosePortIfOpen();
    void Unload();

    serialSearch::SearchSettings settings_;
    int progress_ = 0;
    bool unloaded_ = false;
    bool busy_ = false;  // a tick (and its message) is under way
};
