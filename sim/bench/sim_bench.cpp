// sim-bench: how fast the simulator runs firmware, through the Simulation API that the boardsim
// front ends drive, without real-time pacing.
//   sim-bench [--reports] <firmware-dir> [simulated-seconds]
// Workloads: `sample` blinking (SW1 pressed once, so the LED blinks green); the echo console
// image idle (polling UART0's UARTFR with nothing to receive), with idle skipping (the default)
// and with every instruction executed; a SysTick-heavy image (a thread switch every 4000 cycles);
// an exception every 997 cycles into a check loop with an IT block (systick_msp);
// an image idling in WFI with a SysTick every millisecond; the LED consoles: lumapad idle at its
// prompt (scanning the keypad), lumaterm idle at its prompt, lumapad blinking with its display
// multiplexed, and lumaterm blinking; thermal reading and printing its frames; then the speed probes (sim/bench/probes:
// sort, memcpy, recursion, an FP loop, a table CRC, a plain loop, SysTick every 120 cycles), each run to its
// semihosting exit. Each line gives M instructions/s, times real time, and the share of the
// instructions that idle skipping counted without running them and that loops had counted at once.
// With --reports each workload runs three times instead: plain, observed for line coverage, and
// observed for coverage and the profile (boardsim --coverage, --profile), and its line gives the
// three host times, what the observation adds, and how long writing both files took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/api/simulation.h"
#include "sim/frontends/code_reports.h"

namespace {

constexpr double kDefaultSimulatedSeconds = 10.0;
constexpr sim::Time kWarmUp = sim::milliseconds(300);
constexpr sim::Time kHoldSw1 = sim::milliseconds(150);
constexpr sim::Time kConsoleWarmUp = sim::milliseconds(1500);  // echo, prompt and a first blink
constexpr double kProbeLimitSeconds = 100.0;                   // far more than any probe's work takes

constexpr const char* kNowhere = "/dev/null";  // the reports' files, written and thrown away

struct Figures {
    double simulatedSeconds;
    double hostSeconds;
    std::uint64_t instructions;
    std::uint64_t skipped;      // counted by idle skipping
    std::uint64_t counted;      // loop passes counted at once
    double writingSeconds = 0;  // the reports' files
};

// What observes the run, as boardsim's --coverage and --profile do.
enum class Observed { Nothing, Coverage, CoverageAndProfile };

// Loads the image, runs `prepare`, then measures a run of `seconds` of simulated time.
Figures measure(const std::string& elf, double seconds, bool idleSkipping,
                const std::function<void(sim::Simulation&)>& prepare, Observed observed = Observed::Nothing) {
    sim::Simulation simulation(elf);
    sim::Emulator& core = simulation.emulator();
    core.setIdleSkipping(idleSkipping);
    std::optional<sim::front::CodeReports> reports;
    if (observed != Observed::Nothing)
        reports.emplace(simulation, elf, kNowhere,
                        observed == Observed::CoverageAndProfile ? std::optional<std::string>(kNowhere) : std::nullopt);
    prepare(simulation);
    const sim::Time start = simulation.now();
    const std::uint64_t instructions = core.instructions();
    const std::uint64_t skipped = core.skippedInstructions();
    const std::uint64_t counted = core.countedInstructions();
    const auto before = std::chrono::steady_clock::now();
    simulation.runFor(sim::fromSeconds(seconds));
    const auto after = std::chrono::steady_clock::now();
    if (core.lockedUp() || core.inFaultHandler()) throw std::runtime_error(elf + " faulted during the benchmark");
    Figures f{sim::toSeconds(simulation.now() - start), std::chrono::duration<double>(after - before).count(),
              core.instructions() - instructions, core.skippedInstructions() - skipped,
              core.countedInstructions() - counted};
    if (reports) {
        const auto writing = std::chrono::steady_clock::now();
        reports->write();
        f.writingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - writing).count();
    }
    return f;
}

