#include "sim/peripherals/systick/systick.h"

namespace sim {

namespace {
constexpr std::uint32_t kCtrlBits = STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC;
}

SysTick::~SysTick() { clock_.cancel(zeroEvent_); }

void SysTick::reset() {
    clock_.cancel(zeroEvent_);
    zeroEvent_ = 0;
    ctrl_ = reload_ = startValue_ = 0;
    count_ = false;
    startTick_ = tickNow();
}

bool SysTick::implements(std::uint32_t offset) { return offset == STCTRL || offset == STRELOAD || offset == STCURRENT; }

std::uint32_t SysTick::valueAt(std::uint64_t tick) const {
    if (!(ctrl_ & STCTRL_ENABLE) || tick <= startTick_) return startValue_;
    const auto first = nextZeroAfter(startTick_);
    if (!first) return 0;  // at 0 with a reload of 0: it reloads 0 at every clock
    if (tick < *first) {
        // Counting down from the start value, or from RELOAD + 1 when it started at 0 (the
        // first clock reloads it).
        const std::uint64_t from = startValue_ != 0 ? startValue_ : std::uint64_t{reload_} + 1;
        return static_cast<std::uint32_t>(from - (tick - startTick_));
    }
    if (reload_ == 0) return 0;  // a reload of 0 stops the counter at its next wrap
    const std::uint64_t period = std::uint64_t{reload_} + 1;
    const std::uint64_t phase = (tick - *first) % period;
    return phase == 0 ? 0 : static_cast<std::uint32_t>(period - phase);
}

std::optional<std::uint64_t> SysTick::nextZeroAfter(std::uint64_t tick) const {
    if (!(ctrl_ & STCTRL_ENABLE)) return std::nullopt;
    // First time it reaches 0 after the start: counting 1 -> 0 from the start value, or a full
    // RELOAD + 1 period when it started at 0 (0 itself is no event).
    std::uint64_t first;
    if (startValue_ != 0)
        first = startTick_ + startValue_;
    else if (reload_ != 0)
        first = startTick_ + reload_ + 1;
    else
        return std::nullopt;
    if (tick < first) return first;
    if (reload_ == 0) return std::nullopt;
    const std::uint64_t period = std::uint64_t{reload_} + 1;
    return first + ((tick - first) / period + 1) * period;
}

void SysTick::rebase(std::uint32_t value) {
    startValue_ = value;
    startTick_ = tickNow();
    schedule();
}

void SysTick::schedule() {
    clock_.cancel(zeroEvent_);
    zeroEvent_ = 0;
    if (const auto zero = nextZeroAfter(tickNow())) zeroEvent_ = source().scheduleAt(*zero, [this] { reachedZero(); });
}

void SysTick::reachedZero() {
    count_ = true;
    schedule();
    if (ctrl_ & STCTRL_INTEN) interrupt.emit();
}

std::uint32_t SysTick::read(std::uint32_t offset) {
    const std::uint32_t value = peek(offset);
    if (offset == STCTRL) count_ = false;  // COUNT clears on read
    return value;
}

std::uint32_t SysTick::peek(std::uint32_t offset) const {
    switch (offset) {
    case STCTRL: return ctrl_ | (count_ ? STCTRL_COUNT : 0);
    case STRELOAD: return reload_;
    case STCURRENT: return valueAt(tickNow());
    default: return 0;
    }
}

bool SysTick::readIsSteady(std::uint32_t offset) const {
    switch (offset) {
    case STCTRL: return !count_;
    case STCURRENT: return !(ctrl_ & STCTRL_ENABLE);
    default: return true;
    }
}

void SysTick::write(std::uint32_t offset, std::uint32_t value) {
    switch (offset) {
    case STCTRL: {
        const std::uint32_t current = valueAt(tickNow());
        ctrl_ = value & kCtrlBits;
        rebase(current);
        break;
    }
    case STRELOAD: {
        const std::uint32_t current = valueAt(tickNow());
        reload_ = value & STRELOAD_MASK;
        rebase(current);
        break;
    }
    case STCURRENT:
        count_ = false;
        rebase(0);
        break;
    default: break;
    }
}

}  // namespace sim
