// sim-bench: how fast the emulator runs firmware, in simulated seconds per host second.
//   sim-bench <firmware-dir> [simulated-seconds]
// Runs `sample` blinking (SW1 pressed once, so the LED blinks green) and the echo console image
// idle (polling UART0's UARTFR with nothing to receive) in batch mode, without real-time pacing; the
// idle console both with idle skipping (the default) and with every instruction executed. Then the
// LED consoles: lumapad idle at its prompt (scanning the keypad), lumapad blinking with its display
// multiplexed, and lumaterm blinking.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "sim/board/board.h"
#include "sim/core/emulator.h"
#include "sim/elf/elf_image.h"

namespace {

constexpr double kDefaultSimulatedSeconds = 10.0;
constexpr sim::Cycles kWarmUp = sim::milliseconds(300);
constexpr sim::Cycles kHoldSw1 = sim::milliseconds(150);
constexpr sim::Cycles kConsoleWarmUp = sim::milliseconds(1500);  // echo, prompt and a first blink

struct Figures {
    double simulatedSeconds;
    double hostSeconds;
    std::uint64_t instructions;
};

// Runs the image through `prepare`, then measures a run of `seconds` of simulated time.
Figures measure(const std::string& elf, double seconds, bool idleSkipping,
                const std::function<void(sim::Board&, sim::Emulator&)>& prepare) {
    sim::Board board;
    sim::Emulator emulator(board, sim::ElfImage::load(elf));
    emulator.setIdleSkipping(idleSkipping);
    prepare(board, emulator);
    const sim::Cycles start = emulator.now();
    const std::uint64_t startInstructions = emulator.instructions();
    const auto before = std::chrono::steady_clock::now();
    emulator.runUntil(start + static_cast<sim::Cycles>(seconds * sim::kSystemClockHz));
    const auto after = std::chrono::steady_clock::now();
    if (emulator.lockedUp() || emulator.inFaultHandler())
        throw std::runtime_error(elf + " faulted during the benchmark");
    return {sim::toSeconds(emulator.now() - start), std::chrono::duration<double>(after - before).count(),
            emulator.instructions() - startInstructions};
}

void report(const char* name, const Figures& f) {
    std::printf("%-30s %6.2f s simulated in %9.6f s host: %10.1fx real time, %8.1f M instructions/s\n", name,
                f.simulatedSeconds, f.hostSeconds, f.simulatedSeconds / f.hostSeconds,
                static_cast<double>(f.instructions) / f.hostSeconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <firmware-dir> [simulated-seconds]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    double seconds = kDefaultSimulatedSeconds;
    if (argc > 2) {
        char* end = nullptr;
        seconds = std::strtod(argv[2], &end);
        if (end == argv[2] || *end != '\0' || !(seconds > 0)) {
            std::fprintf(stderr, "sim-bench: simulated seconds must be a number above 0, not \"%s\"\n", argv[2]);
            return 2;
        }
    }
    try {
        const Figures blinking = measure(dir + "/sample.elf", seconds, true, [](sim::Board& board, sim::Emulator& emu) {
            emu.runFor(kWarmUp);
            board.device<sim::PushSwitch>("SW1").press();
            emu.runFor(kHoldSw1);
            board.device<sim::PushSwitch>("SW1").release();
            emu.runFor(kWarmUp);
            if (board.device<sim::RgbLed>("RGB LED").history().size() < 2)
                throw std::runtime_error("sample does not blink after SW1");
        });
        report("sample blink", blinking);
        const auto warmUp = [](sim::Board&, sim::Emulator& emu) { emu.runFor(kWarmUp); };
        report("idle console", measure(dir + "/uart_echo.elf", seconds, true, warmUp));
        report("idle console, no idle skipping", measure(dir + "/uart_echo.elf", seconds, false, warmUp));

        // A colour command typed after the first prompt sets the console blinking.
        const auto blinkRed = [](sim::Board& board, sim::Emulator& emu) {
            emu.runFor(kWarmUp);
            board.device<sim::SerialConsole>("console").type("color red\r");
            emu.runFor(kConsoleWarmUp);
            if (board.device<sim::RgbLed>("RGB LED").history().size() < 2)
                throw std::runtime_error("the console does not blink after a colour command");
        };
        report("lumapad idle at its prompt", measure(dir + "/lumapad.elf", seconds, true, warmUp));
        report("lumapad blinking, display", measure(dir + "/lumapad.elf", seconds, true, blinkRed));
        report("lumaterm blinking", measure(dir + "/lumaterm.elf", seconds, true, blinkRed));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
