// The key-down event of a command line: F1 (recall) and Enter (send) go to the window's handler,
// every other key stays ordinary typing.
#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace commandLineKeys {

// Installs the filter on the box (it lives as long as the box). The handler gets Qt::Key_F1,
// Qt::Key_Return or Qt::Key_Enter; with recall false, F1 is typing too.
void Install(QLineEdit& box, std::function<void(int key)> handler, bool recall = true);

}  // namespace commandLineKeys
