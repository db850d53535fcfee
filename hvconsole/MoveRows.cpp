/*
 * Builds the grid of move rows and carries values between its controls, the move table and the
 * controller. buildRows must run first, because it creates the controls and stores the settings
 * object the display methods use. Values come in through showTable for a whole table or through
 * the callbacks of rowQueries for single replies. They go out through table, which copies the
 * texts as typed, so rowNumbersValid has to pass before they are sent.
 */
#include "MoveRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/core/Numbers.h"
#include "common/controls/SetupControls.h"
#include "platform/WidgetText.h"

namespace {

// The position is the field number used by moveTable::FieldName, so the order must match: 0 is the
// type, 1 to 4 are the numbers.
const char* const kColumns[] = {"Move Type", "Target Pos", "High Spd", "Low Spd", "Accel"};

template <class W>
W* member(W* widget, const char* name, int index) {
    // Gives each control a distinct object name, such as "Target_3" for move 3.
    widget->setObjectName(QString("%1_%2").arg(name).arg(index));
    return widget;
}

}  // namespace

void MoveRows::buildRows(QGridLayout* grid, setting::Controls& settings) {
    rowSettings_ = &settings;
    for (int c = 0; c < moveTable::kFields; ++c)
        grid->addWidget(new QLabel(kColumns[c]), 0, c + 1);
    for (int m = 0; m < moveTable::kMoves; ++m) {
        grid->addWidget(new QLabel(QString::number(m)), m + 1, 0);
        MoveType[m] = member(new QComboBox, "MoveType", m);
        for (const auto& name : moveTable::MoveTypeNames())
            MoveType[m]->addItem(platform::toQString(name));
        Target[m] = member(new QLineEdit, "Target", m);
        Hspd[m] = member(new QLineEdit, "Hspd", m);
        Lspd[m] = member(new QLineEdit, "Lspd", m);
        Acc[m] = member(new QLineEdit, "Acc", m);
        grid->addWidget(MoveType[m], m + 1, 1);
        // Has to follow the four assignments above, since numberFields copies the pointers as they
        // are now.
        const auto fields = numberFields(m);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Wide enough for any 32-bit value.
            fields[i]->setMinimumWidth(fields[i]->fontMetrics().horizontalAdvance("-2147483648") + 4);
            grid->addWidget(fields[i], m + 1, static_cast<int>(i) + 2);
        }
        // Builds the setting's descriptive name, for example "Target Pos of move 3 (MP31)".
        const std::string of = " of move " + std::to_string(m) + " (";
        settings.Add(MoveType[m], kColumns[0] + of + moveTable::FieldName(m, 0) + ")");
        for (std::size_t i = 0; i < fields.size(); ++i)
            settings.Add(fields[i], kColumns[i + 1] + of + moveTable::FieldName(m, static_cast<int>(i) + 1) + ")");
    }
}

std::vector<const QWidget*> MoveRows::rowControls() const {
    std::vector<const QWidget*> all;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        all.push_back(MoveType[m]);
        for (QLineEdit* f : numberFields(m))
            all.push_back(f);
    }
    return all;
}

// Entry i holds field i + 1, the same order as moveTable::NumberTexts; the loops that pair the two
// by index depend on it.
std::array<QLineEdit*, moveTable::kFields - 1> MoveRows::numberFields(int move) const {
    return {Target[move], Hspd[move], Lspd[move], Acc[move]};
}

moveTable::Table MoveRows::table() const {
    moveTable::Table t;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        // A list with no selection has index -1, which max turns into 0, the entry NONE.
        t[m].type = std::max(MoveType[m]->currentIndex(), 0);
        // These pointers lead into t[m], so writing through them below fills the table itself.
        const auto texts = moveTable::NumberTexts(t[m]);
        const auto fields = numberFields(m);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *texts[i] = setupControls::FieldText(fields[i]);
    }
    return t;
}

void MoveRows::showTable(const moveTable::Table& t, setting::Origin origin) {
    for (int m = 0; m < moveTable::kMoves; ++m) {
        MoveType[m]->setCurrentIndex(t[m].type);
        rowSettings_->Mark(MoveType[m], origin);
        // NumberTexts needs a Move it may modify and the table is const, so the texts are taken
        // from a copy that lives until the end of this pass.
        auto move = t[m];
        const auto texts = moveTable::NumberTexts(move);
        const auto fields = numberFields(m);
        for (std::size_t i = 0; i < fields.size(); ++i)
            rowSettings_->ShowText(fields[i], *texts[i], origin);
    }
}

bool MoveRows::showField(int move, int field, std::optional<std::int32_t> value) {
    if (field > 0) {
        // A missing value is passed on as an empty optional rather than skipped, so the field does
        // not keep an earlier number as if it had just been read.
        rowSettings_->ShowText(numberFields(move)[field - 1],
                               value ? std::optional(std::to_string(*value)) : std::nullopt);
        return value.has_value();
    }
    // The type must be an index of the list: with its 23 entries 22 is accepted, while 23 or an
    // unreadable reply returns false and leaves the selection unchanged.
    if (!value || *value < 0 || *value >= MoveType[move]->count())
        return false;
    MoveType[move]->setCurrentIndex(*value);
    return true;
}

std::vector<setting::Query> MoveRows::rowQueries() {
    std::vector<setting::Query> queries;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        const auto fields = numberFields(m);
        for (int f = 0; f < moveTable::kFields; ++f) {
            QWidget* control = f == 0 ? static_cast<QWidget*>(MoveType[m]) : fields[f - 1];
            // The callback captures this object by pointer, so the queries must not be run after
            // it is gone; m and f are copied and stay right for each query.
            queries.push_back({{moveTable::FieldName(m, f),
                                [this, m, f](const std::string& reply) {
                                    return showField(m, f, numbers::replyInt32(reply));
                                }},
                               {control}});
        }
    }
    return queries;
}

bool MoveRows::rowNumbersValid() const {
    std::vector<setupControls::NumberField> all;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        const auto fields = numberFields(m);
        // The move type is left out because it comes from a list and cannot hold free text.
        for (std::size_t i = 0; i < fields.size(); ++i)
            all.push_back({fields[i], std::string(kColumns[i + 1]) + " of move " + std::to_string(m)});
    }
    return setupControls::NumbersValid(all);
}
