#pragma once
// What the command line changes of the board its file describes.

namespace sim {

struct WiringOptions {
    bool links = true;  // the links the board file fits; false takes them all off
};

}  // namespace sim
