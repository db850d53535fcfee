// zrnsim: serves simulated devices to the programs of the suite. Prints the environment lines that point the
// programs at them, runs until SIGINT or SIGTERM, then removes its terminals' links and its sockets.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/Bus.h"
#include "sim/CfgDevices.h"
#include "sim/FrameLogFile.h"
#include "sim/GbDevice.h"
#include "sim/HvDevice.h"
#include "sim/LoaderDevices.h"
#include "sim/NwDevice.h"
#include "sim/Server.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

const char* const kUsage =
    "usage: zrnsim --dir DIR [options]\n"
    "  --hv ADDR:BAUD:COMn     a ZRN-HV at address ADDR and BAUD on serial port n (DIR/COMn, named by "
    "ZRN_COMn)\n"
    "  --hv-usb ADDR           serve the ZRN-HV at ADDR on USB too (created at 9600 baud if not given by "
    "--hv)\n"
    "  --gb-usb ADDR[:PRODUCT] a ZRN-GB at address ADDR on USB (product string \"ZRN-GB GBQ\" ADDR\n"
    "                          unless PRODUCT is given; \"DN=\" changes the default one)\n"
    "  --product ADDR:TEXT     the USB product string of the device at ADDR\n"
    "  --tcl ADDR:BAUD:COMn    a ZRN-TC-L at address ADDR and BAUD on serial port n\n"
    "  --tcs ADDR:BAUD:COMn    a ZRN-TC-S at address ADDR and BAUD on serial port n (firmware 315)\n"
    "  --firmware ADDR:NNN     firmware version of the device at ADDR (default 226, a ZRN-TC-L 339,\n"
    "                          a ZRN-GB 316)\n"
    "  --home ADDR:STEPS       the home switch of the device at ADDR lies STEPS motor steps from where its\n"
    "                          motor starts (negative: behind it; default -2500; the limits lie 100000\n"
    "                          steps either side of 2500 behind it)\n"
    "  --rt ADDR               replies of the device at ADDR begin with \"#\" and its address\n"
    "  --fault ADDR:KIND[:COMMAND[:TIMES]]\n"
    "                          KIND: silence, empty, error, garbage, auto-line, lf, delay=MS, vanish,\n"
    "                          usb-open-fail, usb-empty; COMMAND: exact text, PREFIX* or * (default);\n"
    "                          TIMES: 0 = always\n"
    "  --nw PORT               a ZRN-NW served over TCP on 127.0.0.1:PORT (0: any free port; the line\n"
    "                          ZRN_TCP_NW=127.0.0.1:<port> says which); its address is NW in --firmware\n"
    "                          (default 220) and --fault\n"
    "  --nw-driver MODE        the driver behind the ZRN-NW: fail (transfers end with status 2) or stuck\n"
    "                          (transfers never finish)\n"
    "  --log FILE              write the frame log to FILE\n"
    "  --no-pace               serial ports pass bytes at once instead of at their baud rate\n";

// Ends the program with status 2. std::exit does not unwind the stack, so main's local objects are
// not destroyed; each call in this file therefore comes before the Server is created. Being
// [[noreturn]], it also lets number() and steps() end without a return.
[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "zrnsim: " << problem << "\n"
              << kUsage << sim::LoaderDevices::kUsage << sim::CfgDevices::kUsage;
    std::exit(2);
}

