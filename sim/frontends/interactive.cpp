#include "sim/frontends/interactive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/key_commands.h"
#include "sim/frontends/real_time_pacer.h"
#include "sim/frontends/stop_signals.h"
#include "sim/frontends/terminal.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

using WallClock = RealTimePacer::WallClock;
constexpr auto kSliceWall = RealTimePacer::kSliceWall;
// The pace achieved is measured over this much host time, and shown when it falls short.
constexpr auto kRateWindow = std::chrono::seconds(1);
constexpr auto kMessageTime = std::chrono::seconds(3);
constexpr std::size_t kInputBacklog = 4096;  // bytes typed but not yet sent on the line
constexpr auto kClockRedraw = std::chrono::milliseconds(100);
// A quit typed after other bytes waits for the board to take them, then lets it answer for this
// long; a board that takes no input (its receiver off) is given up on after kQuitWaitWall.
constexpr Time kQuitAnswer = milliseconds(100);
constexpr auto kQuitWaitWall = std::chrono::seconds(2);
constexpr std::string_view kCrashedPrefix = "the firmware crashed: ";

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

// The devices' keys first, then the simulator's, and what the Backspace key sends.
std::string helpText(const std::vector<DeviceKey>& keys, const Options& options) {
    std::string text = "Ctrl-A:";
    for (const DeviceKey& key : keys) text += " " + key.help + ",";
    text += " r reset, c Ctrl-C, p pause, q quit.";
    text += options.backspace == Options::Backspace::Bs ? " Backspace sends BS (0x08; --backspace del: DEL)"
                                                        : " Backspace sends DEL (0x7F; --backspace bs: BS)";
    return text;
}

char backspaceByte(const Options& options) {
    return options.backspace == Options::Backspace::Bs ? kBackspaceByte : kDeleteByte;
}

