/*
 * Stores streams as text, one case per line of key=value words, and reads them back.
 * regressionLine writes the keys that readRegressionCases accepts, so a key added to one must be
 * added to the other. Numbers are hexadecimal in both directions, and the digit count of each code
 * token carries the instruction's width.
 */
#include "tests/difftest/regression_cases.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace difftest {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, separator);) {
        // Dropping empty items lets an empty value, such as the code= of a stream without
        // instructions, read back as an empty list.
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

std::string hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::vector<RegressionCase> readRegressionCases(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<RegressionCase> out;
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line. Blank and comment-only
        // lines yield no words and no case, yet still count towards the number in origin.
        std::istringstream words(line.substr(0, line.find('#')));
        RegressionCase c;
        c.origin = path + ":" + std::to_string(number);
        bool any = false;
        for (std::string word; words >> word;) {
            any = true;
            const auto eq = word.find('=');
            if (eq == std::string::npos) throw std::runtime_error(c.origin + ": expected key=value, got " + word);
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "seed") {
                c.stream.seed = std::stoull(value, nullptr, 16);
            } else if (key == "ccr") {
                c.stream.ccr = static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
            } else if (key == "undefined") {
                c.stream.endsUndefined = value == "1";
            } else if (key == "forms") {
                c.forms = split(value, ',');
            } else if (key == "code") {
                for (const auto& token : split(value, ',')) {
                    const auto bits = static_cast<std::uint32_t>(std::stoul(token, nullptr, 16));
                    // Length decides the width, so leading zeros matter: be00 is one halfword,
                    // while f8501004 splits into 0xF850 and 0x1004.
                    if (token.size() == 4) {
                        c.stream.instructions.push_back(t16(bits, "regression", "?"));
                    } else if (token.size() == 8) {
                        c.stream.instructions.push_back(t32(bits >> 16, bits & 0xFFFF, "regression", "?"));
                    } else {
                        throw std::runtime_error(c.origin + ": instruction " + token +
                                                 " is neither 4 nor 8 hex digits");
                    }
                }
            } else {
                throw std::runtime_error(c.origin + ": unknown key " + key);
            }
        }
        if (any) out.push_back(std::move(c));
    }
    return out;
}

std::string regressionLine(const Stream& stream, const std::string& note) {
    std::string forms, code;
    for (const auto& f : stream.forms()) forms += (forms.empty() ? "" : ",") + f;
    for (const auto& i : stream.instructions) {
        // Padded to exactly 8 or 4 digits, since the reader tells wide from narrow by length;
        // 0x0008 must be written as 0008.
        code += (code.empty() ? "" : ",") +
                (i.wide ? hex((static_cast<std::uint32_t>(i.first) << 16) | i.second, 8) : hex(i.first, 4));
    }
    std::string line = "seed=0x" + hex(stream.seed, 1) + " ccr=0x" + hex(stream.ccr, 1) +
                       " undefined=" + (stream.endsUndefined ? "1" : "0") + " forms=" + forms + " code=" + code;
    // The reader discards everything from '#' on. The note must stay on one line, or its remainder
    // would be parsed as another case.
    if (!note.empty()) line += "  # " + note;
    return line;
}

}  // namespace difftest
