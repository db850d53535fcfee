// Pieces the consoles' serial search windows and USB device-choice windows share.
#pragma once

#include <string>

class QDialog;
class QWidget;

namespace choiceWindows {

// The public fields of a serial search window, set by the start window and by the search itself.
struct SearchFields {
    bool StartSearch = false;   // false makes the next tick close the port and the window
    bool SearchResult = false;  // a single search found a device
    bool SearchAll = false;     // list every hit instead of stopping at the first
    int PortNumber = 1;
    std::string AddressID;
    int AvailablePort = 0;  // bit n-1 set when COMn could be opened
    int Step = 1;
    std::string FoundID;
    std::string FoundBaud;
    int baudi = 1;
    int idi = 1;
    std::string SearchAllString;
    int ComMax = 15;
    int StartID = 1;
};

// Cancel of a search window: the next tick ends the search.
void SearchCancel_Click(SearchFields& search);

// Cancel of a device-choice window: closes the main window (when there is one) and the choice
// window, then ends the program.
void DeviceChoiceCancel_Click(QWidget* mainWindow, QDialog& choiceWindow);

}  // namespace choiceWindows
