#include "sim/frontends/scenario_runner.h"

#include "sim/api/json.h"
#include "sim/frontends/duration.h"

namespace sim::front {

namespace {

constexpr std::size_t kShownOutput = 60;  // console bytes quoted in a failure message

struct Failure {
    std::string message;
};

Simulation::Switch switchOf(const Step& step) {
    return step.value == 1 ? Simulation::Switch::SW1 : Simulation::Switch::SW2;
}

std::string colour(int code) { return std::string(RgbLed::colourName(code)); }

std::string recentOutput(const std::string& output, std::size_t from) {
    const std::size_t start = std::max(from, output.size() > kShownOutput ? output.size() - kShownOutput : 0);
    if (start >= output.size()) return "nothing";
    return json::quote(output.substr(start));
}

class Runner {
public:
    explicit Runner(Simulation& simulation) : sim_(simulation) {}

    void run(const Step& step) {
        switch (step.kind) {
        case Step::Kind::Wait: sim_.runFor(step.duration); break;
        case Step::Kind::Type: sim_.type(step.text); break;
        case Step::Kind::Press:
            sim_.press(switchOf(step));
            if (step.duration) {
                sim_.runFor(step.duration);
                sim_.release(switchOf(step));
            }
            break;
        case Step::Kind::Release: sim_.release(switchOf(step)); break;
        case Step::Kind::PressKey:
            sim_.pressKey(step.text);
            if (step.duration) {
                sim_.runFor(step.duration);
                sim_.releaseKey(step.text);
            }
            break;
        case Step::Kind::ReleaseKey: sim_.releaseKey(step.text); break;
        case Step::Kind::ExpectLed: expectLed(step); break;
        case Step::Kind::ExpectConsole: expectConsole(step); break;
        case Step::Kind::ExpectDisplay: expectDisplay(step); break;
        }
        if (sim_.emulator().lockedUp()) throw Failure{"the core locked up: " + sim_.emulator().lockup()->cause};
    }

private:
    void expectLed(const Step& step) {
        const bool shown = step.within ? sim_.waitForLed(step.value, *step.within) : sim_.ledColour() == step.value;
        if (shown) return;
        std::string message = "expected the LED " + colour(step.value);
        if (step.within) message += " within " + formatDuration(*step.within);
        throw Failure{message + ", it shows " + colour(sim_.ledColour())};
    }

    void expectConsole(const Step& step) {
        const auto end = sim_.waitForOutput(step.text, step.within.value_or(0), consoleCursor_);
        if (end) {
            consoleCursor_ = *end;
            return;
        }
        std::string message = "expected console text " + json::quote(step.text);
        if (step.within) message += " within " + formatDuration(*step.within);
        throw Failure{message + "; the console showed " + recentOutput(sim_.consoleOutput(), consoleCursor_)};
    }

    void expectDisplay(const Step& step) {
        if (!sim_.hasDisplay()) throw Failure{"cannot check the display: no seven-segment display on this board image"};
        const auto digits = [&] { return sim_.displayDigits().value_or(""); };
        const bool shown = sim_.runUntil([&] { return digits() == step.text; }, step.within.value_or(0));
        if (!shown)
            throw Failure{"expected the display " + json::quote(step.text) + ", it shows " + json::quote(digits())};
    }

    Simulation& sim_;
    std::size_t consoleCursor_ = 0;
};

}  // namespace

bool runScenario(Simulation& simulation, const Scenario& scenario, std::ostream& errors) {
    Runner runner(simulation);
    for (const Step& step : scenario.steps) {
        try {
            runner.run(step);
        } catch (const Failure& f) {
            errors << scenario.name << ":" << step.line << ": " << f.message << "\n";
            return false;
        } catch (const InputError& e) {
            errors << scenario.name << ":" << step.line << ": " << e.what() << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace sim::front
