/*
 * Turns a linker symbol into the name shown to the user. The C++ runtime demangles it, then the
 * parameter list goes, and last every anonymous-namespace prefix. Names that do not demangle come
 * back unchanged.
 */
#include "sim/elf/symbol_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace sim {

namespace {

constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)::";
constexpr std::string_view kQualifiers[] = {" const", " volatile"};

// Cuts the parameter list that ends the demangled name (and the cv-qualifiers after it), the
// last parenthesised group; parentheses inside it are balanced.
void eraseParameters(std::string& name) {
    // Repeats until a pass cuts nothing, since several qualifiers can follow one another in either
    // order.
    for (bool cut = true; cut;) {
        cut = false;
        for (const std::string_view q : kQualifiers)
            if (name.ends_with(q)) {
                name.erase(name.size() - q.size());
                cut = true;
            }
    }
    if (!name.ends_with(')')) return;
    // Scanning backwards, foo(int (*)(char)) reaches depth 2 twice and returns to 0 only at the
    // first parenthesis, leaving foo.
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == ')') ++depth;
        if (name[i] == '(' && --depth == 0) {
            name.erase(i);
            return;
        }
    }
}

}  // namespace

std::string displayName(const std::string& symbol) {
    int status = 0;
    // __cxa_demangle allocates the text with malloc, hence std::free as the deleter.
    const std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                      std::free);
    if (status != 0 || !text) return symbol;
    std::string shown = text.get();
    eraseParameters(shown);
    for (std::size_t at; (at = shown.find(kAnonymousNamespace)) != std::string::npos;)
        shown.erase(at, kAnonymousNamespace.size());
    return shown;
}

}  // namespace sim
