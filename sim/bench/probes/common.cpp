/*
 * Holds the single definition of the result word the probes share.
 */
#include "sim/bench/probes/probe.h"

// Zero until a probe's main stores its result.
volatile std::uint32_t probeResult;
