/*
 * Joins the console version and the caller's unaltered firmware text into one message; a lone CR
 * parts the two version lines.
 */
#include "tcsconsole/AboutInfo.h"

namespace tcsAbout {

std::string AboutText(const std::string& versionText) {
    return std::string("GUI Version: ") + kGuiVersion + "\r" + "Firmware Version: " + versionText +
           "\r\n\r\n" + "The following GUI features are not supported by this firmware:\r\n\r\n" +
           " - Standalone multi-threading Capability.\r\n" + " - HL+/- Commands.\r\n" +
           " - Time Out Watchdog (TOC Command).\r\n";
}

}  // namespace tcsAbout
