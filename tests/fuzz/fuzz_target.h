#pragma once
// The entry point every fuzz target defines: libFuzzer calls it with each input it makes, and
// the replay program of the test build with each file of the target's corpus.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A property the code under test broke: reported as a crash, so the input is kept.
#define FUZZ_CHECK(condition)                                         \
    do {                                                              \
        if (!(condition)) fuzzFailed(#condition, __FILE__, __LINE__); \
    } while (false)

[[noreturn]] void fuzzFailed(const char* condition, const char* file, int line);
