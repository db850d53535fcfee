// A bad reply to one query of a setup window's read, and what the window then shows.
#pragma once

#include "tests/support/ConsoleRig.h"

namespace testsupport {

struct SetupFault {
    const char* query;
    sim::FaultKind kind;
    const char* text;     // the fault's reply, where it has one
    const char* message;  // the read's one message; "" none
    const char* unread;   // a setting the download then names

    // The fault, once.
    sim::Fault fault() const {
        sim::Fault f = MakeFault(kind, query, 1);
        f.text = text;
        return f;
    }
};

}  // namespace testsupport
