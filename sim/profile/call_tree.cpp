#include "sim/profile/call_tree.h"

#include <algorithm>

#include "sim/coverage/repeat_window.h"

namespace sim::profile {

namespace {

constexpr std::size_t kHistory = 256;        // events kept for Repeat windows
constexpr std::size_t kDeepestCalls = 4096;  // frames followed: deeper calls count in their caller
constexpr std::uint32_t kNoReturn = 1;       // a root's return address: no block starts at an odd one

void addCallSite(CallTree::Node& node, std::uint32_t site, std::uint64_t times) {
    if (!node.callSites.empty() && node.callSites.back().first == site) {  // a call made again, most often
        node.callSites.back().second += times;
        return;
    }
    for (auto& [address, count] : node.callSites)
        if (address == site) {
            count += times;
            return;
        }
    node.callSites.emplace_back(site, times);
}

}  // namespace

CallTree::CallTree(const FunctionTable& functions, const dwarf::DebugInfo& info, std::uint32_t initialSp)
    : functions_(functions), initialSp_(initialSp) {
    for (std::uint32_t id = 0; id < functions.size(); ++id) frameBytes_.push_back(info.frameBytes(functions[id].begin));
}

void CallTree::observe(std::span<const ExecutionEvent> events) {
    using Kind = ExecutionEvent::Kind;
    records_.resize(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ExecutionEvent& e = events[i];
        if (e.kind == Kind::Block && after_ == After::Transfer && !frames_.empty()) {
            // The commonest event by far: a transfer that stays in the function.
            Frame& top = frames_.back();
            if (!lastCall_ && e.start != top.returnAddress && functions_.at(e.start) == top.function) {
                top.lowest = std::min(top.lowest, lastSp_);
                charge(top.node, e.instructions, e.cycles);
                lastEnd_ = e.end;
                lastCall_ = e.call;
                lastSp_ = e.sp;
                records_[i] = {top.node, 0};
                continue;
            }
        }
        Record record{kNone, 0};
        switch (e.kind) {
        case Kind::Block:
        case Kind::Cut: {
            record.callSite = enter(e.start);
            record.node = current();
            charge(record.node, e.instructions, e.cycles);
            after_ = e.kind == Kind::Block ? After::Transfer : After::Straight;
            lastEnd_ = e.end;
            lastCall_ = e.call;
            lastSp_ = e.sp;
            break;
        }
        case Kind::Loop:
            record.node = current();
            charge(record.node, e.times * e.instructions, e.times * e.cycles);
            break;
        case Kind::Sleep: {
            // The core slept in the block before (WFI, WFE): a call of its own, so that it shows apart.
            const std::uint32_t asleep = child(current(), FunctionTable::kSleep);
            ++nodes_[asleep].calls;
            addCallSite(nodes_[asleep], lastEnd_, 1);
            charge(asleep, 0, e.cycles);
            break;
        }
        case Kind::Repeat:
            if (!replay(e, e.times, events.first(i), std::span<const Record>(records_).first(i), older_, olderRecords_,
                        0))
                charge(current(), e.times * e.instructions, e.times * e.cycles);
            break;
        case Kind::Entry:
            if (pending_) beginPending(FunctionTable::kUnknown);  // a handler that ran nothing of its own
            pending_ = Pending{e.exception, e.sp, e.cycles};
            after_ = After::Entry;
            break;
        case Kind::TailChain: {
            if (pending_) beginPending(FunctionTable::kUnknown);
            std::uint32_t frame = 0;
            for (std::size_t k = frames_.size(); k-- > 0;)
                if (frames_[k].root && nodes_[frames_[k].node].exception != 0) {
                    frame = frames_[k].exceptionFrame;
                    popTo(k);
                    break;
                }
            pending_ = Pending{e.exception, frame, e.cycles};
            after_ = After::Entry;
            break;
        }
        case Kind::Return:
            exceptionReturn(e.sp);
            after_ = After::Return;
            break;
        case Kind::Reset:
            popTo(0);
            for (auto& [frame, parked] : parked_)
                for (const Frame& f : parked) close(f);
            parked_.clear();
            pending_.reset();
            after_ = After::Start;
            break;
        }
        records_[i] = record;
    }
    coverage::keepHistory<ExecutionEvent>(older_, events, kHistory);
    coverage::keepHistory<Record>(olderRecords_, records_, kHistory);
}

std::uint32_t CallTree::enter(std::uint32_t start) {
    if (after_ != After::Transfer || frames_.empty()) [[unlikely]]
        return enterAfterEvent(start);
    Frame& top = frames_.back();
    top.lowest = std::min(top.lowest, lastSp_);
    if (lastCall_) {
        call(start, lastEnd_, lastSp_);
        return lastEnd_;
    }
    // A root's return address is odd: no block starts there.
    if (start == top.returnAddress && lastSp_ >= top.sp) {
        std::size_t size = frames_.size() - 1;
        while (size > 1 && frames_[size - 1].returnAddress == start && lastSp_ >= frames_[size - 1].sp) --size;
        popTo(size);
        return 0;
    }
    return functions_.at(start) != top.function ? jump(start, lastSp_) : 0;
}

// The block after a cut, an exception entry or return, or a reset, or the first one.
std::uint32_t CallTree::enterAfterEvent(std::uint32_t start) {
    // The stack pointer at the end of the block before is its frame's, unless an exception
    // entry or return came in between (the block's last instruction, or right after it).
    if ((after_ == After::Transfer || after_ == After::Straight) && !frames_.empty())
        frames_.back().lowest = std::min(frames_.back().lowest, lastSp_);
    switch (after_) {
    case After::Start:
        popTo(0);
        startRoot(functions_.at(start), 0, initialSp_, initialSp_, 0);
        break;
    case After::Entry: beginPending(functions_.at(start)); break;
    case After::Straight:
        if (frames_.empty())
            startRoot(functions_.at(start), 0, lastSp_, lastSp_, 0);
        else if (start != lastEnd_)
            return jump(start, lastSp_);
        break;
    case After::Return:
    case After::Transfer:
        if (frames_.empty()) startRoot(functions_.at(start), 0, lastSp_, lastSp_, 0);  // a thread's first run
        break;
    }
    return 0;
}

void CallTree::call(std::uint32_t start, std::uint32_t returnAddress, std::uint32_t sp) {
    if (frames_.size() >= kDeepestCalls) return;
    const std::uint32_t function = functions_.at(start);
    const std::uint32_t reference = frames_.back().reference;
    const std::uint32_t node = child(frames_.back().node, function);
    ++nodes_[node].calls;
    addCallSite(nodes_[node], returnAddress, 1);
    pushFrame(node, function, returnAddress, sp, reference, false, 0);
}

std::uint32_t CallTree::jump(std::uint32_t start, std::uint32_t sp) {
    const std::uint32_t function = functions_.at(start);
    std::size_t bottom = 0;  // the topmost root: the frames of this thread or handler lie above it
    for (std::size_t k = frames_.size(); k-- > 0;)
        if (frames_[k].root) {
            bottom = k;
            break;
        }
    // A return past frames that did not return themselves (a longjmp, or frames of tail calls).
    for (std::size_t k = frames_.size(); k-- > bottom + 1;)
        if (frames_[k].returnAddress == start && sp >= frames_[k].sp) {
            popTo(k);
            return 0;
        }
    if (function == frames_.back().function) return 0;
    // Back into a function of the tail calls the top frame came through.
    const std::uint32_t returnAddress = frames_.back().returnAddress;
    for (std::size_t k = frames_.size(); k-- > bottom + 1 && frames_[k].returnAddress == returnAddress;)
        if (frames_[k].function == function) {
            popTo(k + 1);
            return 0;
        }
    if (frames_.size() >= kDeepestCalls) return 0;
    // A tail call: it returns where the frame it came from does.
    const Frame top = frames_.back();
    const std::uint32_t node = child(top.node, function);
    ++nodes_[node].calls;
    addCallSite(nodes_[node], lastEnd_, 1);
    pushFrame(node, function, top.root ? kNoReturn : top.returnAddress, top.root ? sp : top.sp, top.reference, false,
              0);
    frames_.back().lowest = sp - frameBytes_[function];
    return lastEnd_;
}

// Field by field: a frame built whole and copied in is read back in parts, which costs a stall.
void CallTree::pushFrame(std::uint32_t node, std::uint32_t function, std::uint32_t returnAddress, std::uint32_t sp,
                         std::uint32_t reference, bool root, std::uint32_t exceptionFrame) {
    Frame& f = frames_.emplace_back();
    f.node = node;
    f.function = function;
    f.returnAddress = returnAddress;
    f.sp = sp;
    f.lowest = sp - frameBytes_[function];
    f.reference = reference;
    f.root = root;
    f.exceptionFrame = exceptionFrame;
}

void CallTree::popTo(std::size_t size) {
    while (frames_.size() > size) {
        close(frames_.back());
        frames_.pop_back();
    }
}

void CallTree::close(const Frame& frame) {
    Node& node = nodes_[frame.node];
    if (frame.reference > frame.lowest) node.depth = std::max(node.depth, frame.reference - frame.lowest);
}

void CallTree::startRoot(std::uint32_t function, unsigned exception, std::uint32_t sp, std::uint32_t reference,
                         std::uint32_t exceptionFrame) {
    const std::uint32_t node = root(exception, function);
    ++nodes_[node].calls;
    pushFrame(node, function, kNoReturn, sp, reference, true, exceptionFrame);
}

void CallTree::beginPending(std::uint32_t function) {
    // Handlers run on the main stack: their depths count from its top, below what they interrupted.
    startRoot(function, pending_->exception, pending_->frame, initialSp_, pending_->frame);
    charge(frames_.back().node, 0, pending_->cycles);
    pending_.reset();
}

void CallTree::exceptionReturn(std::uint32_t frame) {
    if (pending_) beginPending(FunctionTable::kUnknown);
    std::optional<std::size_t> handler;
    for (std::size_t k = frames_.size(); k-- > 0;)
        if (frames_[k].root && nodes_[frames_[k].node].exception != 0) {
            handler = k;
            break;
        }
    if (!handler) {  // its entry came before the observation began
        popTo(0);
        return;
    }
    const std::uint32_t stacked = frames_[*handler].exceptionFrame;
    popTo(*handler);
    const bool toThread = std::none_of(frames_.begin(), frames_.end(),
                                       [this](const Frame& f) { return f.root && nodes_[f.node].exception != 0; });
    if (stacked == frame || !toThread) return;
    // Another thread goes on: the interrupted one waits for a return to the frame it stacked.
    parked_[stacked] = std::move(frames_);
    frames_.clear();
    if (const auto resumed = parked_.find(frame); resumed != parked_.end()) {
        frames_ = std::move(resumed->second);
        parked_.erase(resumed);
    }
}

bool CallTree::replay(const ExecutionEvent& repeat, std::uint64_t times, std::span<const ExecutionEvent> recent,
                      std::span<const Record> recentRecords, std::span<const ExecutionEvent> older,
                      std::span<const Record> olderRecords, unsigned depth) {
    using Kind = ExecutionEvent::Kind;
    if (depth == coverage::kDeepestRepeat) return false;
    std::vector<coverage::WindowPart>& parts = windows_[depth];
    if (!coverage::repeatWindow(repeat, recent, older, parts)) return false;
    // Each part's node takes its share again, the oldest what the parts after it left of the
    // pass's cycles; a call that entered a node inside the window is made again too.
    std::uint64_t later = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const coverage::WindowPart& part = parts[i];
        const ExecutionEvent& e = part.older ? older[part.index] : recent[part.index];
        const Record& r = part.older ? olderRecords[part.index] : recentRecords[part.index];
        const bool whole = part.instructions ==
                           (e.kind == Kind::Block || e.kind == Kind::Cut ? e.instructions : e.times * e.instructions);
        const std::uint64_t own = e.kind == Kind::Block || e.kind == Kind::Cut ? e.cycles : part.units * e.cycles;
        // The oldest part of a window that began inside it takes the cycles the others left.
        const std::uint64_t cycles = i + 1 < parts.size() || whole ? own
                                     : repeat.cycles > later       ? repeat.cycles - later
                                                                   : 0;
        later += cycles;
        if (e.kind == Kind::Repeat) {
            const coverage::Before earlier = coverage::before(part, recent, older);
            const std::size_t at = part.index;
            const auto records = part.older ? std::pair(olderRecords.first(at), std::span<const Record>{})
                                            : std::pair(recentRecords.first(at), olderRecords);
            if (part.units != 0 &&
                !replay(e, part.units * times, earlier.recent, records.first, earlier.older, records.second, depth + 1))
                return false;
            // The end of one more pass: its cycles, what the window's total leaves for it.
            const ExecutionEvent end{.kind = Kind::Repeat,
                                     .start = part.begin,
                                     .instructions = part.instructions - part.units * e.instructions,
                                     .cycles = cycles > part.units * e.cycles ? cycles - part.units * e.cycles : 0};
            if (part.tail &&
                !replay(end, times, earlier.recent, records.first, earlier.older, records.second, depth + 1))
                return false;
            continue;
        }
        charge(r.node, times * part.instructions, times * cycles);
        // The oldest part was entered before the window began: its call is not the window's.
        if (r.callSite != 0 && whole && i + 1 < parts.size()) {
            nodes_[r.node].calls += times;
            addCallSite(nodes_[r.node], r.callSite, times);
        }
    }
    return true;
}

