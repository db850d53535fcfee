// The ZRN-HV controller: one axis with profile settings, moves over time, limit and home switches, digital
// and analog I/O, latch, sync output, two program threads, 100 variables and the program store.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "sim/Device.h"
#include "sim/ProgramCode.h"

namespace sim {

// Where the switches sit, in motor steps of the machine (position and encoder counters are offsets
// from it). The motor starts at `start`, which reads as position 0.
struct HvGeometry {
    long long negLimit = -100000;
    long long posLimit = 100000;
    long long home = 0;
    long long homeWidth = 50;     // the home input is on within this distance of `home`
    long long indexPitch = 1000;  // one encoder index pulse every this many steps
    long long start = 2500;
};

// How a model reads its variables behind "V": "V5" reads, "V5=12" writes. A number of more than `digits`
// digits, or outside `first` .. `first` + `count` - 1, is refused.
struct VariableRules {
    int count;
    int first = 0;      // the number of the first variable
    int digits = 2;     // the longest number read
    bool blank = true;  // "V 5" reads as "V5"
};

class HvDevice : public Device {
  public:
    static constexpr int kStoreLines = 1785;
    static constexpr VariableRules kHvVariables{100, 1, 10};  // V1 to V100

    HvDevice(std::shared_ptr<Clock> clock, std::string address = "01", int baud = 9600,
             HvGeometry geometry = HvGeometry());

    std::string productString() const override;

    // A program thread's state as "SASTAT" answers it.
    enum class ThreadState : long long { Idle = 0, Running = 1, Paused = 2, Errored = 4 };

    // Test and demo hooks: what the world outside the device does.
    void setFirmware(int version);    // "VER" answers "V" + three digits
    void setDigitalInputs(int word);  // the "DI" word as the device reports it (0 = input active)
    void setAnalogInputs(int ai1, int ai2);
    void setAlarm(bool on);
    void setLatchInput(bool on);  // a rising edge latches position and encoder while armed
    void setPosicheck(bool on);   // closed-loop position check; off: "SLS" answers 12 ("NA")
    // The home switch this many steps from where the motor started (negative: behind it; the default
    // geometry has it 2500 behind). Throws std::invalid_argument where its input would not lie wholly
    // between the limit switches.
    void placeHome(long long fromStart);
    std::map<int, std::string> storedLines() const;
    long long variable(int n) const;  // throws std::out_of_range outside the model's variables
    // Program thread 0 or 1 in this state ("SASTAT") at this program counter ("SPC").
    void setThreadState(int thread, ThreadState state, long long counter);

    // The microstep driver behind the controller: its own settings, which "RR" copies into the
    // controller's "DRV" settings and "RW" copies back, each taking 1500 ms: done within the 2000 ms a
    // console waits, also when its wait runs a little short.
    struct DriverSettings {
        long long microstep = 8, runCurrent = 1000, idleCurrent = 500, idleTime = 50;
        bool operator==(const DriverSettings&) const = default;
    };
    DriverSettings driverSettings() const;
    void setDriverSettings(const DriverSettings& settings);
    void setDriverResponding(bool on);  // off: every transfer fails

  protected:
    void advanceTo(std::int64_t nowMs) override;
    // Lines of the program store that the threads run through; 0 for an empty store.
    virtual long long programLines() const;

    // The models built on this one (the ZRN-TC-L) reach its state.
    enum class Motion { Idle, Jog, Move, Home, ZHome, Index, LimitHome, HomeViaLimit };
    enum class Ramp { None, Const, Accel, Decel };
    struct Thread {
        ThreadState state = ThreadState::Idle;
        long long pc = 0;
        int subTick = 0;
        std::vector<long long> returns;  // where each GOSUB goes back to
        std::int64_t delayUntilMs = -1;  // a delay under way ends then
    };

    void registerCommands();
    void registerMotion();
    void registerIo();
    void registerPrograms();
    void registerSetup();
    std::string driverTransfer(bool write);
    std::string driverCheck(bool write);

