// The widget edge: the code page's bytes to and from QString (Latin-1).
#pragma once

#include <QString>
#include <string>

namespace platform {

QString toQString(const std::string& bytes);
std::string fromQString(const QString& text);  // characters above 255 become "?"

}  // namespace platform
