#include "CommandText.h"

namespace commandText {

std::string RemoveControlCharacters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b != 127)
            out += c;
    }
    return out;
}

}  // namespace commandText
