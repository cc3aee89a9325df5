#pragma once
// boardsim's exit statuses.

namespace sim::front {

inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectationFailed = 1;  // a scenario expectation did not hold
inline constexpr int kExitBadInput = 2;           // command line, image or scenario file, or an output
                                                  // that cannot be written
inline constexpr int kExitCrashed = 3;            // the firmware ended in a fault handler or locked up
inline constexpr int kExitSignalled = 128;        // plus the signal that stopped a batch run

}  // namespace sim::front
