// What the child windows' timer ticks check of the link before they exchange.
#pragma once

#include "hvconsole/modVeltrunic.h"

namespace childWindowLink {

// A USB link that a failed exchange has closed: a tick must not try it again (each try would show
// another message). A serial link marked unusable sends nothing by itself.
inline bool UsbLinkLost() {
    return modVeltrunic::state.LinkType == commLink::kLinkUsb && !modVeltrunic::state.LinkOpen;
}

}  // namespace childWindowLink
