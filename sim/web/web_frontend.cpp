#include "sim/web/web_frontend.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "sim/api/json.h"
#include "sim/api/simulation.h"
#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/terminal.h"
#include "sim/web/client_command.h"
#include "sim/web/listen_address.h"
#include "sim/web/web_server.h"

namespace sim::web {

namespace {

using tcp = boost::asio::ip::tcp;
using WallClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Each slice of simulated time is sized to take no longer than this on the host, so that the
// pages' inputs and the quit signals act at once at any pace.
constexpr auto kSliceWall = std::chrono::milliseconds(20);
constexpr Cycles kLongestSlice = milliseconds(10);
constexpr Cycles kShortestSlice = microseconds(1);
// What the pages see is sent this often: the state, new console output and pin changes.
constexpr auto kPublishEvery = std::chrono::milliseconds(50);
constexpr auto kRateWindow = std::chrono::seconds(1);
// Further behind the requested pace than this, pacing starts afresh instead of racing to catch up.
constexpr auto kBehindSlack = std::chrono::milliseconds(100);
// A page that opens late gets this much of the console's past output.
constexpr std::size_t kConsoleHistory = 64 * 1024;
// Pin changes kept for one page between two publications; a storm beyond it is cut short.
constexpr std::size_t kPinEventsPerPublish = 20000;

std::string message(std::string_view type, json::Object body) { return body.raw("type", json::quote(type)).str(); }

class WebFrontend {
public:
    WebFrontend(const front::Options& options, const std::filesystem::path& assets, const tcp::endpoint& at)
        : options_(options),
          speed_(options.fast ? std::nullopt : std::optional<double>(options.speed)),
          server_(io_, at, assets,
                  {.opened = [this](ClientId c) { opened(c); },
                   .received = [this](ClientId c, std::string_view m) { return received(c, m); },
                   .closed = [this](ClientId c) { pages_.erase(c); }}) {
        build();
    }

    tcp::endpoint endpoint() const { return server_.endpoint(); }

    int run() {
        restartPacing();
        while (!front::quitSignalled()) {
            io_.poll();
            if (paused_ || sim_->emulator().lockedUp()) {
                publishIfDue();
                io_.run_for(kSliceWall);
                continue;
            }
            const auto before = WallClock::now();
            sim_->runFor(slice_);
            fitSlice(WallClock::now() - before);
            measurePace();
            publishIfDue();
            pace();
        }
        if (const auto crash = front::crashReport(*sim_)) {
            std::cerr << "boardsim: " << *crash << "\n";
            return front::kExitCrashed;
        }
        return front::kExitOk;
    }

private:
    struct Page {
        std::bitset<PinId::kCount> watched;
        std::vector<std::string> pinEvents;  // [cycles, pin, level] as JSON arrays
    };

    // The board as it leaves the factory, powered up with the image: after a reset as at the start.
    void build() {
        subscriptions_.clear();
        sim_.reset();
        sim_ = std::make_unique<Simulation>(options_.image,
                                            Simulation::Options{.wiring = {.links = options_.links}, .line = options_.line});
        if (options_.semihosting) sim_->emulator().setSemihosting(true);
        subscriptions_.push_back(sim_->consoleBytes().subscribe([this](Cycles, char c) { console_.push_back(c); }));
        if (options_.semihosting)
            subscriptions_.push_back(sim_->emulator().semihostingOutput().subscribe(
                [](std::string_view text) { std::cerr << text << std::flush; }));
        for (GpioPort* port : sim_->board().gpioPorts()) {
            const char letter = port->letter();
            subscriptions_.push_back(port->levelChanged.subscribe(
                [this, letter](const GpioPort::LevelChange& change) { pinsChanged(letter, change); }));
        }
        sim_->type(options_.typed);
        restartPacing();
    }

    void pinsChanged(char letter, const GpioPort::LevelChange& change) {
        const std::uint8_t changed = change.before ^ change.after;
        for (std::uint8_t bit = 0; bit < PinId::kPinsPerPort; ++bit) {
            if (!(changed >> bit & 1)) continue;
            const unsigned index = PinId{letter, bit}.index();
            const std::string event = "[" + std::to_string(change.at) + "," + std::to_string(index) + "," +
                                      std::to_string(change.after >> bit & 1) + "]";
            for (auto& [id, page] : pages_)
                if (page.watched[index] && page.pinEvents.size() < kPinEventsPerPublish)
                    page.pinEvents.push_back(event);
        }
    }

