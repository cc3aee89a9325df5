#pragma once
// What a logic analyser's I2C decoder reads off two nets: each START ("S") and repeated START
// ("Sr"), each byte as the data line stood at SCL's rising edges with its acknowledge ("66 A",
// "34 N"), each STOP ("P"); and when each of a byte's nine clock pulses rose.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/time/clock.h"
#include "sim/wires/net.h"

namespace sim::test {

class I2cLineDecoder {
public:
    I2cLineDecoder(Net& scl, Net& sda)
        : scl_(scl),
          sda_(sda),
          sclHigh_(scl.high()),
          sdaHigh_(sda.high()),
          sclWatch_(scl.changed.subscribe([this](const Net::Change& c) { clockChanged(c); })),
          sdaWatch_(sda.changed.subscribe([this](const Net::Change& c) { dataChanged(c); })) {}

    std::vector<std::string> events;
    std::vector<std::vector<Time>> byteRises;  // the rising edges of each byte's nine pulses

private:
    void clockChanged(const Net::Change& c) {
        const bool high = c.level == Level::High;
        if (high == sclHigh_) return;
        sclHigh_ = high;
        if (!high || !open_) return;
        if (bits_ == 0) byteRises.emplace_back();
        byteRises.back().push_back(c.at);
        if (bits_ < 8) {
            byte_ = static_cast<unsigned>(byte_ << 1 | (sdaHigh_ ? 1 : 0));
            ++bits_;
            return;
        }
        char text[8];
        std::snprintf(text, sizeof text, "%02X %c", byte_, sdaHigh_ ? 'N' : 'A');
        events.emplace_back(text);
        bits_ = 0;
        byte_ = 0;
    }
    void dataChanged(const Net::Change& c) {
        const bool high = c.level == Level::High;
        if (high == sdaHigh_) return;
        sdaHigh_ = high;
        if (!sclHigh_) return;
        // The pulse before a repeated START or a STOP belongs to no byte.
        if (!byteRises.empty() && byteRises.back().size() < 9) byteRises.pop_back();
        if (!high) {
            events.emplace_back(open_ ? "Sr" : "S");
            open_ = true;
        } else {
            events.emplace_back("P");
            open_ = false;
        }
        bits_ = 0;
        byte_ = 0;
    }

    Net& scl_;
    Net& sda_;
    bool sclHigh_, sdaHigh_;
    bool open_ = false;  // between a START and a STOP
    unsigned bits_ = 0, byte_ = 0;
    Subscription sclWatch_, sdaWatch_;
};

}  // namespace sim::test
