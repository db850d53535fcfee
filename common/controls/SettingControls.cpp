/*
 * Keeps an entry with kind, name and origin for each registered widget, while the widget itself
 * holds the value. The Add overloads go through add, which shows the widget as not read, and
 * connect the user's edits to userSet. Window code shows values with ShowText, ShowEntry and
 * ShowCheck, which end in Mark or MarkNotRead; Text, Entry and Checked hand a value out only when
 * the setting is known. The widget is looked at again on each such question, so a stored origin
 * alone does not make a setting known. A control must be added before it is shown or marked.
 */
#include "common/controls/SettingControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>
#include <utility>

#include "common/controls/SetupControls.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace setting {

namespace {
// Clears an option, also one of an exclusive group (which would otherwise keep it chosen).
void Unchoose(QAbstractButton* button) {
    // In Qt, setChecked(false) has no effect on the chosen button of an exclusive group, so
    // exclusivity is lifted for this one call and restored for later clicks.
    if (QButtonGroup* group = button->group(); group && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else if (button->autoExclusive()) {
        // Radio buttons without a QButtonGroup exclude their siblings through this property
        // instead, and resist clearing in the same way.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(false);
    }
}
}  // namespace

// Adding a control again replaces its entry and returns it to not read, but it keeps its one place
// in order_, so MarkAll visits it once. The display is drawn from the map's entry because `e` has
// been moved from by then.
void Controls::add(QWidget* control, Entry_ e) {
    if (entries_.count(control) == 0)
        order_.push_back(control);
    entries_[control] = std::move(e);
    showNotRead(control, entries_[control]);
}

void Controls::Add(QLineEdit* box, std::string name, std::string notReadText) {
    add(box, {Kind::Box, std::move(name), std::move(notReadText), {}});
    // textEdited comes from the user's typing and not from setText, so a value put in by ShowText
    // is not taken for a user's edit.
    connect(box, &QLineEdit::textEdited, this, [this, box] { userSet(box); });
}

void Controls::Add(QComboBox* list, std::string name) {
    add(list, {Kind::List, std::move(name), {}, {}});
    // activated is emitted for the user's choice, even of the entry already selected, and not for
    // setCurrentIndex. Picking the same entry again therefore turns a value read into a user's
    // one.
    connect(list, &QComboBox::activated, this, [this, list] { userSet(list); });
}

namespace {
template <class Control>
void addEach(Controls& controls, Controls::Named<Control> named) {
    for (auto [control, name] : named)
        controls.Add(control, name);
}
}  // namespace

void Controls::Add(Named<QLineEdit> boxes) {
    addEach(*this, boxes);
}
void Controls::Add(Named<QComboBox> lists) {
    addEach(*this, lists);
}
void Controls::Add(Named<QCheckBox> boxes) {
    addEach(*this, boxes);
}

void Controls::Add(QCheckBox* box, std::string name) {
    add(box, {Kind::Check, std::move(name), {}, {}});
    connect(box, &QCheckBox::clicked, this, [this, box] {
        // A user's click leaves the partial state for good: checked or clear from now on.
        box->setTristate(false);
        userSet(box);
    });
}

// The map gets one entry, under `key`; the buttons have none of their own, so later calls must
// pass `key`. A click on any button of any group is reported for `key`.
void Controls::Add(QWidget* key, std::vector<std::vector<QAbstractButton*>> groups, std::string name) {
    add(key, {Kind::Options, std::move(name), {}, groups});
    for (const auto& group : groups) {
        for (QAbstractButton* button : group)
            connect(button, &QAbstractButton::clicked, this, [this, key] { userSet(key); });
    }
}

// Gives null for a control that was not added, so questions such as origin and Known answer "not
// read" instead of throwing.
const Controls::Entry_* Controls::find(const QWidget* control) const {
    const auto it = entries_.find(control);
    return it == entries_.end() ? nullptr : &it->second;
}

// For changes to a setting: at() throws std::out_of_range when the control was not added.
Controls::Entry_& Controls::entry(const QWidget* control) {
    return entries_.at(control);
}

// A control that no longer shows a value (a box emptied, a list without entry) holds none.
Origin Controls::origin(const QWidget* control) const {
    const Entry_* e = find(control);
    if (e == nullptr || !showsValue(control, *e, e->origin))
        return Origin::NotRead;
    return e->origin;
}

// `origin` is the origin being considered, which may differ from e.origin: Mark and userSet ask
// before they store it. The casts rely on e.kind matching the widget's class, as the Add overloads
// set it.
bool Controls::showsValue(const QWidget* control, const Entry_& e, Origin origin) const {
    switch (e.kind) {
        case Kind::Box: {
            const QString text = static_cast<const QLineEdit*>(control)->text();
            return !text.isEmpty() && (e.notReadText.empty() || text != platform::toQString(e.notReadText));
        }
        case Kind::List:
            return static_cast<const QComboBox*>(control)->currentIndex() >= 0;
        case Kind::Check:
            // The partial state is a value only as a parameter file's "grayed".
            return static_cast<const QCheckBox*>(control)->checkState() != Qt::PartiallyChecked ||
                   origin == Origin::File;
        case Kind::Options:
            // Each group needs a choice. With groups {A, B} and {C, D} and only A checked, the
            // first group passes and the second ends the search with false.
            for (const auto& group : e.groups) {
                bool chosen = false;
                for (const QAbstractButton* b : group)
                    chosen = chosen || b->isChecked();
                if (!chosen)
                    return false;
            }
            return true;
    }
    return false;
}

// The setters used here do not emit the signals that Add connects, so clearing a control does not
// come back through userSet.
void Controls::showNotRead(QWidget* control, const Entry_& e) {
    switch (e.kind) {
        case Kind::Box:
            static_cast<QLineEdit*>(control)->setText(platform::toQString(e.notReadText));
            break;
        case Kind::List:
            static_cast<QComboBox*>(control)->setCurrentIndex(-1);
            break;
        case Kind::Check: {
            auto* box = static_cast<QCheckBox*>(control);
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
            break;
        }
        case Kind::Options:
            for (const auto& group : e.groups) {
                for (QAbstractButton* b : group)
                    Unchoose(b);
            }
            break;
    }
}

// Put the value into the control first, since Mark judges what it shows. When that is no value the
// control is cleared entirely: of two option groups with one chosen, the chosen one is unchecked
// too.
void Controls::Mark(QWidget* control, Origin origin) {
    Entry_& e = entry(control);
    if (origin == Origin::NotRead || !showsValue(control, e, origin)) {
        MarkNotRead(control);
        return;
    }
    // A box set by a reply or the user has just two states, so a later click cannot bring back the
    // partial one. A box from a file may be grayed and stays as it is.
    if (e.kind == Kind::Check && origin != Origin::File)
        static_cast<QCheckBox*>(control)->setTristate(false);
    e.origin = origin;
}

// Whatever value the control showed is lost along with its origin.
void Controls::MarkNotRead(QWidget* control) {
    Entry_& e = entry(control);
    e.origin = Origin::NotRead;
    showNotRead(control, e);
}

void Controls::MarkAll(Origin origin) {
    for (QWidget* control : order_)
        Mark(control, origin);
}

// Runs after the widget has changed. Deleting the last character of a box with a not-read text
// puts that text back at once.
void Controls::userSet(QWidget* control) {
    Entry_& e = entry(control);
    // Options stay not read until every group has a choice; they are not cleared meanwhile.
    if (showsValue(control, e, Origin::User))
        e.origin = Origin::User;
    else if (e.kind != Kind::Options)
        MarkNotRead(control);
}

void Controls::ShowText(QLineEdit* box, const std::optional<std::string>& text, Origin origin) {
    if (!text) {
        MarkNotRead(box);
        return;
    }
    box->setText(platform::toQString(*text));
    Mark(box, origin);
}

bool Controls::ShowEntry(QComboBox* list, const std::string& text, Origin origin) {
    // SelectItem leaves the old selection when it finds no match, so MarkNotRead has to clear it;
    // otherwise the list would go on showing an entry the device did not report.
    if (text.empty() || !setupControls::SelectItem(list, text)) {
        MarkNotRead(list);
        return false;
    }
    Mark(list, origin);
    return true;
}

// No value gives a partial box that is not read, while false gives a clear box that is known.
void Controls::ShowCheck(QCheckBox* box, std::optional<bool> checked, Origin origin) {
    if (!checked) {
        MarkNotRead(box);
        return;
    }
    box->setTristate(false);
    box->setChecked(*checked);
    Mark(box, origin);
}

std::optional<std::string> Controls::Text(const QLineEdit* box) const {
    if (!Known(box))
        return std::nullopt;
    return setupControls::FieldText(box);
}

std::optional<std::string> Controls::Entry(const QComboBox* list) const {
    if (!Known(list) || list->currentIndex() < 0)
        return std::nullopt;
    return setupControls::ListText(list);
}

std::optional<bool> Controls::Checked(const QCheckBox* box) const {
    // A box grayed by a file is known but has no yes or no to give. NotRead does not list it, so a
    // caller still has to test this result after AllKnown.
    if (!Known(box) || box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->checkState() == Qt::Checked;
}

std::vector<std::string> Controls::NotRead(const std::vector<const QWidget*>& controls) const {
    std::vector<std::string> names;
    for (const QWidget* c : controls) {
        const Entry_* e = find(c);
        // Tested before origin is asked, which would report an unregistered control as merely not
        // read and hide the mistake.
        if (e == nullptr)
            throw std::logic_error("\"" + platform::fromQString(c->objectName()) +
                                   "\" is no setting of its window.");
        if (origin(c) == Origin::NotRead)
            names.push_back(e->name);
    }
    return names;
}

bool Controls::AllKnown(const std::vector<const QWidget*>& controls, const std::string& action) const {
    const std::vector<std::string> names = NotRead(controls);
    if (names.empty())
        return true;
    platform::MsgBox(NotReadMessage(names, action));
    return false;
}

}  // namespace setting
