#include "sim/devices/eye_average.h"

#include <algorithm>

namespace sim {

void EyeAverage::set(bool lit) {
    if (lit == this->lit()) return;
    const Cycles now = clock_.now();
    changes_.push_back({now, lit});
    // What came before the window no longer counts, but the state the window starts in does.
    const Cycles from = now > kPersistence ? now - kPersistence : 0;
    while (changes_.size() > 1 && changes_[1].at <= from) changes_.pop_front();
}

Cycles EyeAverage::window() const {
    const Cycles now = clock_.now();
    return now > kPersistence ? kPersistence : now;
}

Cycles EyeAverage::litFor() const {
    const Cycles now = clock_.now();
    const Cycles from = now - window();
    Cycles lit = 0;
    Cycles end = now;
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        const Cycles start = std::max(change->at, from);
        if (change->lit) lit += end - start;
        if (change->at <= from) break;
        end = change->at;
    }
    return lit;
}

double EyeAverage::brightness() const {
    const Cycles span = window();
    if (span == 0) return lit() ? 1 : 0;
    return static_cast<double>(litFor()) / static_cast<double>(span);
}

bool EyeAverage::seenLit() const {
    const Cycles span = window();
    if (span == 0) return lit();
    return static_cast<double>(litFor()) >= kSeenLitShare * static_cast<double>(span);
}

}  // namespace sim
