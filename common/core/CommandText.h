// Command texts before they are framed.
#pragma once

#include <string>

namespace commandText {

// The text without control characters (bytes 0 to 31 and 127): CR, LF or NUL never reach a frame.
std::string RemoveControlCharacters(const std::string& text);

}  // namespace commandText
