/*
 * Supplies the list of firmware images to observe, each paired with a function that drives its
 * board. A drive gives inputs and runs the core to absolute simulated times, never by host time,
 * so two runs of one case get the same input at the same instant. The small factories build drives
 * for images that need no input, either in one run or in many short ones.
 */
#include "tests/coverage/observed_runs.h"

#include "sim/devices/serial_console/serial_console.h"

namespace sim::test {

namespace {

void samplePressingBoth(EmulatedBoard& run) {
    run.emu.runUntil(milliseconds(200));
    run.board->device<PushSwitch>("SW1").press();
    run.emu.runUntil(milliseconds(350));
    run.board->device<PushSwitch>("SW1").release();
    run.emu.runUntil(milliseconds(1500));
    run.board->device<PushSwitch>("SW2").press();
    run.emu.runUntil(milliseconds(1700));
    run.board->device<PushSwitch>("SW2").release();
    run.emu.runUntil(milliseconds(2500));
}

// Runs of a prime number of cycles, so that stops land everywhere in blocks and handlers.
std::function<void(EmulatedBoard&)> inSteps(Time end, Cycles step) {
    // Captured by value, since the function is called long after inSteps has returned. The stride
    // waits until then because the cycle period comes from the board's clock.
    return [end, step](EmulatedBoard& run) {
        const Time stride = run.board->clock.cyclePeriod() * step;
        while (run.emu.now() < end) run.emu.runUntil(std::min(end, run.emu.now() + stride));
    };
}

std::function<void(EmulatedBoard&)> runTo(Time end) {
    return [end](EmulatedBoard& run) { run.emu.runUntil(end); };
}

void blinkRed(EmulatedBoard& run) {
    run.emu.runUntil(milliseconds(300));
    run.board->device<SerialConsole>("console").type("color red\r");
    run.emu.runUntil(milliseconds(1500));
}

}  // namespace

std::vector<ObservedCase> observedCases() {
    return {
        {"sample", samplePressingBoth},
        {"lumaterm", blinkRed},
        {"lumapad", runTo(milliseconds(400))},
        {"threads", runTo(milliseconds(1500))},
        {"systick_switch", runTo(milliseconds(10))},
        {"one_thread", inSteps(milliseconds(5), 997)},
        {"sleep_systick", runTo(milliseconds(40))},
        {"it_blocks", inSteps(milliseconds(3), 37)},
        {"counting_loops", inSteps(milliseconds(5), 997)},
        {"idle_loops", runTo(milliseconds(20))},
        {"faults", runTo(milliseconds(1))},
    };
}

}  // namespace sim::test
