// The scenario parser on any text, with the steps of the board's devices: a scenario or a
// ScenarioError that names the file.
#include <string>

#include "sim/board/board.h"
#include "sim/frontends/scenario.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sim::Board board;
    try {
        const sim::front::Scenario scenario = sim::front::parseScenario(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.scn", board.devices());
        FUZZ_CHECK(!scenario.steps.empty());
    } catch (const sim::front::ScenarioError& e) {
        FUZZ_CHECK(std::string(e.what()).starts_with("fuzz.scn"));
    }
    return 0;
}
