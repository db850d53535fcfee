/*
 * Each handler passes a command or call to the callbacks the console lends, and keeps no state.
 * Moves go through SendMotionCommand and stops through SendCommand; here only the limit moves and
 * the about message test the link flag first.
 */
#include "MotionButtons.h"

namespace motionButtons {

namespace {
std::string Directed(const char* word, Direction d) {
    // The "ZH" word with Minus gives "ZH-"; the std::string makes this a string sum, not pointer
    // arithmetic.
    return word + std::string(d == Direction::Plus ? "+" : "-");
}

void GuardedMove(const ConsoleLink& link, const std::string& command) {
    // With the link closed the move is dropped without a message.
    if (link.LinkOpen())
        link.SendMotionCommand(command);
}
}  // namespace

void Jog_Click(const ConsoleLink& link, Direction d) {
    link.SendMotionCommand(Directed("J", d));
}
void Home_Click(const ConsoleLink& link, Direction d) {
    link.SendMotionCommand(Directed("H", d));
}
void IndexHome_Click(const ConsoleLink& link, Direction d) {
    link.SendMotionCommand(Directed("ZH", d));
}
void Index_Click(const ConsoleLink& link, Direction d) {
    link.SendMotionCommand(Directed("Z", d));
}

void LimitHome_Click(const ConsoleLink& link, Direction d) {
    GuardedMove(link, Directed("L", d));
}
void HomeViaLimit_Click(const ConsoleLink& link, Direction d) {
    GuardedMove(link, Directed("HL", d));
}

void Stop_Click(const ConsoleLink& link) {
    link.SendCommand("STOP");
}
void Abort_Click(const ConsoleLink& link) {
    link.SendCommand("ABORT");
}

void About_Click(const std::function<bool()>& linkOpen, const std::function<void()>& showAboutInfo) {
    if (linkOpen())
        showAboutInfo();
}

}  // namespace motionButtons