    void start(Motion motion, int dir, double runSpeed);
    void startMove(long long target);
    void step();
    void finishAtZero();
    void haltAtLimit(int dir);
    bool homeInput() const;
    bool indexInput() const;
    long long position() const;
    long long encoder() const;
    double accelRate() const;  // steps/s per s, rising
    double decelRate() const;
    double stopDistance() const;
    long long motorStatus() const;
    long long posicheckState() const;
    std::optional<std::string> threadCommand(Thread& t, const std::string& rest);
    // A thread's program: the line after "PS" and the program's number; nothing when the store has none.
    std::optional<long long> programStart(long long program) const;
    // One step of a running thread, at its line; runs the stored compiled line by the model's word table.
    void runLine(Thread& t);
    // What one line does to its thread: go on at a line, stay on it (a delay or a motion under way), stop
    // with an error, or end the program (the counter stays at its END).
    struct LineStep {
        enum class Kind { Go, Stay, Fail, End } kind;
        long long next = 0;  // Go: the line it goes on at
        static LineStep To(long long line) { return {Kind::Go, line}; }
        static LineStep Stay() { return {Kind::Stay}; }
        static LineStep Fail() { return {Kind::Fail}; }
        static LineStep End() { return {Kind::End}; }
    };
    LineStep lineStep(Thread& t, const programCode::Line& line);
    LineStep instructionStep(const Thread& t, const programCode::Line& line);
    LineStep assignStep(const Thread& t, const programCode::Line& line);
    LineStep delayStep(Thread& t, const programCode::Line& line);
    LineStep conditionStep(const Thread& t, const programCode::Line& line);
    LineStep callStep(Thread& t, const programCode::Line& line);
    LineStep returnStep(Thread& t);
    // Variable n of the model; nothing outside its variables.
    long long* variableAt(long long n);
    // The number an operand line stands for: a variable, a constant or a register read.
    std::optional<long long> operand(long long index);
    // The stored line at that index, as the thread reads it.
    virtual std::optional<std::string> storedLine(long long index) const;
    // The first line of the store that holds exactly that text; nothing when none does.
    virtual std::optional<long long> findLine(const std::string& text) const;
    // The model's own variables, all 0, in place of the ZRN-HV's.
    void useVariables(VariableRules rules);
    // Where variable n sits in vars_; nothing outside the model's variables.
    std::optional<std::size_t> variableIndex(long long n) const;

    HvGeometry geo_;
    std::int64_t lastMs_ = 0;
    std::string tag_ = "HVQ";  // model tag of the device name
    std::string name_;
    long long firmware_ = 226;
    std::string id_ = "ZRN-HV";
    int storeLines_ = kStoreLines;

    // Settings.
    long long hspd_ = 1000, lspd_ = 300, acc_ = 300, dec_ = 300, sspdm_ = 0;
    long long eo_ = 1, edio_ = 0, scv_ = 0, mm_ = 0;

    // Axis.
    double machine_ = 0;
    long long posOffset_ = 0, encOffset_ = 0;
    Motion motion_ = Motion::Idle;
    Ramp ramp_ = Ramp::None;
    int dir_ = 1;
    int phase_ = 0;
    bool stopping_ = false;
    double speed_ = 0, runSpeed_ = 0;
    long long target_ = 0;
    bool negLimitError_ = false, posLimitError_ = false;
    bool posicheck_ = true;

    // I/O, latch, sync.
    long long di_ = 63, do_ = 0, ai1_ = 0, ai2_ = 0, alm_ = 0;
    bool latchInput_ = false;
    long long lts_ = 0, ltp_ = 0, lte_ = 0;
    long long syns_ = 0, sync_ = 1, synp_ = 0, synt_ = 0;

    // Programs: the threads carry out the stored lines with the model's instruction codes.
    std::array<Thread, 2> threads_;
    const programCode::WordTable* words_ = &programCode::HvWords();
    VariableRules varRules_ = kHvVariables;
    std::vector<long long> vars_ = std::vector<long long>(kHvVariables.count);
    std::map<int, std::string> store_;

    // Setup settings.
    long long toc_ = 0, eoBoot_ = 0, doBoot_ = 0, hca_ = 0, lca_ = 0, edec_ = 0, ierr_ = 0, rz_ = 0;
    long long sload_ = 0, db_ = 1, sl_ = 0, slt_ = 5, sle_ = 1000, sla_ = 10, pol_ = 0, joy_ = 0;
    std::string slr_ = "1";
    std::array<long long, 7> joystick_{};               // JV1, JV3, JV5, JL1 .. JL4
    std::array<std::array<long long, 5>, 16> moves_{};  // move table: "MP", move code in hex, field

    // Microstep driver: the controller's copy, the driver's own settings, the transfer under way.
    long long drvms_ = 8, drvrc_ = 1000, drvic_ = 500, drvit_ = 50, drvck_ = 0;
    DriverSettings driver_;
    bool driverResponds_ = true;
    struct Transfer {
        bool write = false;
        bool reachable = false;  // position check, move-table mode and joystick were off
        std::int64_t startMs = 0;
    };
    std::optional<Transfer> transfer_;
};

}  // namespace sim
