// The settings of a setup, driver or configurator window, each held in its control with its origin
// (common/core/SettingOrigin.h). A setting starts not read and shows so: an empty box (or the window's
// unknown text, e.g. "???"), a list with no entry chosen, a check box in its partial state, a set of
// options with none chosen. Only a reply of its field's form, the user's own edit or a parameter file
// makes it known; the values a write takes are handed out only for known settings.
//
//   setting::Controls settings_;                        // a member of the window
//   settings_.Add(LCA, "LCA");                          // in the constructor, after the controls
//   settings_.Add(polarityFrame, {{DirHigh, DirLow}, {LimHigh, LimLow}}, "Polarity");
//   settings_.ShowText(LCA, numbers::replyInt32(reply) ? std::optional(reply) : std::nullopt);
//   settings_.ShowCheck(IERR, reply == "1" ? std::optional(true) : reply == "0" ? std::optional(false)
//                                                                                : std::nullopt);
//   if (!settings_.AllKnown({LCA, IERR, polarityFrame}))   // one message naming the unread ones
//       return;                                            // nothing sent
// A window's reads and writes go through setting::Runner (SetupRunner.h).
#pragma once

#include <QObject>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/core/SettingOrigin.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace setting {

class Controls : public QObject {
  public:
    Controls() = default;
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // A setting shown in a control, by the name the user knows it; it starts not read and shows so.
    // A box may show `notReadText` while not read (else it is empty).
    void Add(QLineEdit* box, std::string name, std::string notReadText = {});
    void Add(QComboBox* list, std::string name);
    void Add(QCheckBox* box, std::string name);
    // Several of one kind at once: settings_.Add({{LCA, "LCA"}, {HCA, "HCA"}}).
    template <class Control>
    using Named = std::initializer_list<std::pair<Control*, const char*>>;
    void Add(Named<QLineEdit> boxes);
    void Add(Named<QComboBox> lists);
    void Add(Named<QCheckBox> boxes);
    // A setting shown by groups of options, one chosen in each (a polarity word's rows); `key` stands
    // for it. The user's click makes it set once every group has a choice.
    void Add(QWidget* key, std::vector<std::vector<QAbstractButton*>> groups, std::string name);

    // The control is one of these settings.
    bool Has(const QWidget* control) const { return find(control) != nullptr; }
    // NotRead also for a control that no longer shows a value (a box emptied, a list set to no entry).
    Origin origin(const QWidget* control) const;
    bool Known(const QWidget* control) const { return origin(control) != Origin::NotRead; }

    // The control now shows a value from `origin` (the window has just set it). A control that shows
    // no value (an empty box, no entry, a group without a choice, a partial box not from a file)
    // stays not read.
    void Mark(QWidget* control, Origin origin);
    // Shows the control as not read.
    void MarkNotRead(QWidget* control);
    void MarkAll(Origin origin);  // each registered control as Mark does

    // A value to show, or nothing (a reply not of its field's form): the control is then not read.
    void ShowText(QLineEdit* box, const std::optional<std::string>& text, Origin origin = Origin::Read);
    // The list's entry of that text; a text that is no entry leaves the list not read.
    bool ShowEntry(QComboBox* list, const std::string& text, Origin origin = Origin::Read);
    void ShowCheck(QCheckBox* box, std::optional<bool> checked, Origin origin = Origin::Read);

    // The values a write may take: nothing for a setting not read.
    std::optional<std::string> Text(const QLineEdit* box) const;  // without control characters
    std::optional<std::string> Entry(const QComboBox* list) const;
    std::optional<bool> Checked(const QCheckBox* box) const;

    // The names of the given settings that are not read, in their order. A control that is no setting
    // here throws std::logic_error naming it.
    std::vector<std::string> NotRead(const std::vector<const QWidget*>& controls) const;
    // True when every given setting is known; otherwise one message names those not read ("... before
    // <action>.") and the caller sends nothing.
    bool AllKnown(const std::vector<const QWidget*>& controls,
                  const std::string& action = "downloading") const;

  private:
    enum class Kind { Box, List, Check, Options };
    struct Entry_ {
        Kind kind;
        std::string name;
        std::string notReadText;
        std::vector<std::vector<QAbstractButton*>> groups;
        Origin origin = Origin::NotRead;
    };
    Entry_& entry(const QWidget* control);
    const Entry_* find(const QWidget* control) const;
    void add(QWidget* control, Entry_ e);
    bool showsValue(const QWidget* control, const Entry_& e, Origin origin) const;
    void showNotRead(QWidget* control, const Entry_& e);
    void userSet(QWidget* control);

    std::map<const QWidget*, Entry_> entries_;
    std::vector<QWidget*> order_;
};

}  // namespace setting