    void opened(ClientId client) {
        pages_[client];
        std::string pins = "[";
        for (unsigned i = 0; i < PinId::kCount; ++i) pins += (i ? "," : "") + json::quote(PinId::fromIndex(i).name());
        json::Object hello;
        hello.add("image", std::filesystem::path(options_.image).stem().string())
            .raw("pins", pins + "]")
            .add("slowest_speed", kSlowestSpeed)
            .add("fastest_speed", kFastestSpeed);
        server_.send(client, message("hello", std::move(hello)));
        const std::string& output = sim_->consoleOutput();
        const std::size_t from = output.size() > kConsoleHistory ? output.size() - kConsoleHistory : 0;
        server_.send(client, consoleMessage(std::string_view(output).substr(from)));
        server_.send(client, stateMessage());
    }

    bool received(ClientId client, std::string_view text) {
        const std::optional<ClientCommand> command = parseClientCommand(text);
        if (!command) return false;
        std::visit([&](const auto& c) { apply(client, c); }, *command);
        // Everyone sees the effect of an input at once, not at the next publication.
        publish();
        return true;
    }

    void apply(ClientId, const SwitchCommand& c) {
        const auto which = c.number == 1 ? Simulation::Switch::SW1 : Simulation::Switch::SW2;
        c.press ? sim_->press(which) : sim_->release(which);
    }
    void apply(ClientId client, const KeyCommand& c) {
        try {
            c.press ? sim_->pressKey(c.key) : sim_->releaseKey(c.key);
        } catch (const InputError& e) {
            server_.send(client, message("notice", json::Object().add("text", e.what())));
        }
    }
    void apply(ClientId, const TypeCommand& c) { sim_->type(c.bytes); }
    void apply(ClientId, const PauseCommand& c) {
        paused_ = c.pause;
        if (!paused_) restartPacing();
    }
    void apply(ClientId, const ResetCommand&) {
        console_.clear();
        build();
        server_.broadcast(message("reset", json::Object()));
    }
    void apply(ClientId, const SpeedCommand& c) {
        speed_ = c.timesRealTime;
        restartPacing();
    }
    void apply(ClientId client, const WatchCommand& c) {
        Page& page = pages_[client];
        page.watched.reset();
        page.pinEvents.clear();
        std::string levels = "[";
        for (const PinId pin : c.pins) {
            page.watched.set(pin.index());
            const int level = sim_->board().gpio(pin.port).levels() >> pin.pin & 1;
            levels += std::string(levels.size() > 1 ? "," : "") + "[" + std::to_string(pin.index()) + "," +
                      std::to_string(level) + "]";
        }
        json::Object body;
        body.add("at", static_cast<std::uint64_t>(sim_->now())).raw("levels", levels + "]");
        server_.send(client, message("levels", std::move(body)));
    }

    // What the devices on the board show, one member each, keyed by the kind of device.
    std::string devicesJson() const {
        json::Object devices;
        json::Object led;
        led.add("code", sim_->ledColour()).add("name", sim_->ledColourName());
        devices.raw("led", led.str());
        for (const auto& [key, which] : {std::pair{"sw1", Simulation::Switch::SW1}, {"sw2", Simulation::Switch::SW2}})
            devices.raw(key, json::Object().add("pressed", sim_->pressed(which)).str());
        if (sim_->hasKeypad()) {
            const Keypad& keypad = sim_->board().device<Keypad>("keypad");
            std::string labels = "[";
            for (const auto& row : Keypad::kLabels)
                for (const std::string_view label : row) labels += (labels.size() > 1 ? "," : "") + json::quote(label);
            devices.raw("keypad", json::Object()
                                      .raw("labels", labels + "]")
                                      .add("columns", static_cast<int>(Keypad::kColumns))
                                      .add("pressed", keypad.pressedKeys())
                                      .str());
        }
        if (const auto digits = sim_->displayDigits()) {
            const auto& display = sim_->board().device<SevenSegmentDisplay>("display");
            std::string patterns = "[";
            // Leftmost first, as the digits read.
            for (unsigned d = SevenSegmentDisplay::kDigits; d-- > 0;)
                patterns += (patterns.size() > 1 ? "," : "") + std::to_string(display.pattern(d));
            devices.raw("display", json::Object().add("digits", *digits).raw("patterns", patterns + "]").str());
        }
        const Simulation::State state = sim_->state();
        devices.raw("console", json::Object()
                                   .add("bytes", static_cast<std::uint64_t>(state.consoleBytes))
                                   .add("errors", state.consoleErrors)
                                   .str());
        return devices.str();
    }

