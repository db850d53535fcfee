// The one runner of every setup and driver window: reads whose queries carry the settings their
// replies fill, and writes that send nothing while a setting they take is not read.
//
//   const setting::Runner run(settings_, setupRun::LinkExchange(link_));
//   std::vector<setting::Query> reads = {
//       run.Text("LCA", LCA, numberForm),                     // a reply of its form, else not read
//       run.Check("IERR", IERR, numbers::replyState),
//       run.Entry("DB", baudCombo, baudText),
//       {{"POL", [this](const std::string& r) { return showPolarity(r); }}, {polarityFrame}},
//   };
//   if (setupLink::TakeLinkForUpload(link_))               // a user's Upload takes the link again
//       run.ReadAndReport(reads, {quiet, "Settings uploaded!"});
//   run.Write(needed, [this] { return numbersValid(); }, [this] { return downloadSteps(); }, refused,
//             "Settings downloaded!");                      // STORE last
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/SettingControls.h"
#include "common/link/SetupRun.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace setting {

// A query of a read: its step (a command and what takes its reply, or a step of its own) and the
// settings its reply fills. The step's take is false for a reply not of its form.
struct Query {
    setupRun::Step step;
    std::vector<QWidget*> fills;
};

struct ReadResult {
    bool linkFailed = false;           // a failed exchange ended the read (it has said so)
    std::vector<std::string> notRead;  // the names of the settings the read left not read, in order
    bool complete() const { return !linkFailed && notRead.empty(); }
};

// The form of a reply: the text a box shows, the state a box takes, the entry a list shows; nothing
// for a reply not of the field's form.
using TextForm = std::function<std::optional<std::string>(const std::string& reply)>;
using StateForm = std::function<std::optional<bool>(const std::string& reply)>;

// What a read says at its end (Runner::Report).
struct Said {
    bool quiet = false;   // the window's load: nothing of its own (a failed exchange has said so)
    std::string success;  // when every setting was read; none: nothing
};

class Runner {
  public:
    Runner(Controls& settings, setupRun::Exchange exchange);

    // A query whose reply one control shows as read when it is of the field's form.
    Query Text(std::string command, QLineEdit* box, TextForm form) const;
    Query Check(std::string command, QCheckBox* box, StateForm form) const;
    Query Entry(std::string command, QComboBox* list, TextForm form = {}) const;  // none: the reply

    // The queries in order. Every setting a query fills shows not read until its reply comes. A reply
    // its step refuses leaves that query's settings not read and the read goes on (the link stays);
    // a failed exchange ends the read, that query's settings and those of every query after it not
    // read (unless an earlier query of the read has read it). A query filling a control that the window's settings do not know throws
    // std::logic_error naming it, before anything is sent.
    ReadResult Read(const std::vector<Query>& queries) const;
    // Read, then its report. True when every setting was read.
    bool ReadAndReport(const std::vector<Query>& queries, const Said& said) const;
    // The report of a read, once: nothing more after a failed exchange (it has said so) or for a quiet
    // read; the message naming the settings a refused reply left not read; else the success text.
    static void Report(const ReadResult& result, const Said& said);

    // A download, write or store: while a setting of `needed` is not read, one message names them and
    // nothing is sent; then `checks` (false: it has said why, nothing sent); then the steps made, in
    // order, the first failed or refused one ending the run (a STORE placed last is never sent after a
    // partial write). A write step takes only the device's acknowledgement. `success` is shown only
    // when every step succeeded.
    bool Write(const std::vector<const QWidget*>& needed, const std::function<bool()>& checks,
               const std::function<std::vector<setupRun::Step>()>& steps, const setupRun::Policy& refused,
               const std::string& success, const std::string& action = "downloading") const;

    const setupRun::Exchange& exchange() const { return exchange_; }

  private:
    Controls& settings_;
    setupRun::Exchange exchange_;
};

}  // namespace setting
