#pragma once
// A JSON text read into a tree whose every value and member name knows the line it is on, so
// that a message about a file can name the line of the field it is about. `//` and `/* */`
// comments are allowed, as in a hand-written configuration file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::json {

struct Value {
    enum class Type { Null, Boolean, Number, String, Array, Object };

    Value();
    explicit Value(Type type, int line = 0);

    Type type = Type::Null;
    int line = 0;
    bool boolean = false;
    double number = 0;
    bool whole = false;  // the number was written without a fraction or exponent
    std::string text;    // a string's value
    std::vector<Value> items;
    struct Member;
    std::vector<Member> members;  // in the order written

    // The member of that name, or nullptr.
    const Value* find(std::string_view name) const;
};

struct Value::Member {
    std::string name;
    int line;
    Value value;
};

// Out of the class: its members' type is complete only here.
inline Value::Value() = default;
inline Value::Value(Type type, int line) : type(type), line(line) {}

// What is wrong with the text, and on which line.
struct SyntaxError : std::runtime_error {
    SyntaxError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// The name of the type as a message says it: "a string", "an object".
std::string_view typeName(Value::Type type);

// A member name given twice in one object is refused as well.
Value parseTree(std::string_view text);

}  // namespace sim::json
