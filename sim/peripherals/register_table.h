#pragma once
// A block's registers as data: one row per register (offset, width, reset value, writable bits,
// access, and optional read and write callbacks) drives reads, writes, narrow stores and reset,
// so that a model only writes the behaviour a plain stored register does not have.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

enum class Access {
    ReadWrite,        // a write stores the writable bits; the others keep their value
    ReadOnly,         // writes are ignored (and reach no callback)
    WriteOnly,        // reads 0; a write stores the writable bits for the callback
    WriteOneToClear,  // writing 1 to a writable bit clears it; the model sets bits
};

struct Register {
    std::string name;
    std::uint32_t offset;  // word aligned, from the block's base
    std::uint32_t reset = 0;
    std::uint32_t writable = 0;  // bits a write acts on
    Access access = Access::ReadWrite;
    unsigned width = 32;           // implemented bits; a read shows no bit above them
    std::uint32_t readClears = 0;  // bits a read clears after returning them
    // What a read returns, from the stored value; empty: the stored value. A register with a
    // read callback may have side effects on read (a FIFO pops), so narrow stores do not merge
    // with its value.
    std::function<std::uint32_t(std::uint32_t stored)> onRead = {};
    // Called after a write has been applied: `written` as the processor wrote it, `before` the
    // stored value it replaced.
    std::function<void(std::uint32_t written, std::uint32_t before)> onWrite = {};
    // What a read returns without its side effects, for a register whose onRead has some (a
    // FIFO pops); empty: onRead has none, and a peek calls it.
    std::function<std::uint32_t(std::uint32_t stored)> onPeek = {};
};

// A table row that contradicts itself or another row.
struct RegisterTableError : std::logic_error {
    using std::logic_error::logic_error;
};

class RegisterTable {
public:
    RegisterTable() = default;
    explicit RegisterTable(std::vector<Register> registers);

    // nullopt / false: no register at that offset.
    std::optional<std::uint32_t> read(std::uint32_t offset);
    // What read() would return, with no callback side effect and no bit cleared.
    std::optional<std::uint32_t> peek(std::uint32_t offset) const;
    // A read now would change nothing: a register whose read has no side effect (no onPeek) and
    // whose read-to-clear bits are already clear. False where there is no register.
    bool readChangesNothing(std::uint32_t offset) const;
    bool write(std::uint32_t offset, std::uint32_t value);
    // A byte or halfword store with ones in `lanes` on the bytes written. A stored register keeps
    // the bytes outside the lanes; any other sees them as 0.
    bool writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes);
    // Every register back to its reset value; no callback runs.
    void reset();

    bool contains(std::uint32_t offset) const { return find(offset) != nullptr; }
    // The stored value of the register at `offset`, for the model itself: no callback, no access
    // rule. Throws std::out_of_range for an offset without a register.
    // Inline: the models read their own registers at every access.
    std::uint32_t& value(std::uint32_t offset) {
        const std::size_t row = indexOf(offset);
        if (row == registers_.size()) [[unlikely]]
            noRegister(offset);
        return values_[row];
    }
    std::uint32_t value(std::uint32_t offset) const { return const_cast<RegisterTable&>(*this).value(offset); }
    std::span<const Register> registers() const { return registers_; }

private:
    const Register* find(std::uint32_t offset) const;
    std::size_t indexOf(std::uint32_t offset) const {  // registers_.size() when absent
        const std::size_t word = offset / 4;
        if (offset % 4 != 0 || word >= index_.size() || !index_[word]) return registers_.size();
        return index_[word] - 1u;
    }
    [[noreturn]] static void noRegister(std::uint32_t offset);

    std::vector<Register> registers_;
    std::vector<std::uint32_t> values_;
    std::vector<std::uint16_t> index_;  // word offset -> row + 1; 0: no register
};

}  // namespace sim
