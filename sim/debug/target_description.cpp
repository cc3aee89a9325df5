/*
 * Holds the table of registers the debugger sees and writes it out as the XML target description.
 * The table's order does double duty: an entry's index is its register number, and each run of
 * entries of related kinds becomes one feature element. The text is built from the table at the
 * first request and kept, so later requests share the same string.
 */
#include "sim/debug/target_description.h"

#include <string>

namespace sim::debug {

// The 17 core entries and 6 system entries put d0 at index 23, which has to equal
// kFirstDoubleRegister. Entries of one kind must stay together, because build opens a new feature
// whenever the kind's feature changes; a stray entry would open the same feature twice.
const std::array<RegisterInfo, 40> kRegisters{{
    {"r0", 4, RegisterKind::Core},          {"r1", 4, RegisterKind::Core},        {"r2", 4, RegisterKind::Core},
    {"r3", 4, RegisterKind::Core},          {"r4", 4, RegisterKind::Core},        {"r5", 4, RegisterKind::Core},
    {"r6", 4, RegisterKind::Core},          {"r7", 4, RegisterKind::Core},        {"r8", 4, RegisterKind::Core},
    {"r9", 4, RegisterKind::Core},          {"r10", 4, RegisterKind::Core},       {"r11", 4, RegisterKind::Core},
    {"r12", 4, RegisterKind::Core},         {"sp", 4, RegisterKind::Core},        {"lr", 4, RegisterKind::Core},
    {"pc", 4, RegisterKind::Core},          {"xpsr", 4, RegisterKind::Core},      {"msp", 4, RegisterKind::System},
    {"psp", 4, RegisterKind::System},       {"primask", 4, RegisterKind::System}, {"basepri", 4, RegisterKind::System},
    {"faultmask", 4, RegisterKind::System}, {"control", 4, RegisterKind::System}, {"d0", 8, RegisterKind::Double},
    {"d1", 8, RegisterKind::Double},        {"d2", 8, RegisterKind::Double},      {"d3", 8, RegisterKind::Double},
    {"d4", 8, RegisterKind::Double},        {"d5", 8, RegisterKind::Double},      {"d6", 8, RegisterKind::Double},
    {"d7", 8, RegisterKind::Double},        {"d8", 8, RegisterKind::Double},      {"d9", 8, RegisterKind::Double},
    {"d10", 8, RegisterKind::Double},       {"d11", 8, RegisterKind::Double},     {"d12", 8, RegisterKind::Double},
    {"d13", 8, RegisterKind::Double},       {"d14", 8, RegisterKind::Double},     {"d15", 8, RegisterKind::Double},
    {"fpscr", 4, RegisterKind::Fpscr},
}};

namespace {

// GDB's own types for the registers it knows by role; the rest are plain integers.
std::string_view typeOf(std::string_view name) {
    // Doubles do not come here, as build picks ieee_double for them first; fpscr does, and gets
    // "int".
    if (name == "sp" || name == "msp" || name == "psp") return "data_ptr";
    if (name == "pc") return "code_ptr";
    return "int";
}

std::string build() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
        "<target version=\"1.0\">\n"
        "<architecture>arm</architecture>\n";
    // Null until the first register, so that no closing tag is written before any feature is open.
    const char* feature = nullptr;
    for (std::size_t n = 0; n < kRegisters.size(); ++n) {
        const RegisterInfo& r = kRegisters[n];
        const char* wanted = r.kind == RegisterKind::Core     ? "org.gnu.gdb.arm.m-profile"
                             : r.kind == RegisterKind::System ? "org.gnu.gdb.arm.m-system"
                                                              : "org.gnu.gdb.arm.vfp";
        // This compares addresses, not text, so `wanted` must keep coming from the single
        // expression above. Double and Fpscr share a literal there, which keeps fpscr in the same
        // feature as d0 to d15.
        if (wanted != feature) {
            if (feature) xml += "</feature>\n";
            xml += std::string("<feature name=\"") + wanted + "\">\n";
            feature = wanted;
        }
        // The size is in bits and the number is written out: d0, with 8 bytes at index 23, gets
        // bitsize 64 and regnum 23.
        xml += "<reg name=\"" + std::string(r.name) + "\" bitsize=\"" + std::to_string(8 * r.bytes) + "\" regnum=\"" +
               std::to_string(n) + "\" type=\"" +
               std::string(r.kind == RegisterKind::Double ? "ieee_double" : typeOf(r.name)) + "\"";
        if (r.kind == RegisterKind::Double || r.kind == RegisterKind::Fpscr) xml += " group=\"float\"";
        xml += "/>\n";
    }
    // The loop closes a feature only when the next one starts, so the last is closed here.
    xml += "</feature>\n</target>\n";
    return xml;
}

}  // namespace

std::string_view targetDescription() {
    // Built once, on the first call, and kept until the program ends, so the returned view stays
    // valid for callers that serve it in pieces.
    static const std::string xml = build();
    return xml;
}

}  // namespace sim::debug
