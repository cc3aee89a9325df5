/*
 * Keeps a short history of on/off changes and works out how much of the window ending now was lit.
 * set() adds to the history and trims it, always leaving one entry, since lit() reads the last.
 */
#include "sim/devices/eye_average.h"

#include <algorithm>

namespace sim {

void EyeAverage::set(bool lit) {
    if (lit == this->lit()) return;
    const Time now = clock_.now();
    changes_.push_back({now, lit});
    // What came before the window no longer counts, but the state the window starts in does.
    const Time from = now > kPersistence ? now - kPersistence : Time{};
    while (changes_.size() > 1 && changes_[1].at <= from) changes_.pop_front();
}

Time EyeAverage::window() const {
    const Time now = clock_.now();
    return now > kPersistence ? kPersistence : now;
}

Time EyeAverage::litFor() const {
    const Time now = clock_.now();
    const Time from = now - window();
    // Walks back from the newest change, cutting each stretch at the window's start. At 50 ms,
    // with lit at 25 and dark at 40, the window starts at 30, so 10 ms count.
    Time lit{};
    Time end = now;
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        const Time start = std::max(change->at, from);
        if (change->lit) lit += end - start;
        if (change->at <= from) break;
        end = change->at;
    }
    return lit;
}

double EyeAverage::brightness() const {
    const Time span = window();
    if (span == Time{}) return lit() ? 1 : 0;
    return toSeconds(litFor()) / toSeconds(span);
}

bool EyeAverage::seenLit() const {
    const Time span = window();
    if (span == Time{}) return lit();
    return toSeconds(litFor()) >= kSeenLitShare * toSeconds(span);
}

}  // namespace sim
