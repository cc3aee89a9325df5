/*
 * Keeps register descriptions and their stored values in two parallel vectors, with an index from
 * word offset to row. The constructor rejects inconsistent rows by throwing, so the access
 * functions don't check them again. Each access finds its row, applies the access kind and masks,
 * and calls the row's callbacks; an offset without a row yields nullopt or false, which leaves the
 * response to the caller.
 */
#include "sim/peripherals/register_table.h"

#include <string>

namespace sim {

namespace {

// Shifting a 32-bit value by 32 is undefined, so full width is handled apart.
constexpr std::uint32_t widthMask(unsigned width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

}  // namespace

RegisterTable::RegisterTable(std::vector<Register> registers) : registers_(std::move(registers)) {
    values_.resize(registers_.size());
    for (std::size_t row = 0; row < registers_.size(); ++row) {
        const Register& r = registers_[row];
        const std::uint32_t mask = widthMask(r.width);
        if (r.offset % 4 != 0) throw RegisterTableError(r.name + ": offset not word aligned");
        if (r.width == 0 || r.width > 32) throw RegisterTableError(r.name + ": width outside 1..32");
        if ((r.reset | r.writable | r.readClears) & ~mask)
            throw RegisterTableError(r.name + ": reset value or writable bits beyond its width");
        if (r.access == Access::ReadOnly && r.writable)
            throw RegisterTableError(r.name + ": read-only register with writable bits");
        const std::size_t word = r.offset / 4;
        if (word >= index_.size()) index_.resize(word + 1, 0);
        if (index_[word]) throw RegisterTableError(r.name + ": offset taken by " + registers_[index_[word] - 1].name);
        // Entries hold row + 1 because 0 marks a word without a register.
        index_[word] = static_cast<std::uint16_t>(row + 1);
    }
    reset();
}

const Register* RegisterTable::find(std::uint32_t offset) const {
    const std::size_t row = indexOf(offset);
    return row < registers_.size() ? &registers_[row] : nullptr;
}

std::optional<std::uint32_t> RegisterTable::read(std::uint32_t offset) {
    const std::size_t row = indexOf(offset);
    if (row == registers_.size()) return std::nullopt;
    const Register& r = registers_[row];
    std::uint32_t& stored = values_[row];
    std::uint32_t result = 0;
    if (r.onRead)
        result = r.onRead(stored);
    else if (r.access != Access::WriteOnly)
        result = stored;
    // Clearing comes after the result is taken, so the reader still sees the bits that this read
    // clears.
    stored &= ~r.readClears;
    return result & widthMask(r.width);
}

std::optional<std::uint32_t> RegisterTable::peek(std::uint32_t offset) const {
    const std::size_t row = indexOf(offset);
    if (row == registers_.size()) return std::nullopt;
    const Register& r = registers_[row];
    const std::uint32_t stored = values_[row];
    std::uint32_t result = 0;
    // Nothing is cleared here. Without onPeek, onRead is called instead, so a row whose onRead has
    // side effects needs an onPeek as well.
    if (r.onPeek)
        result = r.onPeek(stored);
    else if (r.onRead)
        result = r.onRead(stored);
    else if (r.access != Access::WriteOnly)
        result = stored;
    return result & widthMask(r.width);
}

bool RegisterTable::readChangesNothing(std::uint32_t offset) const {
    const std::size_t row = indexOf(offset);
    if (row == registers_.size()) return false;
    const Register& r = registers_[row];
    // A row with onPeek is taken to have a read that differs from a peek, so it never counts as
    // unchanging.
    return !r.onPeek && (values_[row] & r.readClears) == 0;
}

bool RegisterTable::write(std::uint32_t offset, std::uint32_t value) {
    const std::size_t row = indexOf(offset);
    if (row == registers_.size()) return false;
    const Register& r = registers_[row];
    std::uint32_t& stored = values_[row];
    const std::uint32_t before = stored;
    switch (r.access) {
    // Returns true because the register exists; the write is dropped and onWrite is not called.
    case Access::ReadOnly: return true;
    case Access::ReadWrite:
    // Bits outside the writable mask keep their value: with mask 0x0F, writing 0x3C over 0xA5
    // stores 0xAC.
    case Access::WriteOnly: stored = (stored & ~r.writable) | (value & r.writable); break;
    case Access::WriteOneToClear: stored &= ~(value & r.writable); break;
    }
    // The callback runs after the store and gets the raw written value, including bits the mask
    // dropped, along with the earlier contents.
    if (r.onWrite) r.onWrite(value, before);
    return true;
}

bool RegisterTable::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    const Register* r = find(offset);
    if (!r) return false;
    // Only plain read-write rows fill the other lanes from storage: writing 0xAB00 in lanes 0xFF00
    // over 0x11223344 gives 0x1122AB44. On a write-one-to-clear row, merging would write stored
    // ones back and clear bits outside the lanes.
    const bool merges = r->access == Access::ReadWrite && !r->onRead;
    const std::uint32_t kept = merges ? this->value(offset) & ~lanes : 0;
    return write(offset, kept | (value & lanes));
}

void RegisterTable::reset() {
    // Values are set directly, without onWrite, so a model must reset whatever state its callbacks
    // maintain.
    for (std::size_t row = 0; row < registers_.size(); ++row) values_[row] = registers_[row].reset;
}

void RegisterTable::noRegister(std::uint32_t offset) {
    throw std::out_of_range("no register at offset " + std::to_string(offset));
}

}  // namespace sim
