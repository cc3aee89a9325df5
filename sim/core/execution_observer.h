#pragma once
// What the core tells an observer about the code it runs, for line coverage and profiles: the
// stretches of straight-line code executed (from the target of a transfer of control to the next
// transfer), loop passes it counted instead of running them, and exception entries and returns,
// each with the instructions and cycles it took. The core buffers the events and hands them over
// in order, a batch at a time; with no observer it records nothing and runs its plain loop.
//
// Every event's cost is its own: the instructions and cycles of a Block are those executed in
// it, and leave out those of the loop passes counted and the exception entries made meanwhile,
// which their own events carry. Summed over all events the costs give the instructions executed
// and the simulated time passed (sleep included) since the observer was set.
#include <cstdint>
#include <span>

namespace sim {

struct ExecutionEvent {
    enum class Kind : std::uint8_t {
        // [start, end) ran `times` times in a row, and its last instruction sent control
        // elsewhere (a taken branch, a call, a return, an exception entry or return made by that
        // instruction): each time but the last back to `start`, never by a call.
        Block,
        // [start, end) ran once, and the core went on elsewhere without a transfer of its own:
        // an exception taken between two instructions or a fault, an idle loop's passes counted,
        // the debugger's or a reset's change of PC, the end of a batch the observer asked for.
        Cut,
        // The loop [start, end) made `times` more passes, each ending with the branch back to
        // start taken, each of `instructions` and `cycles` (a loop the core counted at once).
        Loop,
        // The last `instructions` instructions before this event, which began at `start` (the
        // address execution goes on from), ran `times` more times, each time in `cycles`.
        Repeat,
        // Exception `exception` was entered, its frame stacked at `sp`; `cycles` the entry took.
        Entry,
        // The handler returned straight into exception `exception` on the same frame; `cycles`.
        TailChain,
        // The handler returned, unstacking the frame at `sp`.
        Return,
        // The core was reset: execution starts again at the reset vector.
        Reset,
        // The core slept (WFI, WFE) for `cycles`, in the block before.
        Sleep,
    };
    Kind kind = Kind::Block;
    // Block: its last instruction called (BL, BLX: it left LR at `end` with the Thumb bit set).
    bool call = false;
    std::uint16_t exception = 0;
    std::uint32_t start = 0, end = 0;
    std::uint32_t sp = 0;            // Block and Cut: the stack pointer after the last instruction (of the last time)
    std::uint64_t instructions = 0;  // executed (Block: all times; Loop and Repeat: in one pass)
    std::uint64_t cycles = 0;        // core cycles (likewise)
    std::uint64_t times = 0;         // Block, Cut: the times it ran; Loop and Repeat: the passes counted
};

class ExecutionObserver {
public:
    virtual ~ExecutionObserver() = default;
    // The events since the last call, in the order they happened; called when the core's buffer
    // is full and from Emulator::flushObserver. The observer must not call back into the core.
    virtual void observe(std::span<const ExecutionEvent> events) = 0;
};

}  // namespace sim
