#include "sim/web/web_frontend.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "sim/api/simulation.h"
#include "sim/board/wiring.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/real_time_pacer.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/stop_signals.h"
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
// The pace is measured over this much host time; until the first window after a start, a speed
// change or a pause, the page shows none.
constexpr auto kRateWindow = std::chrono::milliseconds(500);
// A click's press and release may come in the same millisecond: a release lasts at least this
// long after its press in simulated time, so that the firmware's polling sees every click (the
// LED programs take a switch only after 100 ms).
constexpr Time kShortestClick = milliseconds(150);
// A page that opens late gets this much of the console's past output.
constexpr std::size_t kConsoleHistory = 64 * 1024;
// Typed bytes waiting for the board to take them (at 115,200 baud, about 11.5 kB/s): beyond it,
// typed input is dropped and the page that sent it told so.
constexpr std::size_t kTypedBacklog = 64 * 1024;
// Pin changes kept for one page between two publications; a storm beyond it is cut short.
constexpr std::size_t kPinEventsPerPublish = 20000;

std::string message(std::string_view type, json::Object body) { return body.raw("type", json::quote(type)).str(); }

class WebFrontend {
public:
    WebFrontend(Simulation& sim, const front::Options& options, const std::filesystem::path& assets,
                const tcp::endpoint& at, debug::GdbServer* gdb)
        : sim_(sim),
          options_(options),
          pacer_(options.fast ? std::nullopt : std::optional<double>(options.speed), kRateWindow),
          server_(io_, at, assets,
                  {.opened = [this](ClientId c) { opened(c); },
                   .received = [this](ClientId c, std::string_view m) { return received(c, m); },
                   .closed = [this](ClientId c) { pages_.erase(c); }}) {
        attach();
        if (gdb) {
            whileHalted_ = gdb->waiting.subscribe([this, gdb] {
                io_.poll();
                publishIfDue();
                if (front::quitSignalled()) gdb->release();
            });
        }
    }

    tcp::endpoint endpoint() const { return server_.endpoint(); }

