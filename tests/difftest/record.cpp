/*
 * Cuts a harness's raw output into Record objects and lists where two of them disagree.
 * parseRecords reads the register words and copies two memory regions out of each fixed-size
 * block; compare then goes through a pair field by field, reading memory with the same word
 * helper. Differences come out in a fixed order, registers first and memory last.
 */
#include "tests/difftest/record.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "tests/difftest/harness_layout.h"

namespace difftest {
namespace {

// Little-endian whatever the host's byte order: 78 56 34 12 gives 0x12345678. The casts come
// before the shifts because a top byte of 0x80 or more would not fit a signed int once shifted by
// 24.
std::uint32_t word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::string hexAddress(std::uint32_t a) {
    char text[32];
    std::snprintf(text, sizeof text, "mem 0x%08X", a);
    return text;
}

}  // namespace

std::vector<Record> parseRecords(std::span<const std::uint8_t> bytes) {
    // Checked first so that no subspan in the loop runs past the end; empty input passes and gives
    // no records.
    if (bytes.size() % DT_RECORD_BYTES != 0) {
        throw std::runtime_error("harness output of " + std::to_string(bytes.size()) +
                                 " bytes is not a whole number of records");
    }
    std::vector<Record> out;
    for (std::size_t at = 0; at < bytes.size(); at += DT_RECORD_BYTES) {
        const auto rec = bytes.subspan(at, DT_RECORD_BYTES);
        Record r;
        r.index = word(rec, DT_REC_INDEX);
        for (unsigned i = 0; i < r.r.size(); ++i) r.r[i] = word(rec, DT_REC_R0 + 4 * i);
        r.sp = word(rec, DT_REC_SP);
        r.apsr = word(rec, DT_REC_APSR);
        for (unsigned i = 0; i < r.s.size(); ++i) r.s[i] = word(rec, DT_REC_S0 + 4 * i);
        r.fpscr = word(rec, DT_REC_FPSCR);
        r.control = word(rec, DT_REC_CONTROL);
        r.fpccr = word(rec, DT_REC_FPCCR);
        r.exception = word(rec, DT_REC_EXCEPTION);
        r.cfsr = word(rec, DT_REC_CFSR);
        r.hfsr = word(rec, DT_REC_HFSR);
        r.faultPc = word(rec, DT_REC_FAULT_PC);
        r.exceptions = word(rec, DT_REC_EXCEPTIONS);
        // A block is laid out like target memory from DT_RECORD on, so the distance between two
        // target addresses is also the offset within the block.
        const auto scratch = rec.subspan(DT_SCRATCH - DT_RECORD, DT_SCRATCH_BYTES);
        const auto stack = rec.subspan(DT_STACK - DT_RECORD, DT_STACK_BYTES);
        r.scratch.assign(scratch.begin(), scratch.end());
        r.stack.assign(stack.begin(), stack.end());
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Difference> compare(const Record& a, const Record& b) {
    std::vector<Difference> out;
    const auto field = [&](std::string name, std::uint32_t x, std::uint32_t y) {
        if (x != y) out.push_back({std::move(name), x, y});
    };
    for (unsigned i = 0; i < a.r.size(); ++i) field("r" + std::to_string(i), a.r[i], b.r[i]);
    field("sp", a.sp, b.sp);
    field("apsr", a.apsr, b.apsr);
    for (unsigned i = 0; i < a.s.size(); ++i) field("s" + std::to_string(i), a.s[i], b.s[i]);
    field("fpscr", a.fpscr, b.fpscr);
    field("control", a.control, b.control);
    field("fpccr", a.fpccr, b.fpccr);
    field("exception", a.exception, b.exception);
    field("exceptions", a.exceptions, b.exceptions);
    field("cfsr", a.cfsr, b.cfsr);
    field("hfsr", a.hfsr, b.hfsr);
    field("fault_pc", a.faultPc, b.faultPc);
    const auto memory = [&](const std::vector<std::uint8_t>& x, const std::vector<std::uint8_t>& y, std::uint32_t base,
                            std::size_t from) {
        // The bound comes from x alone, so y must be at least as long.
        for (std::size_t at = from; at + 4 <= x.size(); at += 4)
            field(hexAddress(base + static_cast<std::uint32_t>(at)), word(x, at), word(y, at));
    };
    memory(a.scratch, b.scratch, DT_SCRATCH, 0);
    const std::uint32_t sp = std::max(a.sp, b.sp);
    // An SP outside the region, or exactly at its end, skips the stack. Otherwise the start is
    // rounded down to a word: offset 0x46 compares from 0x44.
    if (sp >= DT_STACK && sp < DT_STACK + DT_STACK_BYTES) memory(a.stack, b.stack, DT_STACK, (sp - DT_STACK) & ~3u);
    return out;
}

}  // namespace difftest
