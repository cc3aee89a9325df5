#pragma once
// A memory-mapped block of registers as the processor sees it.
#include <cstdint>
#include <optional>
#include <span>

namespace sim {

class Peripheral {
public:
    virtual ~Peripheral() = default;

    // 32-bit accesses at word-aligned offsets from the block's base.
    virtual std::uint32_t read(std::uint32_t offset) = 0;
    virtual void write(std::uint32_t offset, std::uint32_t value) = 0;
    // A byte or halfword store: `lanes` has ones on the bytes it writes, `value` holds them in
    // place. Reads may have side effects (a data register pops its FIFO), so by default the
    // other lanes reach write() as 0; a register that takes narrow stores overrides this.
    virtual void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
        write(offset, value & lanes);
    }

    // What a read of the word at `offset` returns, without the read's side effects (a FIFO not
    // popped, a read-to-clear bit not cleared, nothing counted): for a debugger. nullopt where
    // the block has no register, and by default: a block that cannot tell a read's value
    // without making the read shows a debugger nothing.
    virtual std::optional<std::uint32_t> peek(std::uint32_t) { return std::nullopt; }

    // What idle skipping may take for granted. A block that cannot tell answers false (the
    // default), and a loop that makes such an access is never counted instead of run.
    // - readIsSteady: a read of the word at `offset` now changes nothing in the block (no FIFO
    //   pop, no bit cleared, nothing counted), and reads of it return the same value until the
    //   next write to the block or clock event (a value that follows the clock between events,
    //   such as a running counter's, is not steady).
    // - writeChangesNothing: a write of `value` to the word at `offset` now would leave every
    //   register, output and pending event of the block as it is, and emit nothing.
    virtual bool readIsSteady(std::uint32_t) { return false; }
    virtual bool writeChangesNothing(std::uint32_t, std::uint32_t) { return false; }

    // A block whose reads have no side effects may publish an image of the start of its register
    // page (whole 1 KB pages) that always holds what each word there reads. The emulator serves
    // reads there straight from that memory (a polled register then costs no callback) and sends
    // only writes through write(); the rest of the page goes through read() and write().
    virtual std::span<std::uint32_t> readImage() { return {}; }
};

}  // namespace sim
