// The setup windows' exchange: one command on the window's link, a failure reported once.
#pragma once

#include <string>

#include "common/link/ConsoleLink.h"

namespace setupLink {

// Sends the command when the link is usable. A negative result or a link marked unusable on the
// way counts as failed: the link is marked unusable, "Communication Error!" is shown (for a link lost
// on the way only when the exchange did not report the loss itself) and false returned. The reply is the
// device's answer on success.
bool Exchange(const commLink::ConsoleLink& link, const std::string& command, std::string& reply);
bool Exchange(const commLink::ConsoleLink& link, const std::string& command);  // the reply is not needed

// The devices' acknowledgement of a write, a store or a transfer they carried out, as the console's
// exchange hands the reply on (a reply prefix of RT mode already dropped): "OK" and nothing else. Every
// other reply (the device's error reply, line noise, nothing) refuses the step.
bool OkReply(const std::string& reply);

// A setting written: as Exchange, and a reply that is not the acknowledgement refuses it. The message
// then names the command and the reply ("The device refused "HCA=5": "?HCA". Nothing more was sent.")
// and false is returned, so a download stops there and stores nothing.
bool Write(const commLink::ConsoleLink& link, const std::string& command);
std::string RefusedMessage(const std::string& command, const std::string& reply);

// A user's Upload (Read): a link that a failure left unusable is taken again (ConsoleLink::
// NewStartByUser). True when the link is usable; otherwise `unusable` is shown, when given (for a link
// lost by a failure as its one message). A link no failure made unusable stays as it is. A usable link
// whose last loss was said (a query that keeps going unanswered) says its next loss again: the user
// asked again, and an Upload that fails again says so again.
bool TakeLinkForUpload(const commLink::ConsoleLink& link, const std::string& unusable = {});

// A user's click that sends (an Upload, a Down, a store, a driver transfer) on a usable link whose last
// loss was said (a query that keeps going unanswered): its own failure is said again.
void SayNextLoss(const commLink::ConsoleLink& link);

// Takes the serial port for the window (the link's OpenPort). A port that cannot be opened is
// closed, the link marked unusable, and reported once with the control's description.
void OpenPort(const commLink::ConsoleLink& link);

// Hands the serial port back as the window closes: closes it when it is open on a serial link,
// also when a failed exchange has marked the link unusable on the way.
void ReleasePort(const commLink::ConsoleLink& link);

}  // namespace setupLink