// Cuts at the first maxParts - 1 separators and leaves the rest whole in the last part:
// "01:error:ID*:2" with maxParts 2 gives "01" and "error:ID*:2". Even an empty text yields one
// part, so callers may read parts[0] before checking the size.
std::vector<std::string> split(const std::string& text, char sep, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        std::size_t at = text.find(sep, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool isAddress(const std::string& a) {
    // Accepts "01" to "99". The casts are needed because std::isdigit is undefined for a negative
    // char.
    return a.size() == 2 && std::isdigit(static_cast<unsigned char>(a[0])) &&
           std::isdigit(static_cast<unsigned char>(a[1])) && a != "00";
}

int number(const std::string& text, const std::string& what) {
    try {
        std::size_t used = 0;
        int v = std::stoi(text, &used);
        // The whole text must be the number: for "9600x" stoi stops after 4 of 5 characters, and
        // the value is refused. Zero and negative values are refused too. Text that is no number
        // or overflows an int throws, and ends in the same usage() call.
        if (used == text.size() && v > 0)
            return v;
    } catch (const std::exception&) {
    }
    usage("bad " + what + ": " + text);
}

// A signed number of motor steps.
int steps(const std::string& text) {
    try {
        std::size_t used = 0;
        int v = std::stoi(text, &used);
        // Unlike number(), this lets zero and negative values pass, since the home switch may lie
        // on either side of the start.
        if (used == text.size())
            return v;
    } catch (const std::exception&) {
    }
    usage("bad number of steps: " + text);
}

// The command line as read, before any device exists. Options for one device may come in any
// order, so parse() only collects them by address, and main() checks that the address belongs to a
// device once all are built.
struct Options {
    std::string dir, logFile;
    bool paced = true;
    // One device of the ZRN-HV family. With neither `tcl` nor `tcs` set it is a plain ZRN-HV.
    struct Hv {
        std::string address;
        int baud = 9600;
        int port = 0;  // 0: not on a serial port
        bool usb = false;
        bool tcl = false;  // a ZRN-TC-L
        bool tcs = false;  // a ZRN-TC-S
    };
    // Keyed by address, so --hv and --hv-usb for the same address describe one device with two
    // connections. The map's sorted order also decides which device gets which USB number.
    std::map<std::string, Hv> hvs;
    // Lists rather than maps: one address may have several faults, and they are added in the order
    // given.
    std::vector<std::pair<std::string, std::string>> firmware, faults;
    std::vector<std::pair<std::string, int>> homes;    // address -> home switch from the motor's start
    std::map<std::string, std::string> gbs, products;  // ZRN-GB on USB: address -> product string
    std::vector<std::string> prefixed;
    sim::LoaderDevices more;  // the loader-only models and TCP service
    sim::CfgDevices cfg;      // the configuration adapters
    int nwPort = -1;          // -1: no ZRN-NW
    std::string nwDriver;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << sim::LoaderDevices::kUsage << sim::CfgDevices::kUsage;
            std::exit(0);
        }
        if (arg == "--no-pace") {
            o.paced = false;
            continue;
        }
        // The options handled above take no value; those from here on do, so the next argument is
        // consumed whatever it looks like.
        if (i + 1 >= argc)
            usage("missing value after " + arg);
        std::string value = argv[++i];
        if (arg == "--dir") {
            o.dir = value;
        } else if (arg == "--log") {
            o.logFile = value;
        } else if (arg == "--hv" || arg == "--tcl" || arg == "--tcs") {
            auto parts = split(value, ':', 3);
            if (parts.size() != 3 || !isAddress(parts[0]) || parts[2].rfind("COM", 0) != 0)
                usage("bad " + arg + " " + value);
            // Only the fields below are assigned, so a `usb` flag set by an earlier --hv-usb
            // survives. "--hv-usb 01 --hv 01:19200:COM3" gives one device at 19200 baud on both
            // COM3 and USB.
            Options::Hv& hv = o.hvs[parts[0]];
            hv.address = parts[0];
            // Both flags are set anew each time, so if an address is repeated the last option
            // decides the model.
            hv.tcl = arg == "--tcl";
            hv.tcs = arg == "--tcs";
            hv.baud = number(parts[1], "baud rate");
            hv.port = number(parts[2].substr(3), "port number");
        } else if (arg == "--hv-usb") {
            if (!isAddress(value))
                usage("bad --hv-usb " + value);
            // Creates the entry if there is none yet, with 9600 baud and port 0, which means USB
            // alone unless --hv, --tcl or --tcs names the address later.
            o.hvs[value].address = value;
            o.hvs[value].usb = true;
        } else if (arg == "--gb-usb" || arg == "--product") {
            auto parts = split(value, ':', 2);
            if (!isAddress(parts[0]) || (arg == "--product" && parts.size() != 2))
                usage("bad " + arg + " " + value);
            (arg == "--gb-usb" ? o.gbs : o.products)[parts[0]] = parts.size() == 2 ? parts[1] : "";
        } else if (arg == "--firmware" || arg == "--fault") {
            // Split once only: the fault's own colons stay in parts[1] for parseFault to read.
            auto parts = split(value, ':', 2);
            if (parts.size() != 2 || !(isAddress(parts[0]) || parts[0] == "NW"))
                usage("bad " + arg + " " + value);
            (arg == "--firmware" ? o.firmware : o.faults).emplace_back(parts[0], parts[1]);
        } else if (arg == "--home") {
            auto parts = split(value, ':', 2);
            if (parts.size() != 2 || !isAddress(parts[0]))
                usage("bad --home " + value);
            o.homes.emplace_back(parts[0], steps(parts[1]));
        } else if (arg == "--nw") {
            // number() does not fit here because port 0 is allowed. If stoi throws, `port` keeps
            // -1, and the range check below refuses it, even for an empty value, where `used`
            // equals the size.
            std::size_t used = 0;
            int port = -1;
            try {
                port = std::stoi(value, &used);
            } catch (const std::exception&) {
            }
            if (used != value.size() || port < 0 || port > 65535)
                usage("bad --nw " + value);
            o.nwPort = port;
            o.more.serveTcp("NW", port);
        } else if (arg == "--nw-driver") {
            if (value != "fail" && value != "stuck")
                usage("bad --nw-driver " + value);
            o.nwDriver = value;
        } else if (arg == "--rt") {
            if (!isAddress(value))
                usage("bad --rt " + value);
            o.prefixed.push_back(value);
        } else {
            try {
                // Options not known here are offered to the loader models first and then to the
                // configuration adapters; the second is asked only if the first declines. A value
                // that either rejects by throwing becomes a usage error with its message.
                if (!o.more.take(arg, value) && !o.cfg.take(arg, value))
                    usage("unknown option " + arg);
            } catch (const std::invalid_argument& e) {
                usage(e.what());
            }
        }
    }
    if (o.dir.empty())
        usage("--dir is required");
    // Has to wait until all options are read, since either may come first. main() keeps both kinds
    // in one map by address, where the ZRN-GB would replace the other device.
    for (const auto& [address, product] : o.gbs) {
        if (o.hvs.count(address))
            usage("two devices at " + address);
    }
    if (o.hvs.empty() && o.gbs.empty() && o.more.empty() && o.cfg.empty() && o.nwPort < 0)
        usage("no device given");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);

    // SIGINT and SIGTERM are taken by sigwait below; the serving thread inherits the mask. A shell starts
    // background jobs with SIGINT ignored, which would keep Ctrl+C from ever arriving.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is started. A thread with these signals unblocked could receive
    // one, and the default action would end the process without the cleanup at the end of main().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto clock = std::make_shared<sim::SteadyClock>();
    auto log = std::make_shared<sim::FrameLog>();
    log->setKeepEntries(false);    // nothing here reads it back; the file gets every line
    ::mkdir(o.dir.c_str(), 0755);  // first: the log file may be in it
    // Declared ahead of the server, whose side work refers to it, so that it is destroyed after
    // the server.
    std::unique_ptr<sim::FrameLogFile> logFile;
    if (!o.logFile.empty()) {
        logFile = std::make_unique<sim::FrameLogFile>(o.logFile);
        if (!logFile->isOpen())
            usage("cannot write " + o.logFile);
        log->setSink([&logFile](const std::string& lines) { logFile->add(lines); });
    }

    // Holds what can take setFirmware and placeHome below. Devices built by `o.more` are not in
    // here and are reached through find().
    std::map<std::string, std::shared_ptr<sim::HvDevice>> devices;
    std::map<int, std::unique_ptr<sim::Bus>> buses;
    for (const auto& [address, hv] : o.hvs) {
        if (hv.tcl)
            devices[address] = std::make_shared<sim::TclDevice>(clock, address, hv.baud);
        else if (hv.tcs)
            devices[address] = std::make_shared<sim::TcsDevice>(clock, address, hv.baud);
        else
            devices[address] = std::make_shared<sim::HvDevice>(clock, address, hv.baud);
        if (hv.port == 0)
            continue;
        // One bus per port number: "01:9600:COM3" and "02:9600:COM3" put two devices on the same
        // line, while another port gets a bus of its own.
        auto& bus = buses[hv.port];
        if (!bus)
            bus = std::make_unique<sim::Bus>(clock, log);
        bus->add(devices[address]);
    }
    for (const auto& [address, product] : o.gbs) {
        auto gb = std::make_shared<sim::GbDevice>(clock, address);
        gb->setProductString(product);
        devices[address] = gb;
    }
    if (o.nwPort >= 0) {
        auto nw = std::make_shared<sim::NwDevice>(clock);
        if (!o.nwDriver.empty())
            nw->setDriverMode(o.nwDriver == "fail" ? sim::NwDevice::DriverMode::Failing
                                                   : sim::NwDevice::DriverMode::Stuck);
        // "NW" cannot clash with the other keys, which are two digits.
        devices["NW"] = nw;
    }
    try {
        // Comes before the settings below, because find() asks `o.more` for devices that are not
        // in the map.
        o.more.build(clock, log, buses);
        o.cfg.build(clock);
    } catch (const std::invalid_argument& e) {
        usage(e.what());
    }
    // Any device by its address, for faults, reply prefix and TCP.
    auto find = [&](const std::string& address) -> std::shared_ptr<sim::Device> {
        auto it = devices.find(address);
        // The callers below test the result, so an address that neither side knows ends in
        // usage().
        return it != devices.end() ? it->second : o.more.device(address);
    };
    try {
        for (const auto& [address, version] : o.firmware) {
            // Tested with count() because operator[] would insert a null pointer for an unknown
            // address, and the call below would go through it.
            if (!devices.count(address))
                usage("no device at " + address);
            devices[address]->setFirmware(number(version, "firmware version"));
        }
        for (const auto& [address, fromStart] : o.homes) {
            if (!devices.count(address))
                usage("no device at " + address);
            devices[address]->placeHome(fromStart);
        }
        for (const auto& [address, fault] : o.faults) {
            if (!find(address))
                usage("no device at " + address);
            // parseFault's std::invalid_argument is caught below and shown with the usage text.
            find(address)->faults().add(sim::parseFault(fault));
        }
    } catch (const std::invalid_argument& e) {
        usage(e.what());
    }
    // Runs after the ZRN-GB devices got their product strings, so --product overrides the one from
    // --gb-usb.
    for (const auto& [address, product] : o.products) {
        if (!find(address))
            usage("no device at " + address);
        find(address)->setProductString(product);
    }
    for (const auto& address : o.prefixed) {
        if (!find(address))
            usage("no device at " + address);
        find(address)->setReplyPrefix(true);
    }

    std::string usbDir = o.dir + "/usb";
    std::string hidDir = o.dir + "/hid";
    // Created once the options have been checked, and declared after the devices and buses it
    // works with, so it is destroyed before them.
    sim::Server server(log);
    server.setPaced(o.paced);
    if (logFile) {
        // The serving thread writes the log file in its rounds; a line logged on another thread (TCP)
        // tells it a deadline stands.
        logFile->setOnHeld([&server] { server.nudge(); });
        server.setSideWork([&logFile](std::int64_t nowNs) { return logFile->writeDue(nowNs); });
    }
    // The environment lines are gathered here and printed only after server.start(), so a program
    // that waits for them finds the serving already begun.
    std::vector<std::string> lines;
    try {
        for (auto& [port, bus] : buses) {
            std::string link = o.dir + "/COM" + std::to_string(port);
            server.addSerialPort(*bus, link, "COM" + std::to_string(port));
            lines.push_back("ZRN_COM" + std::to_string(port) + "=" + link);
        }
        // Runs on through all the USB loops below, so socket names and log channels stay distinct.
        // Two ZRN-HV and one ZRN-GB on USB get dev00.sock to dev02.sock, logged as USB0 to USB2.
        int index = 0;
        for (const auto& [address, hv] : o.hvs) {
            if (!hv.usb)
                continue;
            ::mkdir(usbDir.c_str(), 0755);
            char name[32];
            std::snprintf(name, sizeof name, "/dev%02d.sock", index);
            server.addUsbDevice(devices[address], usbDir + name, "USB" + std::to_string(index));
            ++index;
        }
        for (const auto& [address, product] : o.gbs) {
            ::mkdir(usbDir.c_str(), 0755);
            char name[32];
            std::snprintf(name, sizeof name, "/dev%02d.sock", index);
            server.addUsbDevice(devices[address], usbDir + name, "USB" + std::to_string(index));
            ++index;
        }
        for (const auto& device : o.more.usbDevices()) {
            ::mkdir(usbDir.c_str(), 0755);
            char name[32];
            std::snprintf(name, sizeof name, "/dev%02d.sock", index);
            server.addUsbDevice(device, usbDir + name, "USB" + std::to_string(index));
            ++index;
        }
        // Each device on a socket of its own in `folder`: devNN.sock, logged as KIND and the number.
        auto serveAll = [&](const std::vector<std::shared_ptr<sim::Device>>& list, const std::string& folder,
                            const std::string& kind, int& next) {
            // `next` is a reference: the caller's count moves on with each device, which continues
            // the numbering and afterwards tells whether the folder is in use.
            for (const auto& device : list) {
                ::mkdir(folder.c_str(), 0755);
                char name[32];
                std::snprintf(name, sizeof name, "/dev%02d.sock", next);
                server.addUsbDevice(device, folder + name, kind + std::to_string(next));
                ++next;
            }
        };
        serveAll(o.cfg.usbDevices(), usbDir, "USB", index);
        if (index > 0)
            lines.push_back("ZRN_USB_DIR=" + usbDir);
        // A count of its own, since these sockets lie in another folder: the first is dev00.sock
        // again, logged as HID0.
        int hidIndex = 0;
        serveAll(o.cfg.hidDevices(), hidDir, "HID", hidIndex);
        if (hidIndex > 0)
            lines.push_back("ZRN_HID_DIR=" + hidDir);
        // Passes find() along so that the TCP side can look up a device by its address, such as
        // "NW". find() refers to main()'s locals, so the TCP service must be stopped before they
        // go.
        for (const auto& line : o.more.startTcp(find, log))
            lines.push_back(line);
    } catch (const std::exception& e) {
        std::cerr << "zrnsim: " << e.what() << "\n";
        // Stopping comes before the rmdir calls, which remove only an empty directory.
        server.stop();
        ::rmdir(usbDir.c_str());
        ::rmdir(hidDir.c_str());
        return 1;
    }
    server.start();
    for (const auto& line : lines)
        std::cout << line << "\n";
    // For programs that read the log as it grows (it is written every few dozen milliseconds): the moment
    // its stamps count from.
    std::printf("# zrnsim clock %.6f: the log's stamps are seconds from this moment of the monotonic clock\n",
                std::chrono::duration<double>(clock->start().time_since_epoch()).count());
    // Into a pipe, stdout is block-buffered. Without the flushes here and in std::endl, a waiting
    // program might see nothing while this one sits in sigwait.
    std::fflush(stdout);
    std::cout << "# zrnsim is serving; SIGINT or SIGTERM ends it" << std::endl;

    int received = 0;
    // Both signals have been blocked since the start, so one that arrived during the setup is
    // still pending and ends the wait at once.
    sigwait(&signals, &received);
    // TCP stops while the server still runs, because a line logged on a TCP thread can nudge the
    // server through the log file's hook.
    o.more.stopTcp();
    server.stop();
    ::rmdir(usbDir.c_str());
    ::rmdir(hidDir.c_str());
    return 0;
}
