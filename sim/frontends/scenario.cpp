/*
 * Turns scenario text into steps, one line at a time. parseScenario() splits a line into tokens,
 * wraps them in a LineParser, which is a cursor over them, and hands that to a StepParser, which
 * picks the kind of step by the first word. Verbs it does not know itself are offered to the
 * devices, which read their own words from the same cursor. Bad input is thrown as
 * std::invalid_argument and caught once per line, where the file name and line number are put
 * before the message.
 */
#include "sim/frontends/scenario.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "sim/frontends/escapes.h"
#include "sim/input/input_file.h"
#include "sim/input/lower_case.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

struct Token {
    std::string text;
    // Keeps "wait" in quotes apart from the word wait: word() and peek() refuse a quoted token,
    // quoted() demands one.
    bool quoted;
};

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
                // A backslash takes the next character along, so an escaped quote does not end the
                // text. Both characters stay in raw for unescape() to resolve. A line ending in \"
                // therefore still lacks its closing quote and is refused below.
                if (line[j] == '\\' && j + 1 < line.size()) raw.push_back(line[j++]);
                raw.push_back(line[j]);
            }
            if (j == line.size()) throw std::invalid_argument("the quoted text has no closing quote");
            tokens.push_back({unescape(raw), true});
            i = j + 1;
        } else {
            // A word ends at white space or #, but not at a double quote: 5ms#note gives the word
            // 5ms, while a"b" stays one word.
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '#') ++j;
            tokens.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return tokens;
}

bool unitAlone(const std::string& word) { return word == "s" || word == "ms" || word == "us" || word == "ns"; }