double percent(std::uint64_t part, std::uint64_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void report(const char* name, const Figures& f) {
    std::printf(
        "%-32s %6.2f s simulated in %8.4f s host: %9.1fx real time, %8.1f M instructions/s, "
        "%5.1f %% skipped, %5.1f %% counted at once in loops\n",
        name, f.simulatedSeconds, f.hostSeconds, f.simulatedSeconds / f.hostSeconds,
        static_cast<double>(f.instructions) / f.hostSeconds / 1e6, percent(f.skipped, f.instructions),
        percent(f.counted, f.instructions));
}

void reportObserved(const char* name, const Figures& plain, const Figures& coverage, const Figures& profile) {
    const auto added = [&plain](const Figures& f) { return 100.0 * (f.hostSeconds / plain.hostSeconds - 1.0); };
    std::printf(
        "%-32s plain %8.4f s, coverage %8.4f s (%+6.1f %%), coverage and profile %8.4f s (%+6.1f %%), "
        "files written in %7.4f s\n",
        name, plain.hostSeconds, coverage.hostSeconds, added(coverage), profile.hostSeconds, added(profile),
        profile.writingSeconds);
}

void warmUp(sim::Simulation& simulation) { simulation.runFor(kWarmUp); }

// The workloads of one firmware folder: an image that is not there (make run builds only its
// own) is skipped with a note, so that the others are still measured.
class Workloads {
public:
    Workloads(std::string dir, double seconds, bool observed)
        : dir_(std::move(dir)), seconds_(seconds), observed_(observed) {}

    void run(const char* name, const std::string& image, bool idleSkipping,
             const std::function<void(sim::Simulation&)>& setUp) {
        const std::string elf = dir_ + "/" + image;
        if (!present(name, elf)) return;
        measureAll(name, elf, seconds_, idleSkipping, setUp);
    }
    // A speed probe: its work, to the end it makes through semihosting.
    void probe(const char* name, const std::string& image) {
        const std::string elf = dir_ + "/" + image;
        if (!present(name, elf)) return;
        measureAll(name, elf, kProbeLimitSeconds, true,
                   [](sim::Simulation& simulation) { simulation.setSemihosting(true); });
    }
    int measured() const { return measured_; }

private:
    static bool present(const char* name, const std::string& elf) {
        if (std::filesystem::is_regular_file(elf)) return true;
        std::fprintf(stderr, "sim-bench: skipping %s: no %s (make firmware builds every image)\n", name, elf.c_str());
        return false;
    }

    void measureAll(const char* name, const std::string& elf, double seconds, bool idleSkipping,
                    const std::function<void(sim::Simulation&)>& setUp) {
        if (observed_) {
            reportObserved(name, measure(elf, seconds, idleSkipping, setUp),
                           measure(elf, seconds, idleSkipping, setUp, Observed::Coverage),
                           measure(elf, seconds, idleSkipping, setUp, Observed::CoverageAndProfile));
        } else {
            report(name, measure(elf, seconds, idleSkipping, setUp));
        }
        ++measured_;
    }

    std::string dir_;
    double seconds_;
    bool observed_;
    int measured_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool observed = argc > 1 && std::string(argv[1]) == "--reports";
    const int first = observed ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--reports] <firmware-dir> [simulated-seconds]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[first];
    double seconds = kDefaultSimulatedSeconds;
    if (argc > first + 1) {
        const char* text = argv[first + 1];
        char* end = nullptr;
        seconds = std::strtod(text, &end);
        if (end == text || *end != '\0' || !(seconds > 0)) {
            std::fprintf(stderr, "sim-bench: simulated seconds must be a number above 0, not \"%s\"\n", text);
            return 2;
        }
    }
    Workloads workloads(dir, seconds, observed);
    try {
        workloads.run("sample blink", "sample.elf", true, [](sim::Simulation& simulation) {
            simulation.runFor(kWarmUp);
            simulation.press(sim::Simulation::Switch::SW1);
            simulation.runFor(kHoldSw1);
            simulation.release(sim::Simulation::Switch::SW1);
            simulation.runFor(kWarmUp);
            if (simulation.ledHistory().size() < 2) throw std::runtime_error("sample does not blink after SW1");
        });
        workloads.run("idle console", "uart_echo.elf", true, warmUp);
        workloads.run("idle console, no idle skipping", "uart_echo.elf", false, warmUp);
        workloads.run("SysTick thread switch, 4 kHz", "systick_switch.elf", true, warmUp);
        workloads.run("SysTick every 997 cycles, IT", "systick_msp.elf", true, warmUp);
        workloads.run("WFI idle, SysTick every 1 ms", "sleep_systick.elf", true, warmUp);

        // A colour command typed after the first prompt sets the console blinking.
        const auto blinkRed = [](sim::Simulation& simulation) {
            simulation.runFor(kWarmUp);
            simulation.type("color red\r");
            simulation.runFor(kConsoleWarmUp);
            if (simulation.ledHistory().size() < 2)
                throw std::runtime_error("the console does not blink after a colour command");
        };
        workloads.run("lumapad idle at its prompt", "lumapad.elf", true, warmUp);
        workloads.run("lumaterm idle at its prompt", "lumaterm.elf", true, warmUp);
        workloads.run("lumapad blinking, display", "lumapad.elf", true, blinkRed);
        workloads.run("lumaterm blinking", "lumaterm.elf", true, blinkRed);
        workloads.run("thermal frames", "thermal.elf", true, warmUp);
        for (const char* probe : {"sort", "memcpy", "recursion", "fp_loop", "crc", "plain_loop", "systick"})
            workloads.probe((std::string("probe ") + probe).c_str(), std::string("probe_") + probe + ".elf");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim-bench: %s\n", e.what());
        return 1;
    }
    if (workloads.measured() == 0) {
        std::fprintf(stderr, "sim-bench: no image to measure in %s\n", dir.c_str());
        return 2;
    }
    return 0;
}
