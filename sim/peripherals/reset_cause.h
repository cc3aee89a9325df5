#pragma once
// What resets the chip, as System Control's reset cause register (RESC) tells them apart.
namespace sim {

enum class ResetCause {
    PowerOn,    // the board powered up: the simulation starts
    External,   // the RST pin: the board's reset button, a debugger's reset
    Software,   // the firmware's AIRCR.SYSRESETREQ
    Watchdog0,  // Watchdog 0's second time-out with RESEN
    Watchdog1,  // Watchdog 1's
};

}  // namespace sim
