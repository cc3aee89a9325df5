#include "sim/json/json_tree.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

namespace sim::json {

namespace {

// Deeper than any configuration file; it bounds the recursion of the tree's own destructor.
constexpr std::size_t kDeepest = 64;

// Reads the text for nlohmann's parser and remembers how far it has read, which is where the
// token just parsed ends: past it by the one character a number is ended by, at most. Tokens do
// not span lines, so the line that far is the token's.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const {
        if (at_ >= *furthest_) *furthest_ = at_ + 1;
        return *at_;
    }
    CountingIterator& operator++() {
        ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// Builds the tree from the parser's events, each value with the line where it was read.
class TreeBuilder {
public:
    using Json = nlohmann::json;

    explicit TreeBuilder(std::string_view text) : text_(text), furthest_(text.data()) {}

    const char** furthest() { return &furthest_; }

    bool null() { return add(Value{}); }
    bool boolean(bool value) {
        Value v(Value::Type::Boolean);
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(Json::number_integer_t value) { return number(static_cast<double>(value), true); }
    bool number_unsigned(Json::number_unsigned_t value) { return number(static_cast<double>(value), true); }
    bool number_float(Json::number_float_t value, const std::string&) { return number(value, false); }
    bool string(std::string& value) {
        Value v(Value::Type::String);
        v.text = std::move(value);
        return add(std::move(v));
    }
    bool binary(Json::binary_t&) { return false; }  // not in JSON text
    bool start_object(std::size_t) { return open(Value::Type::Object); }
    bool start_array(std::size_t) { return open(Value::Type::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        const Value& object = open_.back();
        for (const Value::Member& m : object.members)
            if (m.name == name) return fail("the field \"" + name + "\" is given twice");
        keys_.push_back({std::move(name), line()});
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ...":
        // the line is told apart, the rest is the message.
        std::string message = e.what();
        if (const std::size_t column = message.find(", column "); column != std::string::npos)
            if (const std::size_t colon = message.find(": ", column); colon != std::string::npos)
                message = message.substr(colon + 2);
        return fail(message);
    }

    Value take() { return std::move(*root_); }
    const std::optional<SyntaxError>& error() const { return error_; }

private:
    struct Key {
        std::string name;
        int line;
    };

    int line() {
        const std::size_t last = static_cast<std::size_t>(furthest_ - text_.data());
        // The last character read ends the token; a line feed read only to end a number is not
        // part of it.
        for (; counted_ + 1 < last; ++counted_)
            if (text_[counted_] == '\n') ++lines_;
        return lines_ + 1;
    }

    bool fail(const std::string& message) {
        error_.emplace(line(), message);
        return false;
    }

    bool number(double value, bool whole) {
        Value v(Value::Type::Number);
        v.number = value;
        v.whole = whole;
        return add(std::move(v));
    }

    bool open(Value::Type type) {
        if (open_.size() == kDeepest) return fail("the values are nested too deeply");
        Value v(type, line());
        open_.push_back(std::move(v));
        return true;
    }

    bool close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        return place(std::move(done));
    }

    bool add(Value value) {
        value.line = line();
        return place(std::move(value));
    }

    bool place(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (open_.back().type == Value::Type::Array) {
            open_.back().items.push_back(std::move(value));
        } else {
            Key key = std::move(keys_.back());
            keys_.pop_back();
            open_.back().members.push_back({std::move(key.name), key.line, std::move(value)});
        }
        return true;
    }

    std::string_view text_;
    const char* furthest_;
    std::size_t counted_ = 0;  // characters whose line feeds are in lines_
    int lines_ = 0;
    std::vector<Value> open_;  // the arrays and objects being read, innermost last
    std::vector<Key> keys_;    // the member names whose values are being read
    std::optional<Value> root_;
    std::optional<SyntaxError> error_;
};

}  // namespace

const Value* Value::find(std::string_view name) const {
    for (const Member& m : members)
        if (m.name == name) return &m.value;
    return nullptr;
}

std::string_view typeName(Value::Type type) {
    switch (type) {
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return "true or false";
    case Value::Type::Number: return "a number";
    case Value::Type::String: return "a string";
    case Value::Type::Array: return "a list";
    case Value::Type::Object: return "an object";
    }
    return "?";
}

Value parseTree(std::string_view text) {
    TreeBuilder builder(text);
    const CountingIterator first(text.data(), builder.furthest());
    const CountingIterator last(text.data() + text.size(), builder.furthest());
    const bool parsed = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                                  /*strict=*/true, /*ignore_comments=*/true);
    if (!parsed) throw builder.error().value_or(SyntaxError(1, "not a JSON text"));
    return builder.take();
}

}  // namespace sim::json
