// The board file's reader on any text: a wiring whose every part is of a known type and has each
// of its type's terminals, with the pin probe last, or a BoardFileError that names the file and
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
            FUZZ_CHECK(part.wires.size() == type->terminals.size());
        }
    } catch (const sim::BoardFileError& e) {
        FUZZ_CHECK(std::string(e.what()).starts_with("fuzz.json:"));
    }
    return 0;
}
