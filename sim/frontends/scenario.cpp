#include "sim/frontends/scenario.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/frontends/escapes.h"
#include "sim/input/input_file.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

struct Token {
    std::string text;
    bool quoted;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits a line into words and "quoted strings" (escapes resolved); # starts a comment.
std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string raw;
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size()) raw.push_back(line[j++]);
                raw.push_back(line[j]);
            }
            if (j == line.size()) throw std::invalid_argument("the quoted text has no closing quote");
            tokens.push_back({unescape(raw), true});
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '#') ++j;
            tokens.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return tokens;
}

class LineParser {
public:
    explicit LineParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool done() const { return next_ == tokens_.size(); }
    std::string word(const char* what) {
        if (done() || tokens_[next_].quoted) throw std::invalid_argument(std::string("expected ") + what);
        return lower(tokens_[next_++].text);
    }
    std::string quoted(const char* what) {
        if (done() || !tokens_[next_].quoted)
            throw std::invalid_argument(std::string("expected ") + what + " in double quotes");
        return tokens_[next_++].text;
    }
    bool peekWord(const char* word) const {
        return !done() && !tokens_[next_].quoted && lower(tokens_[next_].text) == word;
    }
    // A word, or quoted text for keys such as "#" that would start a comment.
    std::string keyName() {
        if (done()) throw std::invalid_argument("expected a key name");
        return tokens_[next_++].text;
    }
    Duration duration() { return parseExactDuration(word("a duration such as 250ms")); }
    // An optional "<keyword> DURATION" ending.
    std::optional<Duration> optionalDuration(const char* keyword) {
        if (!peekWord(keyword)) return std::nullopt;
        ++next_;
        return duration();
    }
    void end() {
        if (!done())
            throw std::invalid_argument("unexpected '" + shown(tokens_[next_].text) + "' at the end of the step");
    }

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

int switchNumber(const std::string& name) {
    if (name == "sw1") return 1;
    if (name == "sw2") return 2;
    throw std::invalid_argument("unknown switch '" + shown(name) + "' (SW1 or SW2, or 'key NAME' for the keypad)");
}

int colourCode(const std::string& name) {
    for (int code = 0; code < RgbLed::kColours; ++code)
        if (RgbLed::colourName(code) == name) return code;
    throw std::invalid_argument("unknown LED colour '" + shown(name) +
                                "' (off, green, blue, cyan, red, yellow, magenta or white)");
}

Step parseStep(LineParser& p, int line) {
    Step step;
    step.line = line;
    const std::string verb = p.word("a step (wait, type, press, release or expect)");
    if (verb == "wait") {
        step.duration = p.duration();
    } else if (verb == "type") {
        step.kind = Step::Kind::Type;
        step.text = p.quoted("the text to type");
    } else if (verb == "press" || verb == "release") {
        const bool press = verb == "press";
        if (p.peekWord("key")) {
            p.word("key");
            step.kind = press ? Step::Kind::PressKey : Step::Kind::ReleaseKey;
            step.text = p.keyName();
        } else {
            step.kind = press ? Step::Kind::Press : Step::Kind::Release;
            step.value = switchNumber(p.word("a switch (SW1 or SW2)"));
        }
        if (press) {
            const std::optional<Duration> hold = p.optionalDuration("for");
            // A hold of 0 is how a press that stays down is kept; "for 0" must not become that.
            if (hold && hold->picoseconds == 0) throw std::invalid_argument("a press lasts at least one cycle");
            step.duration = hold.value_or(Duration{});
        }
    } else if (verb == "expect") {
        const std::string what = p.word("what to expect (led, console or display)");
        if (what == "led") {
            step.kind = Step::Kind::ExpectLed;
            step.value = colourCode(p.word("an LED colour"));
        } else if (what == "console") {
            step.kind = Step::Kind::ExpectConsole;
            step.text = p.quoted("the console text");
        } else if (what == "display") {
            step.kind = Step::Kind::ExpectDisplay;
            step.text = p.quoted("the display digits");
        } else {
            throw std::invalid_argument("cannot expect '" + shown(what) + "' (led, console or display)");
        }
        step.within = p.optionalDuration("within");
    } else {
        throw std::invalid_argument("unknown step '" + shown(verb) + "' (wait, type, press, release or expect)");
    }
    p.end();
    return step;
}

}  // namespace

Scenario parseScenario(const std::string& text, const std::string& name) {
    Scenario scenario{name, {}};
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            LineParser parser(tokenize(line));
            if (parser.done()) continue;
            scenario.steps.push_back(parseStep(parser, number));
        } catch (const std::invalid_argument& e) {
            throw ScenarioError(name + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    // Most likely the wrong file: a run that checks nothing would pass.
    if (scenario.steps.empty()) throw ScenarioError(name + ": the scenario has no steps");
    return scenario;
}

Scenario loadScenario(const std::string& path) {
    std::string text;
    try {
        text = readInputFile(path, kLargestScenario, "scenario file");
    } catch (const InputFileError& e) {
        throw ScenarioError(e.what());
    }
    return parseScenario(text, shown(path, kShownPath));
}

}  // namespace sim::front
