#pragma once
// The console line for a reading: "reading 1638, duty 39%".
#include <cstdint>

void reportReading(std::uint32_t reading, std::uint32_t percent);
