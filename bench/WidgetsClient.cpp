// A window that polls as a console does and nothing more, for bench/run: a timer of TICK_MS whose every
// timeout sends one round of frames from its handler, each reply shown in its command's box the way the
// consoles show theirs, then the event loop runs again. What the toolkit's event loop and box updates
// cost above the bare client, with none of a console's own code.
//     widgets_client PORT BAUD TICK_MS < commands
// Each line of the input is one frame without its CR; a line starting with "|" begins a round. Prints,
// as bare_client does, the seconds from the first write to the last reply's CR, the seconds on the wire
// and the processor seconds, these from the first tick on: the toolkit's start-up, each box's first reply
// and the window's first paint come before it.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Line.h"
#include "common/controls/Controls.h"

int main(int argc, char* argv[]) {
    if (argc != 4 || !benchLine::KnownBaud(std::atoi(argv[2])) || std::atoi(argv[3]) <= 0) {
        std::fprintf(stderr, "usage: widgets_client PORT BAUD TICK_MS < commands\n");
        return 2;
    }
    const int baud = std::atoi(argv[2]);
    const std::vector<benchLine::Frame> frames = benchLine::ReadFrames(std::cin);
    if (frames.empty())
        return 2;
    const int fd = benchLine::Open(argv[1], baud);
    if (fd < 0)
        return 1;
    QApplication app(argc, argv);
    QDialog window;
    auto* grid = new QGridLayout(&window);
    std::map<std::string, QLineEdit*> boxOf;
    std::vector<QLineEdit*> boxes;  // the box of each frame
    std::string reply;
    auto exchange = [&](std::size_t i) {
        if (!benchLine::WriteAll(fd, frames[i].bytes) || !benchLine::ReadReply(fd, reply)) {
            std::fprintf(stderr, "widgets_client: no reply to %s\n", frames[i].bytes.c_str());
            return false;
        }
        reply.pop_back();  // its CR
        controls::SetText(boxes[i], reply);
        return true;
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QLineEdit*& box = boxOf[frames[i].bytes];
        const bool first = box == nullptr;
        if (first) {
            box = new QLineEdit;
            box->setFocusPolicy(Qt::NoFocus);  // no blinking cursor
            const int n = static_cast<int>(boxOf.size()) - 1;
            grid->addWidget(box, n / 4, n % 4);
        }
        boxes.push_back(box);
        // Every box shows its reply and the window is painted before the first tick, as a console's
        // window is by the time it is measured.
        if (first && !exchange(i))
            return 1;
    }
    window.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    std::size_t next = 0, bytes = 0;
    double cpuStart = 0, cpuEnd = 0;
    std::chrono::steady_clock::time_point start, end;
    int result = 0;
    QTimer tick;
    tick.setInterval(std::atoi(argv[3]));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (next == 0) {
            cpuStart = benchLine::ProcessorSeconds();
            start = std::chrono::steady_clock::now();
        }
        do {
            if (!exchange(next)) {
                result = 1;
                window.reject();
                return;
            }
            bytes += frames[next].bytes.size() + reply.size() + 1;
            ++next;
        } while (next < frames.size() && !frames[next].round);
        if (next == frames.size()) {
            end = std::chrono::steady_clock::now();
            cpuEnd = benchLine::ProcessorSeconds();
            tick.stop();
            window.accept();
        }
    });
    tick.start();
    window.exec();
    if (result != 0)
        return result;
    const std::chrono::duration<double> took = end - start;
    std::printf("%.6f %.6f %.6f\n", took.count(), static_cast<double>(bytes) * 10.0 / baud, cpuEnd - cpuStart);
    return 0;
}
