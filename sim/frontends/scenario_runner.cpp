#include "sim/frontends/scenario_runner.h"

#include "sim/api/json.h"
#include "sim/frontends/duration.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

constexpr std::size_t kShownOutput = 60;  // console bytes quoted in a failure message

struct Failure {
    std::string message;
};

struct LockedUp {};

Simulation::Switch switchOf(const Step& step) {
    return step.value == 1 ? Simulation::Switch::SW1 : Simulation::Switch::SW2;
}

std::string colour(int code) { return std::string(RgbLed::colourName(code)); }

std::string recentOutput(const std::string& output, std::size_t from) {
    const std::size_t start = std::max(from, output.size() > kShownOutput ? output.size() - kShownOutput : 0);
    if (start >= output.size()) return "nothing";
    return json::quote(output.substr(start));
}

std::string windowText(const Step& step) { return step.within ? " within " + step.within->text : ""; }

class Runner {
public:
    explicit Runner(Simulation& simulation) : sim_(simulation), start_(simulation.now()) {}

    void run(const Step& step) {
        switch (step.kind) {
        case Step::Kind::Wait: runFor(step.duration); break;
        case Step::Kind::Type: sim_.type(step.text); break;
        case Step::Kind::Press:
            sim_.press(switchOf(step));
            if (step.duration.picoseconds) {
                runFor(step.duration);
                sim_.release(switchOf(step));
            }
            break;
        case Step::Kind::Release: sim_.release(switchOf(step)); break;
        case Step::Kind::PressKey:
            sim_.pressKey(step.text);
            if (step.duration.picoseconds) {
                runFor(step.duration);
                sim_.releaseKey(step.text);
            }
            break;
        case Step::Kind::ReleaseKey: sim_.releaseKey(step.text); break;
        case Step::Kind::ExpectLed: expectLed(step); break;
        case Step::Kind::ExpectConsole: expectConsole(step); break;
        case Step::Kind::ExpectDisplay: expectDisplay(step); break;
        }
        if (sim_.emulator().lockedUp()) throw LockedUp{};
    }

    // Where a failure happened, for its message.
    std::string at() const { return " (at " + formatTime(sim_.now()) + ")"; }

private:
    // The cycle at which the scenario's clock reads `elapsed`.
    Cycles cycleAt(std::uint64_t elapsed) const { return start_ + toCycles(elapsed); }

    void runFor(const Duration& duration) {
        elapsed_ += duration.picoseconds;
        sim_.runUntil(cycleAt(elapsed_));
    }

    // Cycles an expectation may wait: up to the end of its window on the scenario's clock.
    Cycles timeout(const Step& step) const {
        if (!step.within) return 0;
        const Cycles deadline = cycleAt(elapsed_ + step.within->picoseconds);
        return deadline > sim_.now() ? deadline - sim_.now() : 0;
    }

    // An expectation that held after a wait moves the scenario's clock to the cycle it held at.
    void caughtUp() {
        const std::uint64_t now = toPicoseconds(sim_.now() - start_);
        if (now > elapsed_) elapsed_ = now;
    }

    void expectLed(const Step& step) {
        const bool shown = step.within ? sim_.waitForLed(step.value, timeout(step)) : sim_.ledColour() == step.value;
        if (shown) return caughtUp();
        throw Failure{"expected the LED " + colour(step.value) + windowText(step) + ", it shows " +
                      colour(sim_.ledColour()) + " since " + formatTime(sim_.ledHistory().back().at)};
    }

    void expectConsole(const Step& step) {
        const auto end = sim_.waitForOutput(step.text, timeout(step), consoleCursor_);
        if (end) {
            consoleCursor_ = *end;
            return caughtUp();
        }
        throw Failure{"expected console text " + json::quote(step.text) + windowText(step) + "; the console showed " +
                      recentOutput(sim_.consoleOutput(), consoleCursor_)};
    }

    void expectDisplay(const Step& step) {
        if (!sim_.hasDisplay()) throw Failure{"cannot check the display: no seven-segment display on this board image"};
        const auto digits = [&] { return sim_.displayDigits().value_or(""); };
        const bool shown = sim_.runUntil([&] { return digits() == step.text; }, timeout(step));
        if (shown) return caughtUp();
        throw Failure{"expected the display " + json::quote(step.text) + windowText(step) + ", it shows " +
                      json::quote(digits())};
    }

    Simulation& sim_;
    const Cycles start_;
    std::uint64_t elapsed_ = 0;  // the scenario's clock, in picoseconds since its start
    std::size_t consoleCursor_ = 0;
};

}  // namespace

ScenarioOutcome runScenario(Simulation& simulation, const Scenario& scenario, std::ostream& errors) {
    Runner runner(simulation);
    for (const Step& step : scenario.steps) {
        try {
            runner.run(step);
        } catch (const LockedUp&) {
            return ScenarioOutcome::LockedUp;
        } catch (const Failure& f) {
            // An expectation that a lockup kept from holding is the crash's to report.
            if (simulation.emulator().lockedUp()) return ScenarioOutcome::LockedUp;
            errors << scenario.name << ":" << step.line << ": " << f.message << runner.at() << "\n";
            return ScenarioOutcome::ExpectationFailed;
        } catch (const InputError& e) {
            // The message names the scenario's key or pin as written.
            errors << scenario.name << ":" << step.line << ": " << shown(e.what(), kShownPath) << "\n";
            return ScenarioOutcome::ExpectationFailed;
        }
    }
    return ScenarioOutcome::Passed;
}

}  // namespace sim::front
