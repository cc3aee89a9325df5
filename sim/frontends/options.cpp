#include "sim/frontends/options.h"

#include <charconv>
#include <cmath>

#include "sim/frontends/duration.h"
#include "sim/frontends/escapes.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

// Slower than this, one slice of simulated time would take minutes of real time, and the wall-clock
// deadlines of a long session would no longer fit the clock's range.
constexpr double kSlowestSpeed = 0.001;

double parseSpeed(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < kSlowestSpeed)
        throw UsageError("bad speed '" + shown(text) + "': expected a number of at least 0.001, e.g. --speed 10");
    return value;
}

}  // namespace

const char* usageText() {
    return "usage: boardsim [options] IMAGE.elf\n"
           "Runs a firmware image on the simulated board. Without --for or --script the terminal\n"
           "becomes the board's serial console (Ctrl-A then 1/2 toggles SW1/SW2, k KEY presses a\n"
           "keypad key, q quits, Ctrl-A again sends Ctrl-A).\n"
           "  --for DURATION   run this much simulated time (e.g. 3s, 250ms, 10us), then exit\n"
           "  --script FILE    run a scenario; exit 0 when every expectation holds, 1 otherwise\n"
           "  --type TEXT      type TEXT on the console at the start (\\r \\n \\t \\\\ \\\" \\xHH)\n"
           "  --vcd FILE       write every pin change of ports A-F to FILE (value change dump)\n"
           "  --state          print the board state at exit as one JSON line after the console output\n"
           "  --unmodelled     at exit, list on stderr the accesses to blocks the simulator does not model\n"
           "  --speed N        interactive: run N times real time (default 1, at least 0.001)\n"
           "  --fast           interactive: run as fast as possible\n"
           "  -h, --help       show this text\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 == args.size()) throw UsageError("option " + shown(arg) + " needs a value");
            return args[++i];
        };
        const auto flag = [&] {
            if (inlineValue) throw UsageError("option " + shown(arg) + " takes no value");
        };
        try {
            if (arg == "--for")
                o.runFor = parseDuration(value());
            else if (arg == "--script")
                o.script = value();
            else if (arg == "--type")
                o.typed += unescape(value());
            else if (arg == "--vcd")
                o.vcd = value();
            else if (arg == "--speed")
                o.speed = parseSpeed(value());
            else if (arg == "--state") {
                flag();
                o.state = true;
            } else if (arg == "--unmodelled") {
                flag();
                o.unmodelled = true;
            } else if (arg == "--fast") {
                flag();
                o.fast = true;
            } else if (arg == "-h" || arg == "--help") {
                flag();
                o.help = true;
            } else if (arg.starts_with("-"))
                throw UsageError("unknown option " + shown(arg));
            else if (!o.image.empty())
                throw UsageError("more than one image given: " + shown(o.image, kShownPath) + " and " +
                                 shown(arg, kShownPath));
            else
                o.image = arg;
        } catch (const std::invalid_argument& e) {
            throw UsageError(shown(arg) + ": " + e.what());
        }
    }
    if (o.help) return o;
    if (o.image.empty()) throw UsageError("no image given");
    if (o.state && !o.batch()) throw UsageError("--state needs a batch run (--for or --script)");
    return o;
}

}  // namespace sim::front
