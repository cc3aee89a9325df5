/*
 * Prints the broken condition with its place, then aborts the process.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_target.h"

void fuzzFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s does not hold\n", file, line, condition);
    std::abort();
}
