#pragma once
// boardsim's exit statuses.

namespace sim::front {

inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectationFailed = 1;  // a scenario expectation did not hold
inline constexpr int kExitBadInput = 2;           // command line, image or scenario file
inline constexpr int kExitLockedUp = 3;           // the core stopped for good

}  // namespace sim::front
