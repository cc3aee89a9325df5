#include "sim/frontends/scenario_runner.h"

#include "sim/frontends/duration.h"
#include "sim/input/user_text.h"
#include "sim/json/json.h"

namespace sim::front {

namespace {

struct Failure {
    std::string message;
};

struct LockedUp {};

std::string windowText(const Step& step) { return step.within ? " within " + step.within->text : ""; }

class Runner {
public:
    explicit Runner(Simulation& simulation) : sim_(simulation), start_(simulation.now()) {}

    void run(const Step& step) {
        switch (step.kind) {
        case Step::Kind::Wait: runFor(step.duration); break;
        case Step::Kind::Reset: sim_.reset(); break;
        case Step::Kind::Act:
            step.action.start();
            if (step.duration.time != Time{}) {
                runFor(step.duration);
                step.action.end();
            }
            break;
        case Step::Kind::Expect: expect(step); break;
        }
        if (sim_.lockedUp()) throw LockedUp{};
    }

    // Where a failure happened, for its message.
    std::string at() const { return " (at " + formatTime(sim_.now()) + ")"; }

private:
    void runFor(const Duration& duration) {
        elapsed_ += duration.time;
        sim_.runUntil(start_ + elapsed_);
    }

    // How long an expectation may wait: up to the end of its window on the scenario's clock.
    Time timeout(const Step& step) const {
        if (!step.within) return {};
        const Time deadline = start_ + elapsed_ + step.within->time;
        return deadline > sim_.now() ? deadline - sim_.now() : Time{};
    }

    // An expectation that held after a wait moves the scenario's clock to the moment it held at.
    void caughtUp() {
        const Time now = sim_.now() - start_;
        if (now > elapsed_) elapsed_ = now;
    }

    void expect(const Step& step) {
        const DeviceExpectation& e = step.expectation;
        const std::function<bool()> held = e.watch();
        const bool met = step.within ? sim_.runUntil(held, timeout(step)) : held();
        if (met) {
            if (e.met) e.met();
            return caughtUp();
        }
        std::string message = "expected " + e.expected + windowText(step) + e.shown();
        if (e.since)
            if (const auto since = e.since()) message += " since " + formatTime(*since);
        throw Failure{message};
    }

    Simulation& sim_;
    const Time start_;
    Time elapsed_;  // the scenario's clock, since its start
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
            if (simulation.lockedUp()) return ScenarioOutcome::LockedUp;
            errors << scenario.name << ":" << step.line << ": " << f.message << runner.at() << "\n";
            return ScenarioOutcome::ExpectationFailed;
        }
    }
    return ScenarioOutcome::Passed;
}

}  // namespace sim::front
