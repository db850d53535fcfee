/*
 * Builds the About message from a table that pairs each feature with the first firmware version
 * that has it, listing those the given firmware is too old for.
 */
#include "AboutInfo.h"

namespace tclAbout {

namespace {
// One row of the list; rows appear in table order, newest first.
struct Feature {
    int below;  // listed when the firmware is below this version
    const char* text;
};
const Feature kFeatures[] = {
    {339, " - HL homing routine"},
    {335, " - EO polarity"},
    {335, " - Set enable boot-up state [EOBOOT]"},
    {333, " - Ignore Error State (IERR)"},
    {332, " - Jump to line 0 on stand-alone error"},
    {332, " - Support for stand-alone command [SR]"},
    {332, " - Multi-thread support (2)"},
    {331, " - Modbus RTU support"},
    {330, " - Delta monitoring during homing"},
    {330, " - Digital input polarity"},
    {329, " - Standalone mode: [DN] command read + write variable support"},
    {328, " - Set output boot-up state [DOBOOT]"},
    {327, " - On-the-fly target position change [T]"},
    {327, " - Standalone mode: [DN] command"},
    {326, " - Digital output polarity"},
    {324, " - Deceleration support [DEC,EDEC]"},
    {323, " - Auto-response feature [AR]"},
    {320, " - Standalone mode: [SL,PCKS,MS,CRUI,CURR,CURT] commands"},
    {320, " - Support for INC and ABS mode"},
    {319, " - SSPD fix during Posicheck mode"},
    {318, " - Automatic In Pos/Alarm control disable [EAO]"},
    {318, " - Standalone mode: Nested sub routine fix"},
    {318, " - Standalone mode: SUB 31 jump routine"},
    {317, " - Store half of variables to non-volatile memory"},
    {315, " - Response Type [RT]"},
};
}  // namespace

std::string AboutText(const std::string& guiVersion, int firmwareVersion) {
    std::string text = "GUI Version: V" + guiVersion + "\r\r";
    text += "Controller Firmware: V" + std::to_string(firmwareVersion) + "\r\r";
    // 339 is the highest `below` in the table, so from there on the heading would stand over an
    // empty list. A row with a higher number needs this limit raised too.
    if (firmwareVersion >= 339)
        return text;
    text += "The following GUI features are not supported by this firmware:\r";
    for (const Feature& f : kFeatures) {
        // A version equal to `below` has the feature: firmware 331 gets the seven rows from 339
        // down to 332, but not the one for 331.
        if (firmwareVersion < f.below)
            text += std::string("\r") + f.text;
    }
    return text;
}

}  // namespace tclAbout