    int run() {
        pacer_.restart(sim_.now());
        while (!front::quitSignalled()) {
            io_.poll();
            releaseDue();
            if (paused_ || sim_.lockedUp()) {
                publishIfDue();
                io_.run_for(kSliceWall);
                continue;
            }
            const auto before = WallClock::now();
            // A slice ends where a held release is due.
            const Time slice =
                releases_.empty() ? pacer_.slice() : std::min(pacer_.slice(), releases_.front().due - sim_.now());
            sim_.runFor(slice);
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
        std::vector<std::string> pinEvents;  // [nanoseconds, pin, level] as JSON arrays
        bool dropping = false;               // its typed input is being dropped
    };

    void attach() {
        subscriptions_.push_back(sim_.consoleBytes().subscribe([this](Time, char c) { console_.push_back(c); }));
        // Every other UART's terminal gets a terminal of its own on the page.
        for (const auto& device : sim_.devices())
            if (auto* terminal = dynamic_cast<SerialConsole*>(device.get()); terminal && !terminal->isConsole()) {
                Terminal& t = terminals_.emplace_back(Terminal{terminal, {}});
                subscriptions_.push_back(terminal->received.subscribe([&t](Time, char c) { t.unsent.push_back(c); }));
            }
        // The same pin changes as the value change dump shows.
        for (Subscription& s : sim_.watchPins([this](PinId pin, const Net::Change&change) { pinChanged(pin, change); }))
            subscriptions_.push_back(std::move(s));
    }

    void pinChanged(PinId pin, const Net::Change& change) {
        const std::string event = "[" + std::to_string(toNanoseconds(change.at)) + "," + std::to_string(pin.index()) +
                                  "," + json::quote(levelName(change.level)) + "]";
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
            .raw("pin_labels", pinLabels())
            .raw("board", boardDescription())
            .add("backspace", options_.backspace == front::Options::Backspace::Bs ? "bs" : "del")
            .add("char_delay_ms", static_cast<std::uint64_t>(charDelay_ / milliseconds(1)))
            .add("slowest_speed", kSlowestSpeed)
            .add("fastest_speed", kFastestSpeed);
        server_.send(client, message("hello", std::move(hello)));
        const auto recent = [](const std::string& output) {
            return std::string_view(output).substr(output.size() > kConsoleHistory ? output.size() - kConsoleHistory
                                                                                   : 0);
        };
        server_.send(client, consoleMessage(recent(sim_.consoleOutput())));
        for (const Terminal& t : terminals_) server_.send(client, serialMessage(*t.device, recent(t.device->output())));
        server_.send(client, stateMessage());
        if (sensor_) server_.send(client, frameMessage());
    }

    // What each pin is joined to on the board, as its file names it ("SW1", "RGB LED red",
    // "keypad row0"); "" for a pin with nothing on it.
    std::string pinLabels() const {
        std::vector<std::string> labels(PinId::kCount);
        for (const Part& part : sim_.wiring().parts)
            for (const Wire& wire : part.wires) {
                std::string& label = labels[wire.pin.index()];
                const std::string name = part.wires.size() == 1 ? part.name : part.name + " " + wire.terminal;
                label += (label.empty() ? "" : ", ") + name;
            }
        std::string json = "[";
        for (const std::string& label : labels) json += (json.size() > 1 ? "," : "") + json::quote(label);
        return json + "]";
    }

    // The board as its file has it, for the page to draw: each part with its type, the pin of
    // each terminal and its settings, and the links fitted.
    std::string boardDescription() const {
        const Wiring& wiring = sim_.wiring();
        std::string parts = "[";
        for (const Part& part : wiring.parts) {
            json::Object pins;
            for (const Wire& wire : part.wires) pins.add(wire.terminal, wire.pin.name());
            json::Object settings;
            if (part.settings.key) settings.add("key", std::string(1, part.settings.key));
            for (const auto& [name, value] : part.settings.values)
                std::visit([&settings, &name](const auto& v) { settings.add(name, v); }, value);
            json::Object entry;
            entry.add("id", part.name)
                .add("type", part.type)
                .add("on_board", part.onBoard)
                .raw("pins", pins.str())
                .raw("settings", settings.str());
            parts += (parts.size() > 1 ? "," : "") + entry.str();
        }
        std::string links = "[";
        for (const Link& link : wiring.links) {
            json::Object entry;
            entry.add("id", link.name)
                .raw("join", "[" + json::quote(link.a.name()) + "," + json::quote(link.b.name()) + "]");
            links += (links.size() > 1 ? "," : "") + entry.str();
        }
        json::Object board;
        board.add("name", wiring.name).raw("parts", parts + "]").raw("links", links + "]");
        return board.str();
    }

    // What the thermal sensor measures: each pixel's object temperature, row by row, in tenths
    // of a degree (null before a whole frame has been measured).
    std::string frameMessage() {
        const Mlx90640& sensor = *sensor_;
        sentMeasurements_ = sensor.measurements();
        std::string celsius = "[";
        for (const std::optional<double>& t : sensor.measuredCelsius()) {
            if (celsius.size() > 1) celsius += ",";
            char tenths[16];
            std::snprintf(tenths, sizeof tenths, "%.1f", t.value_or(0));
            celsius += t ? tenths : "null";
        }
        return message("frame", json::Object().raw("celsius", celsius + "]"));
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
            } else if (step.kind == front::Step::Kind::Act && step.duration.time == Time{}) {
                holdShortClick(c.step, step.action);
            } else {
                throw front::ScenarioError("step: only a step that acts at once (press, release, set, reset)");
            }
        } catch (const front::ScenarioError& e) {
            server_.send(client, message("notice", json::Object().add("text", e.what())));
        }
    }
    void apply(ClientId client, const TypeCommand& c) {
        SerialConsole* terminal = sim_.hasConsole() ? &sim_.console() : nullptr;
        if (!c.terminal.empty()) {
            const auto found = std::find_if(terminals_.begin(), terminals_.end(),
                                            [&](const Terminal& t) { return t.device->name() == c.terminal; });
            terminal = found == terminals_.end() ? nullptr : found->device;
        }
        if (!terminal) {
            const std::string missing =
                c.terminal.empty() ? "the board has no serial console" : c.terminal + " has no terminal";
            server_.send(client, message("notice", json::Object().add("text", missing)));
            return;
        }
        const std::size_t pending = terminal->pendingInput();
        const std::size_t room = pending < kTypedBacklog ? kTypedBacklog - pending : 0;
        terminal->type(std::string_view(c.bytes).substr(0, room), charDelay_);
        Page& page = pages_[client];
        if (c.bytes.size() <= room) {
            page.dropping = false;
        } else if (!page.dropping) {  // told once for each run of dropped input
            page.dropping = true;
            server_.send(client,
                         message("notice", json::Object().add("text", "typed input dropped: the board has " +
                                                                          std::to_string(kTypedBacklog / 1024) +
                                                                          " kB typed that it has not read yet")));
        }
    }
    void apply(ClientId, const CharDelayCommand& c) { charDelay_ = milliseconds(c.milliseconds); }
    void apply(ClientId, const PauseCommand& c) {
        paused_ = c.pause;
        pacer_.restart(sim_.now());
    }
    void apply(ClientId, const SpeedCommand& c) { pacer_.setSpeed(c.timesRealTime, sim_.now()); }

    // A release that comes less than kShortestClick after its press waits until then; every
    // other step acts at once.
    void holdShortClick(const std::string& text, const DeviceAction& action) {
        std::string words = text;
        for (char& ch : words) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::size_t space = words.find(' ');
        const std::string verb = words.substr(0, space);
        const std::string what = space == std::string::npos ? "" : words.substr(space + 1);
        if (verb == "press") pressedAt_[what] = sim_.now();
        const auto pressed = pressedAt_.find(what);
        if (verb == "release" && pressed != pressedAt_.end() && sim_.now() < pressed->second + kShortestClick) {
            const Time due = pressed->second + kShortestClick;
            const auto at = std::upper_bound(releases_.begin(), releases_.end(), due,
                                             [](Time d, const HeldRelease& r) { return d < r.due; });
            releases_.insert(at, {due, action.start});
            return;
        }
        action.start();
    }

    void releaseDue() {
        while (!releases_.empty() && releases_.front().due <= sim_.now()) {
            const std::function<void()> release = std::move(releases_.front().release);
            releases_.erase(releases_.begin());
            release();
            publish();
        }
    }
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
        body.add("at", toNanoseconds(sim_.now())).raw("levels", levels + "]");
        server_.send(client, message("levels", std::move(body)));
    }

    // Each device's members of the state, as the state report gives them, by its part's id: the
    // page draws each part from its own.
    std::string partsJson() const {
        json::Object parts;
        for (const auto& device : sim_.devices()) {
            json::Object members;
            device->writeState(members);
            parts.raw(device->name(), members.str());
        }
        return parts.str();
    }

    std::string stateMessage() const {
        json::Object body;
        body.add("paused", paused_);
        if (const auto speed = pacer_.speed())
            body.add("speed", *speed);
        else
            body.null("speed");
        if (const auto rate = pacer_.rate())
            body.add("rate", *rate);
        else
            body.null("rate");
        body.raw("board", sim_.stateJson()).raw("parts", partsJson());
        return message("state", std::move(body));
    }

    static std::string consoleMessage(std::string_view bytes) {
        return message("console", json::Object().add("data", bytes));
    }
    static std::string serialMessage(const SerialConsole& terminal, std::string_view bytes) {
        return message("serial", json::Object().add("uart", terminal.name()).add("data", bytes));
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
        for (Terminal& t : terminals_)
            if (!t.unsent.empty()) {
                server_.broadcast(serialMessage(*t.device, t.unsent));
                t.unsent.clear();
            }
        for (auto& [id, page] : pages_) {
            if (page.pinEvents.empty()) continue;
            std::string events = "[";
            for (const std::string& e : page.pinEvents) events += (events.size() > 1 ? "," : "") + e;
            page.pinEvents.clear();
            server_.send(id, message("pins", json::Object().raw("events", events + "]")));
        }
        if (!server_.clients()) return;
        server_.broadcast(stateMessage());
        if (sensor_ && sensor_->measurements() != sentMeasurements_) server_.broadcast(frameMessage());
    }

    // The board's thermal sensor, if it has one.
    static const Mlx90640* findSensor(const Simulation& sim) {
        for (const auto& device : sim.devices())
            if (const auto* sensor = dynamic_cast<const Mlx90640*>(device.get())) return sensor;
        return nullptr;
    }

    Simulation& sim_;
    const Mlx90640* const sensor_ = findSensor(sim_);
    const front::Options& options_;
    boost::asio::io_context io_;
    front::RealTimePacer pacer_;
    bool paused_ = false;
    std::string console_;  // output not yet sent to the pages
    struct Terminal {
        SerialConsole* device;
        std::string unsent;  // its output not yet sent to the pages
    };
    std::deque<Terminal> terminals_;  // the other UARTs' terminals; a deque keeps each in place
    std::map<ClientId, Page> pages_;
    WebServer server_;
    std::vector<Subscription> subscriptions_;  // after the server: they end first
    Subscription whileHalted_;                 // the pages served while the debugger holds the core

    WallClock::time_point lastPublish_;
    Time charDelay_ = options_.charDelay;
    std::map<std::string, Time> pressedAt_;  // each switch or key by the words of its press step
    struct HeldRelease {
        Time due;
        std::function<void()> release;
    };
    std::vector<HeldRelease> releases_;   // by due time
    std::uint64_t sentMeasurements_ = 0;  // the sensor's measurements when its frame was last sent
};

}  // namespace

int runWeb(Simulation& sim, const front::Options& options, const std::filesystem::path& assets, debug::GdbServer* gdb) {
    tcp::endpoint at;
    try {
        at = parseListenAddress(options.webAddress.value_or(std::string(kDefaultListen)));
    } catch (const std::invalid_argument& e) {
        throw front::UsageError("bad --web address: " + std::string(e.what()));
    }
    front::catchQuitSignals();
    WebFrontend frontend(sim, options, assets, at, gdb);
    if (!at.address().is_loopback())
        std::cerr << "boardsim: WARNING: listening on " << describe(frontend.endpoint())
                  << ", not only on this machine: anyone who can reach it can drive the board\n";
    std::cout << "boardsim: the board is at http://" << describe(frontend.endpoint()) << "/" << std::endl;
    return frontend.run();
}

}  // namespace sim::web
