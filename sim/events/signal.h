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

    [[nodiscard]] Subscription subscribe(Listener listener) { return subscribe(std::move(listener), {}); }
    // A listener that at times needs only the latest of several emits in a row: while
    // `latestOnly` returns true, calling it for the last of them alone has the effect of calling
    // it for each (it keeps a state the emits set, or does nothing with them). An emitter that
    // knows nothing else runs between its emits may then leave out all but the last.
    [[nodiscard]] Subscription subscribe(Listener listener, std::function<bool()> latestOnly) {
        const std::uint64_t id = slots_->next++;
        slots_->entries.push_back(
            {id, std::make_unique<Listening>(Listening{std::move(listener), std::move(latestOnly)})});
        return Subscription([weak = std::weak_ptr<Slots>(slots_), id] {
            if (const auto slots = weak.lock()) slots->end(id);
        });
    }

    // Calls every listener in the order they subscribed. One that subscribes during the call is
    // called from the next emit on; one that is ended during the call is not called after that.
    // While any emit runs, an ended listener stays in its place (and alive, should it be the one
    // running), so the walk needs neither a copy of the list nor a reference count per listener;
    // the outermost emit drops the ended ones as it returns.
    void emit(Args... args) const {
        Slots& slots = *slots_;
        const std::size_t count = slots.entries.size();  // those subscribed during this call come after
        const Emitting emitting(slots);
        for (std::size_t i = 0; i < count; ++i)
            if (slots.entries[i].live) slots.entries[i].listening->listener(args...);
    }

    bool empty() const {
        return std::none_of(slots_->entries.begin(), slots_->entries.end(), [](const Entry& e) { return e.live; });
    }
    // Every listener needs only the latest emit now (see subscribe); true without listeners.
    bool latestOnly() const {
        return std::all_of(slots_->entries.begin(), slots_->entries.end(), [](const Entry& e) {
            return !e.live || (e.listening->latestOnly && e.listening->latestOnly());
        });
    }

private:
    struct Listening {
        Listener listener;
        std::function<bool()> latestOnly;
    };
    struct Entry {
        std::uint64_t id;
        std::unique_ptr<Listening> listening;  // where it stays while the list grows
        bool live = true;
    };
    struct Slots {
        std::uint64_t next = 0;
        std::vector<Entry> entries;  // in the order of their ids
        unsigned emitting = 0;       // emits in progress, nested ones included
        bool ended = false;          // an entry was ended while one ran

        void end(std::uint64_t id) {
            const auto e = std::lower_bound(entries.begin(), entries.end(), id,
                                            [](const Entry& entry, std::uint64_t i) { return entry.id < i; });
            if (e == entries.end() || e->id != id) return;
            if (emitting) {
                e->live = false;
                ended = true;
            } else {
                entries.erase(e);
            }
        }
    };
    // Counts an emit in progress; the last to finish, normally or by an exception, sweeps.
    class Emitting {
    public:
        explicit Emitting(Slots& slots) : slots_(slots) { ++slots_.emitting; }
        Emitting(const Emitting&) = delete;
        Emitting& operator=(const Emitting&) = delete;
        ~Emitting() {
            if (--slots_.emitting != 0 || !slots_.ended) return;
            slots_.ended = false;
            std::erase_if(slots_.entries, [](const Entry& e) { return !e.live; });
        }

    private:
        Slots& slots_;
    };
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace sim