    std::string stateMessage() const {
        json::Object body;
        body.add("paused", paused_);
        if (speed_)
            body.add("speed", *speed_);
        else
            body.null("speed");
        body.add("rate", rate_).raw("board", sim_->stateJson()).raw("devices", devicesJson());
        return message("state", std::move(body));
    }

    static std::string consoleMessage(std::string_view bytes) {
        return message("console", json::Object().add("data", bytes));
    }

    void publishIfDue() {
        if (WallClock::now() - lastPublish_ >= kPublishEvery) publish();
    }

    void publish() {
        lastPublish_ = WallClock::now();
        if (!console_.empty()) {
            server_.broadcast(consoleMessage(console_));
            console_.clear();
        }
        for (auto& [id, page] : pages_) {
            if (page.pinEvents.empty()) continue;
            std::string events = "[";
            for (const std::string& e : page.pinEvents) events += (events.size() > 1 ? "," : "") + e;
            page.pinEvents.clear();
            server_.send(id, message("pins", json::Object().raw("events", events + "]")));
        }
        if (server_.clients()) server_.broadcast(stateMessage());
    }

    // Halves the slice when it took longer than kSliceWall, doubles it when it took far less.
    void fitSlice(WallClock::duration took) {
        const Cycles longest = speed_ ? std::clamp(static_cast<Cycles>(*speed_ * Seconds(kSliceWall).count() *
                                                                       kSystemClockHz),
                                                   kShortestSlice, kLongestSlice)
                                      : kLongestSlice;
        if (took > kSliceWall)
            slice_ = std::max(slice_ / 2, kShortestSlice);
        else if (took < kSliceWall / 4)
            slice_ = std::min(slice_ * 2, longest);
        slice_ = std::min(slice_, longest);
    }

    void restartPacing() {
        wallStart_ = windowWall_ = WallClock::now();
        simStart_ = windowSim_ = sim_ ? sim_->now() : 0;
    }

    // Serves the network until the wall clock has caught up with simulated time.
    void pace() {
        if (!speed_) return;
        const auto due = wallStart_ + std::chrono::duration_cast<WallClock::duration>(
                                          Seconds(toSeconds(sim_->now() - simStart_) / *speed_));
        const auto now = WallClock::now();
        if (due < now - kBehindSlack) {
            wallStart_ = now;
            simStart_ = sim_->now();
            return;
        }
        if (due > now) io_.run_for(std::min(due - now, std::chrono::duration_cast<WallClock::duration>(kSliceWall)));
    }

    void measurePace() {
        const auto now = WallClock::now();
        if (now - windowWall_ < kRateWindow) return;
        rate_ = toSeconds(sim_->now() - windowSim_) / Seconds(now - windowWall_).count();
        windowWall_ = now;
        windowSim_ = sim_->now();
    }

    const front::Options& options_;
    boost::asio::io_context io_;
    std::unique_ptr<Simulation> sim_;
    std::optional<double> speed_;  // times real time; nullopt: as fast as the host can
    bool paused_ = false;
    std::string console_;  // output not yet sent to the pages
    std::map<ClientId, Page> pages_;
    WebServer server_;
    std::vector<Subscription> subscriptions_;  // after the server: they end first

    Cycles slice_ = kLongestSlice;
    WallClock::time_point wallStart_;  // pacing: this host time ...
    Cycles simStart_ = 0;              // ... matches this simulated time
    WallClock::time_point windowWall_;
    Cycles windowSim_ = 0;
    double rate_ = 0;  // simulated seconds per host second over the last window
    WallClock::time_point lastPublish_;
};

}  // namespace

int runWeb(const front::Options& options, const std::filesystem::path& assets) {
    tcp::endpoint at;
    try {
        at = parseListenAddress(options.webAddress.value_or(std::string(kDefaultListen)));
    } catch (const std::invalid_argument& e) {
        throw front::UsageError("bad --web address: " + std::string(e.what()));
    }
    front::catchQuitSignals();
    WebFrontend frontend(options, assets, at);
    if (!at.address().is_loopback())
        std::cerr << "boardsim: WARNING: listening on " << describe(frontend.endpoint())
                  << ", not only on this machine: anyone who can reach it can drive the board\n";
    std::cout << "boardsim: the board is at http://" << describe(frontend.endpoint()) << "/" << std::endl;
    return frontend.run();
}

}  // namespace sim::web
