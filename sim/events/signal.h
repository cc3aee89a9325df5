#pragma once
// One way for a model to tell others that something happened. Listeners subscribe and keep the
// Subscription they get; the listener is called until that Subscription is destroyed or reset.
// Either side may go first: a Subscription outliving its Signal ends quietly, and a listener may
// end its own or another subscription while the signal is being emitted.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sim {

class Subscription {
public:
    Subscription() = default;
    // A listening that ends some other way than a Signal's: `cancel` runs once, when it ends.
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Ends the subscription now; the listener is not called again.
    void reset() {
        if (cancel_) std::exchange(cancel_, {})();
    }
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <typename... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener) {
        const std::uint64_t id = slots_->next++;
        slots_->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Subscription([weak = std::weak_ptr<Slots>(slots_), id] {
            if (const auto slots = weak.lock())
                std::erase_if(slots->entries, [id](const Entry& e) { return e.id == id; });
        });
    }

    // Calls every listener in the order they subscribed. One that subscribes during the call is
    // called from the next emit on; one that is ended during the call is not called after that.
    // Entries stay in the order of their ids, so the walk goes on after the last one called
    // whatever the listeners end or add, without a copy of the list.
    void emit(Args... args) const {
        const std::vector<Entry>& entries = slots_->entries;
        const std::uint64_t end = slots_->next;  // ids from here on subscribed during this call
        std::size_t i = 0;
        while (i < entries.size() && entries[i].id < end) {
            const std::uint64_t called = entries[i].id;
            const std::shared_ptr<Listener> listener = entries[i].listener;  // lives on if it ends itself
            (*listener)(args...);
            if (i < entries.size() && entries[i].id == called)
                ++i;
            else
                i = static_cast<std::size_t>(
                    std::upper_bound(entries.begin(), entries.end(), called,
                                     [](std::uint64_t id, const Entry& e) { return id < e.id; }) -
                    entries.begin());
        }
    }

    bool empty() const { return slots_->entries.empty(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    struct Slots {
        std::uint64_t next = 0;
        std::vector<Entry> entries;
    };
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace sim
