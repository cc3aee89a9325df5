#pragma once
// Just enough JSON output for the simulator's reports: one object written member by member.
#include <cstdint>
#include <string>
#include <string_view>

namespace sim::json {

// The text as a JSON string literal, quotes included; every byte outside printable ASCII is
// escaped as the code point of its value.
std::string quote(std::string_view text);

// Builds `{"a":1,"b":"x",...}`; values given as raw JSON text go in unchanged.
class Object {
public:
    Object& raw(std::string_view key, std::string_view json);
    Object& add(std::string_view key, std::string_view text) { return raw(key, quote(text)); }
    Object& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    Object& add(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
    Object& add(std::string_view key, std::uint64_t value) { return raw(key, std::to_string(value)); }
    Object& add(std::string_view key, int value) { return raw(key, std::to_string(value)); }
    Object& add(std::string_view key, double value);
    Object& null(std::string_view key) { return raw(key, "null"); }
    // The members of another object (its text from str()) added to this one.
    Object& members(std::string_view objectText);
    std::string str() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

// An address as "0x0000ABCD".
std::string hex(std::uint32_t value);

}  // namespace sim::json
