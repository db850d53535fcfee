/*
 * Builds the parts of a start window and reads its serial choices back. The order port, baud,
 * address ties the functions together: SerialCaptions returns the captions in it, AddSerialRows
 * pairs captions and lists by index, and ListTexts fills the settings by position. A change of
 * order has to be made in all three.
 */
#include "StartWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "platform/WidgetText.h"

namespace startWindow {

// The layout is returned without a parent, so the caller must put it into a window or another
// layout, which then owns it.
QHBoxLayout* Head(QLabel* mark, QLabel* software, QLabel* version) {
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet("font: bold 28px; color: white; background: #1d4f91; padding: 8px;");
    software->setStyleSheet("font: bold 16px;");
    auto* head = new QHBoxLayout;
    head->addWidget(mark);
    auto* titles = new QVBoxLayout;
    titles->addWidget(software);
    titles->addWidget(version);
    head->addLayout(titles, 1);
    return head;
}

std::array<QLabel*, 3> SerialCaptions(QWidget* parent) {
    return {controls::Caption(parent, "COM Port:"), controls::Caption(parent, "Baud Rate:"),
            controls::Caption(parent, "Device ID:")};
}

void AddSerialRows(QGridLayout* grid, const std::array<QLabel*, 3>& captions,
                   const serialSearch::SerialLists& lists) {
    QComboBox* const rows[] = {lists.port, lists.baud, lists.address};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(captions[static_cast<std::size_t>(row)], row, 0);
        grid->addWidget(rows[row], row, 1);
    }
}

serialSettingsFile::SerialSettings ListTexts(const serialSearch::SerialLists& lists) {
    return {platform::fromQString(lists.port->currentText()),
            platform::fromQString(lists.baud->currentText()),
            platform::fromQString(lists.address->currentText())};
}

}  // namespace startWindow
