#include "sim/frontends/interactive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/key_commands.h"
#include "sim/frontends/real_time_pacer.h"
#include "sim/frontends/terminal.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

using WallClock = RealTimePacer::WallClock;
constexpr auto kSliceWall = RealTimePacer::kSliceWall;
constexpr auto kMessageTime = std::chrono::seconds(3);
constexpr std::size_t kInputBacklog = 4096;  // bytes typed but not yet sent on the line
constexpr auto kClockRedraw = std::chrono::milliseconds(100);

// Every key the devices bring.
std::vector<DeviceKey> deviceKeys(const Simulation& sim) {
    std::vector<DeviceKey> keys;
    for (const auto& device : sim.devices())
        for (DeviceKey& key : device->keys()) keys.push_back(std::move(key));
    return keys;
}

std::vector<KeyBinding> bindings(const std::vector<DeviceKey>& keys) {
    std::vector<KeyBinding> bound;
    for (const DeviceKey& key : keys) bound.push_back({key.key, static_cast<KeyBinding::Takes>(key.takes)});
    return bound;
}

// The devices' keys first, then the simulator's; short enough for 80 columns with a few devices.
std::string helpText(const std::vector<DeviceKey>& keys) {
    std::string text = "Ctrl-A:";
    for (const DeviceKey& key : keys) text += " " + key.help + ",";
    return text + " r reset, c Ctrl-C, p pause, q quit";
}

