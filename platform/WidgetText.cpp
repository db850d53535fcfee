/*
 * Converts between single-byte strings and QString one character per byte, passing lengths
 * explicitly so zero bytes survive.
 */
#include "WidgetText.h"

namespace platform {

QString toQString(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Skipping the second half gives one "?" for the pair, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character in two halves
        out += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
    }
    return out;
}

}  // namespace platform