// A cursor over one line's tokens. The reading methods throw before they move next_, so after a
// failed read it still points at the token that did not fit; asWritten() and the messages here
// build on that.
class LineParser : public StepWords {
public:
    explicit LineParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool done() const override { return next_ == tokens_.size(); }
    std::optional<std::string> peek() const override {
        // A quoted token looks like the end of the line here; done() tells the two apart.
        if (done() || tokens_[next_].quoted) return std::nullopt;
        return lowerCase(tokens_[next_].text);
    }
    std::optional<std::string> peekAhead(std::size_t ahead) const override {
        // Counted from the next unread token, so peekAhead(0) gives what peek() gives.
        const std::size_t at = next_ + ahead;
        if (at >= tokens_.size() || tokens_[at].quoted) return std::nullopt;
        return lowerCase(tokens_[at].text);
    }
    std::string word(const char* what) override {
        if (done() || tokens_[next_].quoted) throw std::invalid_argument(std::string("expected ") + what);
        return lowerCase(tokens_[next_++].text);
    }
    std::string quoted(const char* what) override {
        if (done() || !tokens_[next_].quoted)
            throw std::invalid_argument(std::string("expected ") + what + " in double quotes");
        return tokens_[next_++].text;
    }
    // Takes a word or a quoted text alike and keeps its case, unlike word().
    std::string token(const char* what) override {
        if (done()) throw std::invalid_argument(std::string("expected ") + what);
        return tokens_[next_++].text;
    }
    bool peekWord(const char* word) const {
        return !done() && !tokens_[next_].quoted && lowerCase(tokens_[next_].text) == word;
    }
    Duration duration() {
        // word() has moved past the number by the time parsing fails, so peek() below sees what
        // follows it: for "wait 10 s" text is "10", the next word is "s", and the message suggests
        // 10s. For any other next word the first error goes on unchanged.
        const std::string text = word("a duration such as 250ms");
        try {
            return parseExactDuration(text);
        } catch (const std::invalid_argument& e) {
            // "wait 10 s": the unit came as a word of its own.
            if (const auto next = peek(); next && unitAlone(*next))
                throw std::invalid_argument(std::string(e.what()) + " (write the number and its unit together: " +
                                            shown(text) + shown(tokens_[next_].text) + ")");
            throw;
        }
    }
    // Every word the step has used, as written: messages quote the user's words, not their
    // lower-cased forms.
    std::string asWritten(std::string message) const {
        // One token past the used ones is included, as a read that failed stopped there; min()
        // covers a line that was used up.
        for (std::size_t n = 0; n < std::min(next_ + 1, tokens_.size()); ++n) {
            const std::string& text = tokens_[n].text;
            if (tokens_[n].quoted || lowerCase(text) == text) continue;
            // The single quotes are part of the search, so that restoring 'PB1' does not touch
            // 'pb10'.
            const std::string from = "'" + shown(lowerCase(text)) + "'";
            const std::string to = "'" + shown(text) + "'";
            for (std::size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size()))
                message.replace(at, from.size(), to);
        }
        return message;
    }
    // An optional "<keyword> DURATION" ending.
    std::optional<Duration> optionalDuration(const char* keyword) {
        // Without the keyword nothing is consumed and end() judges what is left. Once the keyword
        // is taken, a duration must follow.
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

// "a, b or c"
std::string listed(const std::vector<std::string>& words) {
    // One word stands alone, two become "a or b", and an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

// Keeps a reference to the devices, which must outlive it. The word lists do not choose the step's
// device; they fill the messages and tell a known verb from an unknown one.
class StepParser {
public:
    explicit StepParser(const Devices& devices) : devices_(devices) {
        verbs_ = {"wait", "reset"};
        expectations_ = {};
        const auto addNew = [](std::vector<std::string>& to, const std::string& word) {
            if (std::find(to.begin(), to.end(), word) == to.end()) to.push_back(word);
        };
        for (const auto& d : devices_) {
            for (const std::string& v : d->verbs()) addNew(verbs_, v);
            for (const std::string& e : d->expectations()) addNew(expectations_, e);
        }
        // Added after the devices' verbs so that it closes the list: without devices it reads
        // "wait, reset or expect".
        verbs_.push_back("expect");
    }

    Step parse(LineParser& p, int line) const {
        Step step;
        step.line = line;
        const std::string verb = p.word(("a step (" + listed(verbs_) + ")").c_str());
        if (verb == "wait") {
            step.duration = p.duration();
        } else if (verb == "reset") {
            step.kind = Step::Kind::Reset;
        } else if (verb == "expect") {
            const std::string what = p.word(("what to expect (" + listed(expectations_) + ")").c_str());
            step.kind = Step::Kind::Expect;
            step.expectation = expectation(what, p);
            step.within = p.optionalDuration("within");
        } else {
            step.kind = Step::Kind::Act;
            step.action = action(verb, p);
            if (const std::optional<Duration> hold = p.optionalDuration("for")) {
                // An action without an end function has nothing to call once the hold is over.
                if (!step.action.end) throw std::invalid_argument("unexpected 'for': the step is not held");
                // A hold of 0 is how a step that is not held is kept; "for 0" must not become that.
                if (hold->time == Time{}) throw std::invalid_argument("a press cannot last 0s");
                step.duration = *hold;
            }
        }
        // Each branch above stops after the words it understands, so leftovers such as the second
        // duration in "wait 1s 2s" are caught here.
        p.end();
        return step;
    }

private:
    DeviceAction action(const std::string& verb, LineParser& p) const {
        // The first device to return an action gets the step, so the order of the devices matters
        // when two share a verb. If none does, a verb from the list means that its object is
        // wrong; otherwise the verb itself is.
        for (const auto& d : devices_)
            if (auto a = d->parseAction(verb, p)) return std::move(*a);
        if (std::find(verbs_.begin(), verbs_.end(), verb) != verbs_.end())
            throw std::invalid_argument("cannot " + verb + " '" + shown(p.peek().value_or("")) +
                                        "': nothing of that name on this board");
        throw std::invalid_argument("unknown step '" + shown(verb) + "' (" + listed(verbs_) + ")");
    }

    DeviceExpectation expectation(const std::string& what, LineParser& p) const {
        for (const auto& d : devices_)
            if (auto e = d->parseExpectation(what, p)) return std::move(*e);
        throw std::invalid_argument("cannot expect '" + shown(what) + "' (" + listed(expectations_) + ")");
    }

    const Devices& devices_;
    std::vector<std::string> verbs_;
    std::vector<std::string> expectations_;
};

}  // namespace

Scenario parseScenario(const std::string& text, const std::string& name, const Devices& devices) {
    const StepParser parser(devices);
    Scenario scenario{name, {}};
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first word and make it unknown.
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Declared outside the try so that the handler can reach it. It is still empty when
        // tokenize() threw, and the message is then used as it is.
        std::optional<LineParser> words;
        try {
            words.emplace(tokenize(line));
            // Blank lines and lines with just a comment have no tokens; they still count, so the
            // numbers match the user's editor. The \r of a CRLF line end is white space to
            // tokenize().
            if (words->done()) continue;
            scenario.steps.push_back(parser.parse(*words, number));
        } catch (const std::invalid_argument& e) {
            throw ScenarioError(name + ":" + std::to_string(number) + ": " +
                                (words ? words->asWritten(e.what()) : e.what()));
        }
    }
    // Most likely the wrong file: a run that checks nothing would pass.
    if (scenario.steps.empty()) throw ScenarioError(name + ": the scenario has no steps");
    return scenario;
}

Scenario loadScenario(const std::string& path, const Devices& devices) {
    std::string text;
    try {
        text = readInputFile(path, kLargestScenario, "scenario file");
    } catch (const InputFileError& e) {
        // Gives callers one type to catch for an unreadable file and for a bad step.
        throw ScenarioError(e.what());
    }
    return parseScenario(text, shown(path, kShownPath), devices);
}

}  // namespace sim::front