class Session {
public:
    Session(Simulation& sim, const Options& options, PtyConsole* pty, debug::GdbServer* gdb)
        : sim_(sim),
          options_(options),
          pty_(pty),
          gdb_(gdb),
          pacer_(options.fast ? std::nullopt : std::optional<double>(options.speed)) {
        if (gdb_) debugWaiting_ = gdb_->waiting.subscribe([this] { whileHalted(); });
        if (!terminal_.rawInput()) say("input is not a terminal: reading bytes as typed");
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run() {
        pacer_.restart(sim_.now());
        while (!quit_ && !quitSignalled()) {
            readInput();
            if (paused_) {
                drawStatus();
                std::this_thread::sleep_for(kSliceWall);
                continue;
            }
            const auto before = WallClock::now();
            const bool lockedUp = sim_.runFor(pacer_.slice()) == Emulator::StopReason::LockedUp;
            if (halted_) {
                // Time stood still while the debugger held the core: pace on from now.
                halted_ = false;
                pacer_.restart(sim_.now());
            } else {
                pacer_.sliceTook(WallClock::now() - before);
            }
            flushOutput();
            if (lockedUp) {
                std::fprintf(stderr, "\r\nboardsim: %s\r\n", crashReport(sim_).value_or("").c_str());
                return kExitCrashed;
            }
            pacer_.measure(sim_.now());
            drawStatus();
            if (const auto wait = pacer_.wait(sim_.now()); wait > WallClock::duration::zero())
                std::this_thread::sleep_for(wait);
        }
        // Quitting a board whose firmware crashed still tells the crash.
        if (const auto crash = crashReport(sim_)) {
            std::fprintf(stderr, "\r\nboardsim: %s\r\n", crash->c_str());
            return kExitCrashed;
        }
        return kExitOk;
    }

private:
    void readInput() {
        // Input waits where it is while the board has not taken what came before; a paused board,
        // or one the debugger holds, still hears its keys (what it is sent meanwhile is kept only
        // up to the limit).
        const bool room = sim_.console().pendingInput() < kInputBacklog;
        if (paused_ || halted_ || room)
            for (const char byte : terminal_.readAvailable(inputClosed_)) handle(keys_.feed(byte));
        if (pty_ && room) sim_.type(pty_->read());
    }

    // Called while the debugger holds the core: keys, output and the status line go on, and
    // quitting lets the core go.
    void whileHalted() {
        halted_ = true;
        readInput();
        flushOutput();
        drawStatus();
        if (quit_ || quitSignalled()) gdb_->release();
    }

    void handle(const Command& command) {
        if (const auto* t = std::get_if<TypeBytes>(&command)) {
            if (sim_.console().pendingInput() < kInputBacklog) sim_.type(t->bytes);
        } else if (const auto* d = std::get_if<DeviceCommand>(&command)) {
            for (const DeviceKey& key : deviceKeys_)
                if (key.key == d->key)
                    if (std::string message = key.act(d->argument); !message.empty()) say(std::move(message));
        } else if (std::holds_alternative<ResetBoard>(command)) {
            sim_.reset();
            say("board reset");
        } else if (std::holds_alternative<TogglePause>(command)) {
            paused_ = !paused_;
            if (!paused_) pacer_.restart(sim_.now());
        } else if (std::holds_alternative<Quit>(command)) {
            quit_ = true;
        } else if (std::holds_alternative<ShowHelp>(command)) {
            help_ = true;
            say(helpText(deviceKeys_));
        }
    }

    void say(std::string message) {
        message_ = std::move(message);
        messageUntil_ = WallClock::now() + kMessageTime;
    }

    void flushOutput() {
        if (output_.empty()) return;
        if (pty_)
            pty_->write(output_);
        else
            terminal_.write(output_);
        output_.clear();
    }

    // Everything on the status line except the time.
    std::string statusText() const {
        // The help has the line to itself, so that it fits 80 columns.
        if (help_) return message_;
        std::string text;
        if (paused_) text += "PAUSED  ";
        if (halted_) text += "HALTED (debugger)  ";
        if (sim_.crashed()) text += "CRASHED (in a fault handler)  ";
        if (pacer_.behind()) {
            char pace[64];
            std::snprintf(pace, sizeof pace, "behind: %.3gx of %gx  ", pacer_.rate(), options_.speed);
            text += pace;
        }
        for (const auto& device : sim_.devices())
            if (const std::string part = device->status(true); !part.empty()) text += part + "  ";
        text += message_.empty() ? "Ctrl-A h for help" : message_;
        return text;
    }

    // Redraws at once when the board changes, and for the clock every tenth of a second.
    void drawStatus() {
        const auto now = WallClock::now();
        if (!message_.empty() && now > messageUntil_) {
            message_.clear();
            help_ = false;
        }
        const std::string status = statusText();
        if (status == shownStatus_ && now - lastDraw_ < kClockRedraw) return;
        char time[32];
        std::snprintf(time, sizeof time, "%9.2f s  ", toSeconds(sim_.now()));
        terminal_.status(help_ ? status : time + status);
        shownStatus_ = status;
        lastDraw_ = now;
    }

    Simulation& sim_;
    const Options& options_;
    PtyConsole* pty_;
    Terminal terminal_;
    const std::vector<DeviceKey> deviceKeys_ = deviceKeys(sim_);
    KeyCommands keys_{bindings(deviceKeys_)};
    std::string output_;
    const Subscription collect_ = sim_.consoleBytes().subscribe([this](Cycles, char c) { output_.push_back(c); });
    const Subscription contention_ = sim_.contentionStarted().subscribe(
        [this](const Contention& c) { say("contention on " + c.net + ": " + c.drivers); });
    bool inputClosed_ = false;
    bool quit_ = false;
    bool paused_ = false;
    debug::GdbServer* gdb_;
    Subscription debugWaiting_;
    bool halted_ = false;  // the debugger held the core during the current slice
    bool help_ = false;
    std::string message_;
    WallClock::time_point messageUntil_;
    std::string shownStatus_;
    WallClock::time_point lastDraw_;

    RealTimePacer pacer_;
};

}  // namespace

int runInteractive(Simulation& sim, const Options& options, PtyConsole* pty, debug::GdbServer* gdb) {
    catchQuitSignals();
    return Session(sim, options, pty, gdb).run();
}

}  // namespace sim::front
