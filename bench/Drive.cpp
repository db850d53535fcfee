// Drives a built program's windows as its user does, for bench/run. Loaded into the real program:
//     LD_PRELOAD=libbench_drive.so ZRN_BENCH_STEPS="set:combo=COM1;click:Command25" ZRN_BENCH_REPORT=FILE
// Steps, in order: "set:NAME=TEXT" puts TEXT into the list or text box NAME, "click:NAME" clicks the button
// NAME, "row:NAME=N" selects row N of the list NAME, "quit" ends the program. A step waits until its
// control is shown and enabled (inside the modal window, when one is open) and until the click before it
// has returned. A message box is answered with Yes or OK. The report gets one line per click
// ("click NAME START END", seconds on the monotonic clock, END when the click's handler returned) and per
// message box ("message TEXT", its lines joined by " | ").
// Nothing wakes the program once the steps are done: it only watches for windows being shown.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double monotonicSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Step {
    std::string action, name, text;
};

std::vector<Step> parseSteps(const std::string& all) {
    std::vector<Step> steps;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string item = all.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        Step step;
        const std::size_t colon = item.find(':');
        step.action = item.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string rest = item.substr(colon + 1);
            const std::size_t eq = rest.find('=');
            step.name = rest.substr(0, eq);
            if (eq != std::string::npos)
                step.text = rest.substr(eq + 1);
        }
        steps.push_back(step);
    }
    return steps;
}

class Driver : public QObject {
  public:
    Driver(std::vector<Step> steps, const char* reportPath) : steps_(std::move(steps)) {
        if (reportPath != nullptr && *reportPath != '\0')
            report_ = std::fopen(reportPath, "w");
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { advance(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            write("message " + box->text().replace('\n', " | ").toStdString());
            QPointer<QMessageBox> answer(box);
            QTimer::singleShot(0, this, [answer] {
                if (!answer)
                    return;
                QAbstractButton* yes = answer->button(QMessageBox::Yes);
                QAbstractButton* ok = answer->button(QMessageBox::Ok);
                if (yes != nullptr)
                    yes->click();
                else if (ok != nullptr)
                    ok->click();
                else
                    answer->reject();
            });
        } else {
            QTimer::singleShot(0, this, [this] { advance(); });
        }
        return false;
    }

  private:
    // The shown, enabled control of that name that a user could reach now.
    static QWidget* reachable(const std::string& name) {
        QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->objectName().toStdString() != name || !w->isVisible() || !w->isEnabled())
                continue;
            if (modal == nullptr || modal == w || modal->isAncestorOf(w))
                return w;
        }
        return nullptr;
    }

    // Runs the steps that can run now. A click's handler may run an event loop: the next step waits for
    // the handler to return.
    void advance() {
        while (next_ < steps_.size() && !clicking_) {
            const Step step = steps_[next_];
            if (step.action == "quit") {
                ++next_;
                write("quit");
                QCoreApplication::exit(0);
                return;
            }
            QWidget* w = reachable(step.name);
            if (w == nullptr)
                return;  // a window shown later tries again
            ++next_;
            if (step.action == "set") {
                if (auto* list = qobject_cast<QComboBox*>(w))
                    list->setCurrentText(QString::fromLatin1(step.text.c_str()));
                else if (auto* box = qobject_cast<QLineEdit*>(w))
                    box->setText(QString::fromLatin1(step.text.c_str()));
            } else if (step.action == "row") {
                if (auto* list = qobject_cast<QListWidget*>(w))
                    list->setCurrentRow(std::atoi(step.text.c_str()));
            } else if (step.action == "click") {
                if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                    const double start = monotonicSeconds();
                    clicking_ = true;
                    button->click();
                    clicking_ = false;
                    write("click " + step.name + " " + std::to_string(start) + " " +
                          std::to_string(monotonicSeconds()));
                }
            }
        }
    }

    void write(const std::string& line) {
        if (report_ == nullptr)
            return;
        std::fprintf(report_, "%s\n", line.c_str());
        std::fflush(report_);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool clicking_ = false;
    std::FILE* report_ = nullptr;
};

void startDriver() {
    const char* steps = std::getenv("ZRN_BENCH_STEPS");
    if (steps == nullptr)
        return;
    new Driver(parseSteps(steps), std::getenv("ZRN_BENCH_REPORT"));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
