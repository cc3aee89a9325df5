/*
 * Turns level changes on the clock and select nets into calls on the targets. The subscriptions
 * made in connect() and attach() drive it: selectChanged() keeps each entry's selected flag, and
 * clockChanged() passes edges to the selected entries. The data line is not watched, only read
 * when an edge comes.
 */
#include "sim/wires/spi_bus.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

void SpiBus::connect(Net& clock, Net& data) {
    clock_ = &clock;
    data_ = &data;
    clockLevel_ = clock.level();
    clockWatch_ = clock.changed.subscribe([this](const Net::Change& change) { clockChanged(change.level); });
}

void SpiBus::attach(SpiTarget& target, SpiEdge sampling, Net* select) {
    for (const auto& e : entries_)
        if (e->target == &target) throw std::logic_error("an SPI target attached twice to one bus");
    // Each entry has its own allocation because the select's callback holds a reference to it,
    // which must survive growth of the vector.
    auto& entry = *entries_.emplace_back(std::make_unique<Entry>(Entry{&target, sampling, select, false, false, {}}));
    if (select) entry.watch = select->changed.subscribe([this, &entry](const Net::Change&) { selectChanged(entry); });
    // Selects at once a target that has no select line or whose line is already low.
    selectChanged(entry);
}

void SpiBus::detach(SpiTarget& target) {
    std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) { return e->target == &target; });
}

bool SpiBus::selected(const SpiTarget& target) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::unique_ptr<Entry>& e) { return e->target == &target && e->selected; });
}

void SpiBus::selectChanged(Entry& entry) {
    const bool selected = selects(entry.select);
    if (selected == entry.selected) return;
    entry.selected = selected;
    entry.sampledOnce = false;
    if (selected)
        entry.target->selected();
    else
        entry.target->deselected();
}

void SpiBus::clockChanged(Level level) {
    // A clock line let go keeps its last level for the targets: no edge.
    if (level == Level::Floating || level == clockLevel_) return;
    const bool rising = clockLevel_ == Level::Low && level == Level::High;
    // The first level after floating is only recorded, as there is no earlier level to make an
    // edge from.
    const bool edge = clockLevel_ != Level::Floating;
    clockLevel_ = level;
    if (!edge) return;
    const bool bit = data_->high();
    // A target may end its selection or others' in a callback; walk a copy of who is on the bus.
    std::vector<Entry*> listening;
    for (const auto& e : entries_)
        if (e->selected) listening.push_back(e.get());
    for (Entry* e : listening) {
        // A callback earlier in this loop may have ended this entry's selection.
        if (!e->selected) continue;
        // For a Falling target a falling edge makes both sides false, so they match and it
        // samples; a rising edge shifts.
        const bool sampling = rising == (e->sampling == SpiEdge::Rising);
        if (sampling) {
            e->sampledOnce = true;
            e->target->sampled(bit);
        } else if (e->sampledOnce) {
            e->target->shifted();
        }
    }
}

}  // namespace sim
