#pragma once
// The µDMA's channel assignments: which channel, under which DMACHMAPn encoding, each of a
// block's requests reaches (a block's requests numbered as its model gives them: a UART's
// receive 0 and transmit 1, a timer's A 0 and B 1, an ADC's sequencers 0-3). Encoding 4 of every
// channel is software only. The chip connects every modelled block's requests from this table.
#include <span>

namespace sim {

struct DmaAssignment {
    const char* block;  // the chip table's row name
    unsigned request;
    unsigned channel;
    unsigned encoding;
};

std::span<const DmaAssignment> dmaAssignments();

}  // namespace sim
