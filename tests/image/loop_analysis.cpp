/*
 * Finds loops in a disassembled function and works out how many times a simple counting loop runs,
 * going by instruction text alone. A loop is a backward branch together with everything from its
 * target up to it. Register questions are answered by looking back through the listing for the
 * last write ahead of an address, so callers must pass code in ascending address order. The
 * counting run builds on both: it takes its start value from ahead of the loop and then executes
 * the body step by step until the closing branch falls through.
 */
#include "loop_analysis.h"

#include <regex>

namespace image {
namespace {

// "ble.n" -> "le", "bne" -> "ne", "b.n" -> ""
std::string branchCondition(const std::string& mnemonic) {
    std::string m = mnemonic.substr(1);
    if (const auto dot = m.find('.'); dot != std::string::npos) {
        m.erase(dot);
    }
    return m;
}

bool isBranch(const Instruction& i) {
    // The listed conditions keep out other mnemonics that begin with b, such as bl, bx and bic, so
    // a call is never taken for a loop.
    static const std::regex branch(R"(^b(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.[nw])?$)");
    return std::regex_match(i.mnemonic, branch);
}

std::optional<std::int64_t> immediate(const std::string& operand) {
    // Accepts decimal only, the form objdump uses for immediates.
    static const std::regex imm(R"(^#(-?\d+)$)");
    std::smatch m;
    if (std::regex_match(operand, m, imm)) {
        return std::stoll(m[1]);
    }
    return std::nullopt;
}

// Splits at each comma, including those inside brackets: "r3, #1" gives "r3" and "#1", while "r0,
// [r1, #4]" gives three parts. Empty operands give an empty list.
std::vector<std::string> splitOperands(const std::string& operands) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : operands) {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

bool conditionHolds(const std::string& cond, std::int32_t a, std::int32_t b) {
    // The same bits order differently by condition: -1 is below 1 for "lt", but as 0xffffffff it
    // is above 1 for "lo".
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    if (cond == "eq") return a == b;
    if (cond == "ne") return a != b;
    if (cond == "lt") return a < b;
    if (cond == "le") return a <= b;
    if (cond == "gt") return a > b;
    if (cond == "ge") return a >= b;
    if (cond == "lo" || cond == "cc") return ua < ub;
    if (cond == "ls") return ua <= ub;
    if (cond == "hi") return ua > ub;
    if (cond == "hs" || cond == "cs") return ua >= ub;
    return true;  // unconditional
}

}  // namespace

std::vector<Loop> loopsIn(const std::vector<Instruction>& code) {
    std::vector<Loop> loops;
    for (const Instruction& i : code) {
        const auto target = branchTarget(i);
        // A target equal to the branch's own address counts too and gives a loop of one
        // instruction. Each backward branch gives its own entry, so two that return to the same
        // head yield two loops.
        if (isBranch(i) && target && *target <= i.address) {
            Loop loop{*target, {}};
            for (const Instruction& j : code) {
                if (j.address >= *target && j.address <= i.address) {
                    loop.body.push_back(j);
                }
            }
            loops.push_back(std::move(loop));
        }
    }
    return loops;
}

// Matches by prefix, so variants such as ldrb or str.w count as well.
bool accessesMemory(const Instruction& i) {
    static const std::regex memory(
        R"(^(ldr|str|ldm|stm|ldrex|strex|ldrd|strd|push|pop|vldr|vstr|vldm|vstm|vpush|vpop|tbb|tbh).*)");
    return std::regex_match(i.mnemonic, memory);
}

// Registers come in the order written, repeats included. Callers rely on this: the first is
// usually the destination, and for a store it is the value.
std::vector<std::string> registers(const Instruction& i) {
    static const std::regex reg(R"(\b(r\d+|sp|lr|pc|ip|fp|sl|sb)\b)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(i.operands.begin(), i.operands.end(), reg); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

// The last write is the last in address order, not in execution order; branches ahead of the
// address are not followed.
std::optional<Instruction> lastWrite(const std::vector<Instruction>& code, std::uint32_t addr, const std::string& reg) {
    std::optional<Instruction> last;
    for (const Instruction& i : code) {
        if (i.address >= addr) {
            break;
        }
        // These instructions name a register first without making it their result: compares and
        // tests only read it, and stores and pushes send it to memory.
        const bool writesFirstOperand = !i.mnemonic.starts_with("cmp") && !i.mnemonic.starts_with("tst") &&
                                        !i.mnemonic.starts_with("str") && !i.mnemonic.starts_with("stm") &&
                                        !i.mnemonic.starts_with("push") && !isBranch(i);
        const auto regs = registers(i);
        if (writesFirstOperand && !regs.empty() && regs.front() == reg) {
            last = i;
        }
    }
    return last;
}

// "movs r3, #0" gives 0. A move from another register gives nothing, because its second operand is
// no immediate.
std::optional<std::int64_t> movedImmediate(const Instruction& i) {
    static const std::regex mov(R"(^movs?(w|\.w)?$)");
    const auto parts = splitOperands(i.operands);
    if (!std::regex_match(i.mnemonic, mov) || parts.size() != 2) {
        return std::nullopt;
    }
    return immediate(parts[1]);
}

// Accepts a body made of adds to one counter, compares of that counter and a closing branch.
// Anything else ends the run with a reason in why, since a count that ignored an instruction could
// be wrong. On success why is left untouched.
std::optional<CountingLoop> runCountingLoop(const std::vector<Instruction>& code, const Loop& loop, std::string& why) {
    static const std::regex add(R"(^adds?(\.w)?$)");
    static const std::regex cmp(R"(^cmp(\.w)?$)");
    std::string counter;
    for (const Instruction& i : loop.body) {
        if (std::regex_match(i.mnemonic, add)) {
            // If there are several adds, the last one names the counter, and the run below rejects
            // an add to any other register.
            counter = splitOperands(i.operands).front();
        }
    }
    if (counter.empty()) {
        why = "no add in the loop";
        return std::nullopt;
    }
    // Yields a register's value on entry to the loop, provided its last write before the head
    // moved in a constant.
    const auto valueBefore = [&](const std::string& reg) -> std::optional<std::int64_t> {
        const auto write = lastWrite(code, loop.head, reg);
        return write ? movedImmediate(*write) : std::nullopt;
    };
    const auto start = valueBefore(counter);
    if (!start) {
        why = "no constant start value of " + counter + " before the loop";
        return std::nullopt;
    }

    // Bounds the run, so a loop whose condition never fails ends with an error and does not hang
    // the test.
    constexpr std::int64_t kMaxPasses = 1'000'000;
    std::int32_t value = static_cast<std::int32_t>(*start);
    std::int32_t compared = 0;
    std::int32_t limit = 0;
    // Counts executions of the body. Starting at 0 with a step of 1, a limit of 3 and "blt", the
    // compares see 1, 2 and 3; the branch falls through on the third, so the result is 3.
    for (std::int64_t passes = 1; passes <= kMaxPasses; ++passes) {
        for (const Instruction& i : loop.body) {
            const auto parts = splitOperands(i.operands);
            if (std::regex_match(i.mnemonic, add)) {
                // Takes both spellings, "r3, #1" and "r3, r3, #1". With three operands the source
                // must be the counter itself, or the add would not be a step.
                const auto step = parts.size() == 2                          ? immediate(parts[1])
                                  : parts.size() == 3 && parts[1] == counter ? immediate(parts[2])
                                                                             : std::nullopt;
                if (parts[0] != counter || !step) {
                    why = "unexpected add: " + i.operands;
                    return std::nullopt;
                }
                value += static_cast<std::int32_t>(*step);
            } else if (std::regex_match(i.mnemonic, cmp)) {
                // The limit is either an immediate or a register given a constant before the loop,
                // as happens when the number does not fit the compare instruction.
                const auto rhs = parts.size() == 2 ? (immediate(parts[1]) ? immediate(parts[1]) : valueBefore(parts[1]))
                                                   : std::nullopt;
                if (parts.empty() || parts[0] != counter || !rhs) {
                    why = "unexpected compare: " + i.operands;
                    return std::nullopt;
                }
                // Keeps the two values as the processor keeps its flags: the branch judges them as
                // they were at the compare, even if an add comes in between.
                compared = value;
                limit = static_cast<std::int32_t>(*rhs);
            } else if (isBranch(i) && i.address == loop.body.back().address) {
                if (!conditionHolds(branchCondition(i.mnemonic), compared, limit)) {
                    return CountingLoop{counter, passes};
                }
            } else {
                why = "unexpected instruction in the loop: " + i.mnemonic + " " + i.operands;
                return std::nullopt;
            }
        }
    }
    why = "the loop does not end";
    return std::nullopt;
}

}  // namespace image
