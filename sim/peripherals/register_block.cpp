#include "sim/peripherals/register_block.h"

namespace sim {

std::uint32_t RegisterBlock::read(std::uint32_t offset) {
    if (const auto value = table_.read(offset)) return *value;
    reportUnknown(false, offset, 0);
    return 0;
}

void RegisterBlock::write(std::uint32_t offset, std::uint32_t value) {
    if (!table_.write(offset, value)) reportUnknown(true, offset, value);
}

void RegisterBlock::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    // Not a table row: the model's own write() decides (a model not yet in table form serves it).
    if (!table_.writeLanes(offset, value, lanes)) Peripheral::writeLanes(offset, value, lanes);
}

void RegisterBlock::addState(BlockState& state) const {
    for (const Register& r : table_.registers()) state.emplace_back(r.name, table_.value(r.offset));
}

}  // namespace sim
