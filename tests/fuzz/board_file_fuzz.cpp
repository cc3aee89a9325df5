// The board file's reader on any text: a wiring whose every part is of a known type and has each
// of its type's terminals it needs, with the pin probe last, or a BoardFileError that names the file and
// a line.
#include <string>

#include "sim/board/board_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const sim::Wiring wiring =
            sim::parseBoardFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
        FUZZ_CHECK(!wiring.parts.empty() && wiring.parts.back().name == "pins");
        for (const sim::Part& part : wiring.parts) {
            if (part.type == "pin-probe") continue;
            const sim::PartType* type = nullptr;
            for (const sim::PartType& t : sim::partTypes())
                if (t.name == part.type) type = &t;
            FUZZ_CHECK(type != nullptr && part.model == type->build);
            // Each terminal it needs joined, each wire a terminal of its type, with the chip
            // function of its signal where it has one.
            std::size_t needed = 0;
            for (const sim::TerminalType& t : type->terminals) needed += t.optional ? 0 : 1;
            FUZZ_CHECK(part.wires.size() >= needed && part.wires.size() <= type->terminals.size());
            for (const sim::Wire& wire : part.wires) {
                const sim::TerminalType* terminal = nullptr;
                for (const sim::TerminalType& t : type->terminals)
                    if (t.name == wire.terminal) terminal = &t;
                FUZZ_CHECK(terminal != nullptr && (terminal->signal.empty() == (wire.function == 0)));
            }
        }
    } catch (const sim::BoardFileError& e) {
        FUZZ_CHECK(std::string(e.what()).starts_with("fuzz.json:"));
    }
    return 0;
}
