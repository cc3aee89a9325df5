// What the sensor brings to the front ends: its part of the state and of the status line, the
// scenario steps that change its scene or make it fail, and the interactive keys.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/input/user_text.h"

namespace sim {

using namespace mlx90640;

namespace {

constexpr double kKeyStep = 5.0;  // degrees a typed + or - moves the hot spot's temperature

// %g keeps six significant digits and drops trailing zeros, so 25.0 gives "25" and 36.5 gives
// "36.5"; its longest results, with an exponent, fit well within the 32 bytes.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string celsius(double value) { return number(value) + "C"; }

// The "0x", four digits and the terminating null take 7 of the 8 bytes, as a 16-bit value needs no
// more than four digits.
std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Refuses by throwing std::invalid_argument, the one exception type that the handler of the t key
// turns into a message.
double temperatureOf(const std::string& word) {
    if (const auto t = parseCelsius(word)) return *t;
    throw std::invalid_argument("not a temperature: '" + shown(word) + "' (such as 45C, from -40C to 300C)");
}

// "ROW,COL" within the sensor's 24 rows and 32 columns.
std::pair<unsigned, unsigned> positionOf(const std::string& word) {
    unsigned row = 0, column = 0;
    // The extra %c is there to catch trailing text: "12,16" converts two fields, "12,16x" three
    // and "12" one, so only a result of exactly 2 is a clean pair.
    char end = 0;
    if (std::sscanf(word.c_str(), "%u,%u%c", &row, &column, &end) != 2)
        throw std::invalid_argument("expected the hot spot's position as ROW,COL, such as 12,16");
    // Upper bounds are enough because the values are unsigned: a typed -1 wraps to a huge number
    // and is refused here too.
    if (row >= kRows || column >= kColumns)
        throw std::invalid_argument("no pixel " + shown(word) + " (rows 0-23, columns 0-31)");
    return {row, column};
}

// The rest of `scene ...`: the change it makes, to the parts of the scene it names.
using SceneChange = std::function<void(Scene&)>;

// Takes its words from the cursor and checks them all while parsing, so the function it returns
// only assigns and can run later without a parse error. The parts of a hot spot are each optional
// but come in the order position, temperature, radius. Words it does not recognise stay unread for
// the caller: "hotspot 45C 12,16" takes the temperature and leaves "12,16".
SceneChange parsedSceneChange(StepWords& words) {
    const std::string what = words.word("ambient or hotspot");
    if (what == "ambient") {
        const double ambient = temperatureOf(words.word("a temperature such as 25C"));
        return [ambient](Scene& scene) { scene.ambient = ambient; };
    }
    if (what != "hotspot") throw std::invalid_argument("unknown scene part '" + shown(what) + "' (ambient or hotspot)");
    std::optional<std::pair<unsigned, unsigned>> position;
    std::optional<double> temperature, radius;
    // The comma alone marks a position. The word is only peeked at until then, so one without a
    // comma is still there for the temperature check.
    if (const auto next = words.peek(); next && next->find(',') != std::string::npos)
        position = positionOf(words.word("a position"));
    // A word that does not parse as a temperature is no error yet: it may be "radius" or belong to
    // the caller.
    if (const auto next = words.peek(); next && parseCelsius(*next))
        temperature = *parseCelsius(words.word("a temperature"));
    if (words.peek() == "radius") {
        words.word("radius");
        const std::string r = words.word("a radius in pixels");
        char* end = nullptr;
        const double value = std::strtod(r.c_str(), &end);
        // strtod accepts "nan", which fails both comparisons, so the range is tested in the
        // negated form that refuses it. The empty check is needed because strtod of an empty word
        // returns 0 with end at the terminator, which would pass as radius 0. Both 0 and 32 are
        // accepted.
        if (r.empty() || *end || !(value >= 0 && value <= kColumns))
            throw std::invalid_argument("not a radius: '" + shown(r) + "' (0 to 32 pixels)");
        radius = value;
    }
    // Without this a bare "hotspot" would be accepted as a step that changes nothing.
    if (!position && !temperature && !radius)
        throw std::invalid_argument("expected the hot spot's ROW,COL, temperature (such as 45C) or radius");
    // The optionals are captured by value, as the change runs after this function has returned.
    // "hotspot 45C" sets the temperature and keeps the row, column and radius the scene has at
    // that moment.
    return [position, temperature, radius](Scene& scene) {
        if (position) std::tie(scene.hotspot.row, scene.hotspot.column) = *position;
        if (temperature) scene.hotspot.celsius = *temperature;
        if (radius) scene.hotspot.radius = *radius;
    };
}

// Gives a complete set of faults with at most one of them on, so applying it replaces the earlier
// fault: "nack 3" after "hold-scl" also lets go of the clock line.
Mlx90640::Faults parsedFaults(StepWords& words) {
    if (const std::string w = words.word("fault"); w != "fault")
        throw std::invalid_argument("expected fault, as in: sensor fault absent (not '" + shown(w) + "')");
    const std::string kind = words.word("a fault (absent, nack, hold-scl or none)");
    if (kind == "none") return {};
    if (kind == "absent") return {.absent = true};
    if (kind == "hold-scl") return {.holdClock = true};
    if (kind == "nack") {
        const std::string n = words.word("the byte to refuse, counted from 1 after the address");
        char* end = nullptr;
        const unsigned long byte = std::strtoul(n.c_str(), &end, 10);
        // Zero has to be refused because nackByte 0 means no fault. A typed -1 wraps to the
        // largest unsigned long and falls to the upper limit, and "12x" to the check of end.
        if (n.empty() || *end || byte == 0 || byte > 1000)
            throw std::invalid_argument("not a byte number: '" + shown(n) + "' (1 is the first after the address)");
        return {.nackByte = static_cast<unsigned>(byte)};
    }
    throw std::invalid_argument("unknown sensor fault '" + shown(kind) + "' (absent, nack, hold-scl or none)");
}

// A command typed on the status line, in a scenario step's words.
class TypedWords : public StepWords {
public:
    // Splits at whitespace, so a blank line gives no words and the first call of word() throws.
    explicit TypedWords(const std::string& line) {
        std::istringstream in(line);
        for (std::string w; in >> w;) {
            // The cast to unsigned char matters: std::tolower is undefined for a negative char,
            // which a byte above 0x7F is where char is signed.
            for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            words_.push_back(w);
        }
    }
    bool done() const override { return next_ == words_.size(); }
    std::optional<std::string> peek() const override {
        return done() ? std::nullopt : std::optional<std::string>(words_[next_]);
    }
    // Running out of words is reported with the caller's description of what it wanted, for
    // example "expected ambient or hotspot".
    std::string word(const char* what) override {
        if (done()) throw std::invalid_argument(std::string("expected ") + what);
        return words_[next_++];
    }
    // Quotes mean nothing here: the line is already split at whitespace, so a quoted text with a
    // space in it would be two words.
    std::string quoted(const char* what) override { return word(what); }
    std::string token(const char* what) override { return word(what); }

private:
    std::vector<std::string> words_;
    // Index of the next word to hand out; equal to the size of words_ once all are taken.
    std::size_t next_ = 0;
};

}  // namespace

std::string Mlx90640::describeScene() const {
    const HotSpot& h = scene_.hotspot;
    return "ambient " + celsius(scene_.ambient) + ", hot spot " + celsius(h.celsius) + " at " + std::to_string(h.row) +
           "," + std::to_string(h.column) + " radius " + number(h.radius);
}

// Uses the words that parsedFaults() accepts. setFaults() can be given several faults at once, and
// then the first in this order is the one named.
std::string Mlx90640::describeFaults() const {
    if (faults_.absent) return "absent";
    if (faults_.holdClock) return "hold-scl";
    if (faults_.nackByte) return "nack " + std::to_string(faults_.nackByte);
    return "none";
}

// Built from the inside out, because str() renders an object as it stands: the hot spot must be
// complete before it goes into the scene, and the scene before it goes into the sensor.
void Mlx90640::writeState(json::Object& state) const {
    const HotSpot& h = scene_.hotspot;
    json::Object hotspot;
    hotspot.add("row", static_cast<int>(h.row))
        .add("column", static_cast<int>(h.column))
        .add("celsius", h.celsius)
        .add("radius", h.radius);
    json::Object scene;
    scene.add("ambient_celsius", scene_.ambient).raw("hotspot", hotspot.str());
    json::Object me;
    me.add("address", hex16(address_))
        .raw("scene", scene.str())
        .add("control", hex16(control_))
        .add("status", hex16(status_))
        .add("measurements", measurements_)
        .add("fault", describeFaults());
    state.raw("sensor", me.str());
}

std::string Mlx90640::status(bool) const {
    // Shown once the firmware has given PD0 to I2C3: the images that do not use the sensor
    // keep the line for what they do use.
    if (!scl_.routed()) return {};
    std::string text = "IR " + celsius(scene_.ambient) + " spot " + celsius(scene_.hotspot.celsius);
    // A fault follows in brackets, as in "IR 25C spot 45C (nack 3)"; a healthy sensor ends after
    // the spot.
    if (faults_.absent || faults_.holdClock || faults_.nackByte) text += " (" + describeFaults() + ")";
    return text;
}

std::optional<DeviceAction> Mlx90640::parseAction(std::string_view verb, StepWords& words) {
    // Each step may be held: at its end the scene, or the faults, are back as they were.
    if (verb == "scene") {
        // Parsed here and not inside the action, so that a wrong word throws while the step is
        // read and not when it runs.
        const SceneChange change = parsedSceneChange(words);
        // Shared by the two functions of the action: the first fills it and the second reads it,
        // whichever copies of them are run. It is filled when the step starts, so it includes what
        // earlier steps changed.
        auto before = std::make_shared<Scene>();
        return DeviceAction{[this, change, before] {
                                *before = scene_;
                                change(scene_);
                            },
                            [this, before] { scene_ = *before; }};
    }
    if (verb == "sensor") {
        const Faults faults = parsedFaults(words);
        auto before = std::make_shared<Faults>();
        return DeviceAction{[this, faults, before] {
                                *before = faults_;
                                // Goes through setFaults(), as does the restoring function,
                                // because the clock line has to be driven or released along with
                                // the stored faults.
                                setFaults(faults);
                            },
                            [this, before] { setFaults(*before); }};
    }
    return std::nullopt;
}

std::vector<DeviceKey> Mlx90640::keys() {
    return {{'t', "t SCENE", DeviceKey::Takes::Line, [this](const std::string& line) {
                 // "+" and "-" alone warm and cool the hot spot a step; anything else is a scene step.
                 const std::string command = line.substr(
                     line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
                 if (command == "+" || command == "-") {
                     const double by = command == "+" ? kKeyStep : -kKeyStep;
                     // A hot spot at 45 goes to 50 or 40; the clamp stops repeated steps at the
                     // ends of the temperature range.
                     scene_.hotspot.celsius = std::clamp(scene_.hotspot.celsius + by, kLowestCelsius, kHighestCelsius);
                     return describeScene();
                 }
                 try {
                     TypedWords words(line);
                     const SceneChange change = parsedSceneChange(words);
                     // Checked before the change is applied, so a line with a word too many leaves
                     // the scene as it was. word() cannot throw for want of words here, since
                     // done() was false.
                     if (!words.done()) throw std::invalid_argument("unexpected '" + shown(words.word("")) + "'");
                     change(scene_);
                     return describeScene();
                 } catch (const std::invalid_argument& e) {
                     // The message becomes the reply on the status line, with examples of what
                     // would be accepted.
                     return std::string(e.what()) + "; e.g. ambient 20C, hotspot 12,16 45C, +";
                 }
             }}};
}

}  // namespace sim
