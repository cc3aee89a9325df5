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

#include "sim/api/simulation.h"
#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/real_time_pacer.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/terminal.h"
#include "sim/json/json.h"
#include "sim/web/client_command.h"
#include "sim/web/listen_address.h"
#include "sim/web/web_server.h"

namespace sim::web {

namespace {

using tcp = boost::asio::ip::tcp;
using WallClock = front::RealTimePacer::WallClock;
constexpr auto kSliceWall = front::RealTimePacer::kSliceWall;

// What the pages see is sent this often: the state, new console output and pin changes.
constexpr auto kPublishEvery = std::chrono::milliseconds(50);
// A page that opens late gets this much of the console's past output.
constexpr std::size_t kConsoleHistory = 64 * 1024;
// Pin changes kept for one page between two publications; a storm beyond it is cut short.
constexpr std::size_t kPinEventsPerPublish = 20000;

std::string message(std::string_view type, json::Object body) { return body.raw("type", json::quote(type)).str(); }

class WebFrontend {
public:
    WebFrontend(Simulation& sim, const front::Options& options, const std::filesystem::path& assets,
                const tcp::endpoint& at)
        : sim_(sim),
          options_(options),
          pacer_(options.fast ? std::nullopt : std::optional<double>(options.speed)),
          server_(io_, at, assets,
                  {.opened = [this](ClientId c) { opened(c); },
                   .received = [this](ClientId c, std::string_view m) { return received(c, m); },
                   .closed = [this](ClientId c) { pages_.erase(c); }}) {
        attach();
    }

    tcp::endpoint endpoint() const { return server_.endpoint(); }

    int run() {
        pacer_.restart(sim_.now());
        while (!front::quitSignalled()) {
            io_.poll();
            if (paused_ || sim_.lockedUp()) {
                publishIfDue();
                io_.run_for(kSliceWall);
                continue;
            }
            const auto before = WallClock::now();
            sim_.runFor(pacer_.slice());
            pacer_.sliceTook(WallClock::now() - before);
            pacer_.measure(sim_.now());
            publishIfDue();
            // Serves the network until the host's clock has caught up with simulated time.
            if (const auto wait = pacer_.wait(sim_.now()); wait > WallClock::duration::zero()) io_.run_for(wait);
        }
        if (const auto crash = front::crashReport(sim_)) {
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

    void attach() {
        subscriptions_.push_back(sim_.consoleBytes().subscribe([this](Cycles, char c) { console_.push_back(c); }));
        // The same pin changes as the value change dump shows.
        for (Subscription& s : sim_.watchPins([this](PinId pin, const Net::Change&change) { pinChanged(pin, change); }))
            subscriptions_.push_back(std::move(s));
    }

    void pinChanged(PinId pin, const Net::Change& change) {
        const std::string event = "[" + std::to_string(change.at) + "," + std::to_string(pin.index()) + "," +
                                  json::quote(levelName(change.level)) + "]";
        for (auto& [id, page] : pages_)
            if (page.watched[pin.index()] && page.pinEvents.size() < kPinEventsPerPublish)
                page.pinEvents.push_back(event);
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
        const std::string& output = sim_.consoleOutput();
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

    void apply(ClientId client, const StepCommand& c) {
        try {
            const front::Scenario scenario = front::parseScenario(c.step, "step", sim_.devices());
            const front::Step& step = scenario.steps.at(0);
            if (step.kind == front::Step::Kind::Reset) {
                sim_.reset();
                server_.broadcast(message("reset", json::Object()));
            } else if (step.kind == front::Step::Kind::Act && step.duration.picoseconds == 0) {
                step.action.start();
            } else {
                throw front::ScenarioError("step: only a step that acts at once (press, release, set, reset)");
            }
        } catch (const front::ScenarioError& e) {
            server_.send(client, message("notice", json::Object().add("text", e.what())));
        }
    }
    void apply(ClientId, const TypeCommand& c) { sim_.type(c.bytes); }
    void apply(ClientId, const PauseCommand& c) {
        paused_ = c.pause;
        if (!paused_) pacer_.restart(sim_.now());
    }
    void apply(ClientId, const SpeedCommand& c) { pacer_.setSpeed(c.timesRealTime, sim_.now()); }
    void apply(ClientId client, const WatchCommand& c) {
        Page& page = pages_[client];
        page.watched.reset();
        page.pinEvents.clear();
        std::string levels = "[";
        for (const PinId pin : c.pins) {
            page.watched.set(pin.index());
            levels += std::string(levels.size() > 1 ? "," : "") + "[" + std::to_string(pin.index()) + "," +
                      json::quote(levelName(sim_.pinLevel(pin))) + "]";
        }
        json::Object body;
        body.add("at", static_cast<std::uint64_t>(sim_.now())).raw("levels", levels + "]");
        server_.send(client, message("levels", std::move(body)));
    }

    // Each device's part of the state, as the state report gives it: the page draws each member.
    std::string devicesJson() const {
        json::Object devices;
        for (const auto& device : sim_.devices()) device->writeState(devices);
        return devices.str();
    }

    std::string stateMessage() const {
        json::Object body;
        body.add("paused", paused_);
        if (const auto speed = pacer_.speed())
            body.add("speed", *speed);
        else
            body.null("speed");
        body.add("rate", pacer_.rate()).raw("board", sim_.stateJson()).raw("devices", devicesJson());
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

    Simulation& sim_;
    const front::Options& options_;
    boost::asio::io_context io_;
    front::RealTimePacer pacer_;
    bool paused_ = false;
    std::string console_;  // output not yet sent to the pages
    std::map<ClientId, Page> pages_;
    WebServer server_;
    std::vector<Subscription> subscriptions_;  // after the server: they end first

    WallClock::time_point lastPublish_;
};

}  // namespace

int runWeb(Simulation& sim, const front::Options& options, const std::filesystem::path& assets) {
    tcp::endpoint at;
    try {
        at = parseListenAddress(options.webAddress.value_or(std::string(kDefaultListen)));
    } catch (const std::invalid_argument& e) {
        throw front::UsageError("bad --web address: " + std::string(e.what()));
    }
    front::catchQuitSignals();
    WebFrontend frontend(sim, options, assets, at);
    if (!at.address().is_loopback())
        std::cerr << "boardsim: WARNING: listening on " << describe(frontend.endpoint())
                  << ", not only on this machine: anyone who can reach it can drive the board\n";
    std::cout << "boardsim: the board is at http://" << describe(frontend.endpoint()) << "/" << std::endl;
    return frontend.run();
}

}  // namespace sim::web
