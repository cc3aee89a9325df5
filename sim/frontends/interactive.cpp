#include "sim/frontends/interactive.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/key_commands.h"
#include "sim/frontends/terminal.h"

namespace sim::front {

namespace {

using WallClock = std::chrono::steady_clock;

// Simulated time run between two looks at the keyboard and the screen.
constexpr Cycles kSlice = milliseconds(10);
constexpr auto kMessageTime = std::chrono::seconds(3);
constexpr auto kClockRedraw = std::chrono::milliseconds(100);
constexpr const char* kHelp = "Ctrl-A then: 1/2 toggle SW1/SW2, k KEY keypad key, q quit, Ctrl-A sends Ctrl-A";

// ANSI colour index of an LED colour code (bit 2 red, bit 1 blue, bit 0 green).
int ansiColour(int code) { return ((code >> 2) & 1) | ((code & 1) << 1) | (((code >> 1) & 1) << 2); }

class Session {
public:
    Session(Simulation& sim, const Options& options) : sim_(sim), options_(options) {
        if (!terminal_.rawInput()) say("input is not a terminal: reading bytes as typed");
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run() {
        const auto wallStart = WallClock::now();
        const Cycles simStart = sim_.now();
        while (!quit_ && !quitSignalled()) {
            for (const char byte : terminal_.readAvailable(inputClosed_)) handle(keys_.feed(byte));
            const bool lockedUp = sim_.runFor(kSlice) == Emulator::StopReason::LockedUp;
            flushOutput();
            if (lockedUp) {
                std::fprintf(stderr, "\r\nboardsim: %s\r\n", crashReport(sim_).value_or("").c_str());
                return kExitCrashed;
            }
            drawStatus();
            if (!options_.fast) {
                // Sleep until the wall clock has caught up with simulated time.
                const std::chrono::duration<double> simulated(toSeconds(sim_.now() - simStart) / options_.speed);
                std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<WallClock::duration>(simulated));
            }
        }
        return kExitOk;
    }

private:
    void handle(const Command& command) {
        if (const auto* t = std::get_if<TypeBytes>(&command)) {
            sim_.type(t->bytes);
        } else if (const auto* s = std::get_if<ToggleSwitch>(&command)) {
            const auto which = s->number == 1 ? Simulation::Switch::SW1 : Simulation::Switch::SW2;
            if (sim_.pressed(which))
                sim_.release(which);
            else
                sim_.press(which);
        } else if (const auto* k = std::get_if<PressKeypadKey>(&command)) {
            try {
                sim_.pressKey(k->key);
            } catch (const InputError& e) {
                say(e.what());
            }
        } else if (std::holds_alternative<Quit>(command)) {
            quit_ = true;
        } else if (std::holds_alternative<ShowHelp>(command)) {
            say(kHelp);
        }
    }

    void say(std::string message) {
        message_ = std::move(message);
        messageUntil_ = WallClock::now() + kMessageTime;
    }

    void flushOutput() {
        if (output_.empty()) return;
        terminal_.write(output_);
        output_.clear();
    }

    // Everything on the status line except the time.
    std::string statusText() const {
        const int led = sim_.ledColour();
        std::string text = "LED ";
        text += led ? "\033[4" + std::to_string(ansiColour(led)) + "m    \033[0m " : "[  ] ";
        text += std::string(sim_.ledColourName());
        if (const auto digits = sim_.displayDigits()) text += "  display " + *digits;
        text += "  SW1 ";
        text += sim_.pressed(Simulation::Switch::SW1) ? "DOWN" : "up";
        text += "  SW2 ";
        text += sim_.pressed(Simulation::Switch::SW2) ? "DOWN" : "up";
        text += "  ";
        text += message_.empty() ? "Ctrl-A h for help" : message_;
        return text;
    }

    // Redraws at once when the board changes, and for the clock every tenth of a second.
    void drawStatus() {
        const auto now = WallClock::now();
        if (!message_.empty() && now > messageUntil_) message_.clear();
        const std::string status = statusText();
        if (status == shownStatus_ && now - lastDraw_ < kClockRedraw) return;
        char time[32];
        std::snprintf(time, sizeof time, "%9.2f s  ", toSeconds(sim_.now()));
        terminal_.status(time + status);
        shownStatus_ = status;
        lastDraw_ = now;
    }

    Simulation& sim_;
    const Options& options_;
    Terminal terminal_;
    KeyCommands keys_;
    std::string output_;
    const Subscription collect_ = sim_.consoleBytes().subscribe([this](Cycles, char c) { output_.push_back(c); });
    const Subscription contention_ = sim_.contentionStarted().subscribe(
        [this](const Contention& c) { say("contention on " + c.net + ": " + c.drivers); });
    bool inputClosed_ = false;
    bool quit_ = false;
    std::string message_;
    WallClock::time_point messageUntil_;
    std::string shownStatus_;
    WallClock::time_point lastDraw_;
};

}  // namespace

int runInteractive(Simulation& sim, const Options& options) {
    catchQuitSignals();
    return Session(sim, options).run();
}

}  // namespace sim::front