class Session {
public:
    Session(Simulation& sim, const Options& options, PtyConsole* pty, debug::GdbServer* gdb)
        : sim_(sim),
          options_(options),
          pty_(pty),
          gdb_(gdb),
          pacer_(options.fast ? std::nullopt : std::optional<double>(options.speed), kRateWindow) {
        if (gdb_) debugWaiting_ = gdb_->waiting.subscribe([this] { whileHalted(); });
        if (!terminal_.rawInput()) say("input is not a terminal: reading bytes as typed");
        // Only a keyboard's Backspace key is translated; other input is typed as it comes.
        keys_ = KeyCommands(bindings(deviceKeys_), terminal_.rawInput() ? backspaceByte(options_) : kDeleteByte);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run() {
        pacer_.restart(sim_.now());
        while (!quitNow() && !quitSignalled()) {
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
            if (!crashShown_ && sim_.crashed()) {
                // The crash's cause at once, as it happens, on the status line.
                crashShown_ = true;
                if (const auto crash = crashReport(sim_))
                    crash_ = crash->starts_with(kCrashedPrefix) ? crash->substr(kCrashedPrefix.size()) : *crash;
            }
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
    std::size_t pendingInput() { return sim_.hasConsole() ? sim_.console().pendingInput() : 0; }

    void readInput() {
        // Input waits where it is while the board has not taken what came before; a paused board,
        // or one the debugger holds, still hears its keys (what it is sent meanwhile is kept only
        // up to the limit).
        const bool room = pendingInput() < kInputBacklog;
        if (paused_ || halted_ || room) {
            for (const char byte : terminal_.readAvailable(inputClosed_)) handle(keys_.feed(byte));
            keys_.endOfInput();
        }
        if (pty_ && room) sim_.type(pty_->read());
    }

    // Called while the debugger holds the core: keys, output and the status line go on, and
    // quitting lets the core go.
    void whileHalted() {
        halted_ = true;
        readInput();
        flushOutput();
        drawStatus();
        if (quitNow() || quitSignalled()) gdb_->release();
    }

    void handle(const Command& command) {
        if (const auto* t = std::get_if<TypeBytes>(&command)) {
            // A board without a console has no one to type to.
            if (sim_.hasConsole() && pendingInput() < kInputBacklog) sim_.console().type(t->bytes, options_.charDelay);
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
            // A second Ctrl-A q does not wait.
            quitWaits_ = !quit_ && pendingInput() > 0;
            quit_ = true;
            quitAsked_ = WallClock::now();
        } else if (std::holds_alternative<ShowHelp>(command)) {
            help_ = true;
            say(helpText(deviceKeys_, options_));
        }
    }

    // Whether the session ends now: a quit waits for the bytes typed before it to reach the
    // board and for the board's answer.
    bool quitNow() {
        if (!quit_) return false;
        if (!quitWaits_) return true;
        if (WallClock::now() - quitAsked_ > kQuitWaitWall) return true;
        if (!quitAt_) {
            if (pendingInput() == 0) quitAt_ = sim_.now() + kQuitAnswer;
            return false;
        }
        return sim_.now() >= *quitAt_;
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
        std::string text;
        if (const DeviceCommand* typing = keys_.pending()) {
            // What is typed after a device's key, as it is typed.
            for (const DeviceKey& key : deviceKeys_)
                if (key.key == typing->key) text += "Ctrl-A " + key.help + ": ";
            return text + shown(typing->argument) + "_  (Enter: do it, Esc: cancel)";
        }
        if (help_) return message_;
        if (paused_) text += "PAUSED  ";
        if (halted_) text += "HALTED (debugger)  ";
        if (sim_.crashed()) text += "CRASHED (in a fault handler)" + (crash_.empty() ? "" : ": " + crash_) + "  ";
        if (pacer_.behind()) {
            char pace[64];
            std::snprintf(pace, sizeof pace, "behind: %.3gx of %gx  ", pacer_.rate().value_or(0), options_.speed);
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
        std::vector<std::string> picture;
        for (const auto& device : sim_.devices())
            for (std::string& row : device->picture()) picture.push_back(std::move(row));
        if (status == shownStatus_ && picture == shownPicture_ && now - lastDraw_ < kClockRedraw) return;
        char time[32];
        std::snprintf(time, sizeof time, "%9.2f s  ", toSeconds(sim_.now()));
        if (picture != shownPicture_) terminal_.picture(picture);
        terminal_.status(help_ ? status : time + status);
        shownStatus_ = status;
        shownPicture_ = std::move(picture);
        lastDraw_ = now;
    }

    Simulation& sim_;
    const Options& options_;
    PtyConsole* pty_;
    Terminal terminal_;
    const std::vector<DeviceKey> deviceKeys_ = deviceKeys(sim_);
    KeyCommands keys_;
    std::string output_;
    const Subscription collect_ = sim_.consoleBytes().subscribe([this](Time, char c) { output_.push_back(c); });
    const Subscription contention_ = sim_.contentionStarted().subscribe(
        [this](const Contention& c) { say("contention on " + c.net + ": " + c.drivers); });
    bool inputClosed_ = false;
    bool quit_ = false;
    bool quitWaits_ = false;           // the quit came after bytes the board had not taken yet
    WallClock::time_point quitAsked_;  // ... at this host time
    std::optional<Time> quitAt_;       // the board has taken them: the session ends at this time
    bool crashShown_ = false;
    std::string crash_;  // the crash's cause, once the firmware has crashed
    bool paused_ = false;
    debug::GdbServer* gdb_;
    Subscription debugWaiting_;
    bool halted_ = false;  // the debugger held the core during the current slice
    bool help_ = false;
    std::string message_;
    WallClock::time_point messageUntil_;
    std::string shownStatus_;
    std::vector<std::string> shownPicture_;  // the devices' pictures above the status line
    WallClock::time_point lastDraw_;

    RealTimePacer pacer_;
};

}  // namespace

int runInteractive(Simulation& sim, const Options& options, PtyConsole* pty, debug::GdbServer* gdb) {
    catchQuitSignals();
    return Session(sim, options, pty, gdb).run();
}

}  // namespace sim::front
