#include "sim/board/wiring.h"

#include <string>

#include "sim/board/board_file.h"
#include "sim/board/default_board.h"

namespace sim {

Wiring boardWiring(const WiringOptions& options) {
    static const Wiring shipped = parseBoardFile(kDefaultBoardText, std::string(kDefaultBoardPath));
    return withOptions(shipped, options);
}

Wiring withOptions(Wiring wiring, const WiringOptions& options) {
    if (!options.links) wiring.links.clear();
    return wiring;
}

}  // namespace sim
