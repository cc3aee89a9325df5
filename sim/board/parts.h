#pragma once
// The device model of each part the wiring table names. A part without a model (yet) is still
// wired: its nets and the board's resistors on them are there, but nothing drives or reads them.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "sim/devices/device.h"

namespace sim {

class Board;

struct PartModel {
    std::string_view part;
    // Builds the device; `terminal` gives the part's terminal of that name.
    std::function<std::unique_ptr<Device>(Board& board, const std::function<Terminal&(std::string_view)>& terminal)>
        make;
    bool onEveryBoard = false;  // built whatever the wiring: test equipment rather than a part
};

const std::vector<PartModel>& partModels();

}  // namespace sim
