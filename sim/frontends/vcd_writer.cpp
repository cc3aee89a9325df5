/*
 * Streams pin levels as a value change dump. The constructor writes the declarations and the
 * starting levels. change() then adds a line only when a pin's level differs from the copy kept in
 * ports_, and finish() ends the time axis. Both go through lastTime_, so several changes at one
 * instant share a timestamp; nothing is sorted, so calls have to come in order of time.
 */
#include "sim/frontends/vcd_writer.h"

namespace sim::front {

namespace {

constexpr unsigned kPins = 8;
constexpr char kFirstId = '!';  // VCD identifiers are printable characters from '!'

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, const std::vector<Port>& ports, const std::vector<std::string>& notes)
    : out_(out), ports_(ports) {
    out_ << "$version boardsim $end\n$timescale 1 ns $end\n";
    for (const std::string& note : notes) out_ << "$comment " << note << " $end\n";
    out_ << "$scope module board $end\n";
    for (std::size_t p = 0; p < ports_.size(); ++p) {
        out_ << "$scope module port" << ports_[p].letter << " $end\n";
        for (unsigned pin = 0; pin < kPins; ++pin)
            out_ << "$var wire 1 " << id(p, pin) << " P" << ports_[p].letter << pin << " $end\n";
        out_ << "$upscope $end\n";
    }
    out_ << "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (std::size_t p = 0; p < ports_.size(); ++p)
        for (unsigned pin = 0; pin < kPins; ++pin) out_ << ports_[p].levels.at(pin) << id(p, pin) << "\n";
    out_ << "$end\n";
}

std::string VcdWriter::id(std::size_t port, unsigned pin) const {
    // Eight codes a port: port index 1, pin 2 gives '!' + 10, which is '+'. One character stays
    // printable for up to eleven ports.
    return std::string(1, static_cast<char>(kFirstId + port * kPins + pin));
}

void VcdWriter::finish(Time at) {
    const std::uint64_t time = toNanoseconds(at);
    if (time != lastTime_) out_ << "#" << time << "\n";
    lastTime_ = time;
}

void VcdWriter::change(Time at, char letter, unsigned pin, char level) {
    for (std::size_t p = 0; p < ports_.size(); ++p) {
        if (ports_[p].letter != letter) continue;
        // Also range-checks the pin: at() throws std::out_of_range for one beyond the level
        // string.
        if (ports_[p].levels.at(pin) == level) return;
        const std::uint64_t time = toNanoseconds(at);
        if (time != lastTime_) {
            out_ << "#" << time << "\n";
            lastTime_ = time;
        }
        out_ << level << id(p, pin) << "\n";
        ports_[p].levels[pin] = level;
        return;
    }
}

}  // namespace sim::front