void CallTree::charge(std::uint32_t node, std::uint64_t instructions, std::uint64_t cycles) {
    nodes_[node].instructions += instructions;
    nodes_[node].cycles += cycles;
    charged_ += cycles;
    lastNode_ = node;
}

std::uint32_t CallTree::child(std::uint32_t parent, std::uint32_t function) {
    const std::vector<std::uint32_t>& children = nodes_[parent].children;
    if (!children.empty() && nodes_[children.back()].function == function) return children.back();
    for (const std::uint32_t c : children)
        if (nodes_[c].function == function) return c;
    const auto id = static_cast<std::uint32_t>(nodes_.size());
    Node node;
    node.function = function;
    node.parent = parent;
    nodes_.push_back(std::move(node));
    nodes_[parent].children.push_back(id);
    return id;
}

std::uint32_t CallTree::root(unsigned exception, std::uint32_t function) {
    const std::uint64_t key = (std::uint64_t{exception} << 32) | function;
    const auto [at, added] = roots_.try_emplace(key, static_cast<std::uint32_t>(nodes_.size()));
    if (added) {
        Node node;
        node.function = function;
        node.exception = exception;
        nodes_.push_back(std::move(node));
    }
    return at->second;
}

std::uint32_t CallTree::current() {
    if (frames_.empty()) startRoot(FunctionTable::kUnknown, 0, lastSp_, lastSp_, 0);
    return frames_.back().node;
}

void CallTree::finish(std::uint64_t totalCycles) {
    for (const Frame& f : frames_) close(f);
    for (const auto& [frame, parked] : parked_)
        for (const Frame& f : parked) close(f);
    if (charged_ > totalCycles && lastNode_ != kNone) {
        Node& last = nodes_[lastNode_];
        const std::uint64_t excess = std::min(charged_ - totalCycles, last.cycles);
        last.cycles -= excess;
        charged_ -= excess;
    }
}

std::vector<std::uint32_t> CallTree::roots() const {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == kNone) ids.push_back(i);
    return ids;
}

}  // namespace sim::profile
