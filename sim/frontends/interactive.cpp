#include "frontends/interactive.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "frontends/key_commands.h"
#include "frontends/terminal.h"

namespace sim::front {

namespace {

// Simulated time run between two looks at the keyboard and the screen.
constexpr Cycles kSlice = milliseconds(10);
constexpr auto kMessageTime = std::chrono::seconds(3);
constexpr auto kClockRedraw = std::chrono::milliseconds(100);
constexpr const char* kHelp = "Ctrl-A then: 1/2 toggle SW1/SW2, k KEY keypad key, q quit, Ctrl-A sends Ctrl-A";

// ANSI colour index of an LED colour code (bit 2 red, bit 1 blue, bit 0 green).
int ansiColour(int code) { return ((code >> 2) & 1) | ((code & 1) << 1) | (((code >> 1) & 1) << 2); }

// Everything on the status line except the time.
std::string statusText(Simulation& sim, const std::string& message) {
    const int led = sim.ledColour();
    std::string text = "LED ";
    text += led ? "\033[4" + std::to_string(ansiColour(led)) + "m    \033[0m " : "[  ] ";
    text += std::string(sim.ledColourName());
    if (const auto digits = sim.displayDigits()) text += "  display " + *digits;
    text += "  SW1 ";
    text += sim.pressed(Simulation::Switch::SW1) ? "DOWN" : "up";
    text += "  SW2 ";
    text += sim.pressed(Simulation::Switch::SW2) ? "DOWN" : "up";
    text += "  ";
    text += message.empty() ? "Ctrl-A h for help" : message;
    return text;
}

}  // namespace

int runInteractive(Simulation& sim, const Options& options) {
    catchQuitSignals();
    Terminal terminal;
    std::string output;
    sim.onConsoleOutput([&](char c) { output.push_back(c); });

    KeyCommands keys;
    bool inputClosed = false;
    bool quit = false;
    std::string message = terminal.rawInput() ? "" : "input is not a terminal: reading bytes as typed";
    auto messageUntil = std::chrono::steady_clock::now() + kMessageTime;
    std::string shownStatus;
    auto lastDraw = std::chrono::steady_clock::time_point{};

    const auto wallStart = std::chrono::steady_clock::now();
    const Cycles simStart = sim.now();
    while (!quit && !quitSignalled()) {
        for (const char byte : terminal.readAvailable(inputClosed)) {
            const Command command = keys.feed(byte);
            std::string said;
            if (const auto* t = std::get_if<TypeBytes>(&command)) {
                sim.type(t->bytes);
            } else if (const auto* s = std::get_if<ToggleSwitch>(&command)) {
                const auto which = s->number == 1 ? Simulation::Switch::SW1 : Simulation::Switch::SW2;
                if (sim.pressed(which)) sim.release(which);
                else sim.press(which);
            } else if (const auto* k = std::get_if<PressKeypadKey>(&command)) {
                try {
                    sim.pressKey(k->key);
                } catch (const InputError& e) {
                    said = e.what();
                }
            } else if (std::holds_alternative<Quit>(command)) {
                quit = true;
            } else if (std::holds_alternative<ShowHelp>(command)) {
                said = kHelp;
            }
            if (!said.empty()) {
                message = said;
                messageUntil = std::chrono::steady_clock::now() + kMessageTime;
            }
        }

        if (sim.runFor(kSlice) == Emulator::StopReason::LockedUp) {
            terminal.write(output);
            output.clear();
            std::fprintf(stderr, "\r\nboardsim: the core locked up: %s\r\n", sim.emulator().lockup()->cause.c_str());
            return 3;
        }
        if (!output.empty()) {
            terminal.write(output);
            output.clear();
        }
        if (!message.empty() && std::chrono::steady_clock::now() > messageUntil) message.clear();
        // Redraw at once when the board changes, and for the clock every tenth of a second.
        const std::string status = statusText(sim, message);
        const auto wallNow = std::chrono::steady_clock::now();
        if (status != shownStatus || wallNow - lastDraw > kClockRedraw) {
            char time[32];
            std::snprintf(time, sizeof time, "%9.2f s  ", toSeconds(sim.now()));
            terminal.status(time + status);
            shownStatus = status;
            lastDraw = wallNow;
        }

        if (!options.fast) {
            const auto simulated = std::chrono::duration<double>(toSeconds(sim.now() - simStart) / options.speed);
            std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(simulated));
        }
    }
    return 0;
}

}  // namespace sim::front
