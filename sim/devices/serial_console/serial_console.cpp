/*
 * Models a terminal on a UART, with output and typed input as separate paths. While both sides'
 * settings agree, bytes pass whole at the end of their frame; otherwise the frame's waveform goes
 * through a LineReceiver on the receiving side, which yields what that side would decode. Typed
 * bytes wait in input_ and are sent one at a time by a chain of clock events, with scheduled_
 * marking that event_ is pending. Scenario steps type into the queue and search output_, with
 * expectedUpTo_ remembering how far earlier expectations have matched.
 */
#include "sim/devices/serial_console/serial_console.h"

#include <algorithm>
#include <cctype>

#include "board/regs/uart.h"
#include "sim/input/lower_case.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::string_view kTerminalWord = "uart";  // a terminal's name in steps: uart1
// A receiver takes a frame as sent when it agrees on the data bits and the parity; the number of
// stop bits does not matter to it.
bool receivable(const SerialFrame& sent, const SerialFrame& receiver) {
    return sent.dataBits == receiver.dataBits && sent.parity == receiver.parity;
}

// One bit at `baud`, in picoseconds: kTerminalBit / baud.
constexpr std::uint64_t kTerminalBit = kPicosecondsPerSecond;
using Wide = unsigned __int128;  // a bit's picoseconds times a baud rate
constexpr std::uint64_t kUartFractionSteps = Uart::kSixtyFourths;

}  // namespace

SerialConsole::SerialConsole(std::string name, Clock& clock, Uart& uart, Routed receiveRouted, Routed transmitRouted,
                             Role role)
    : Device(std::move(name)),
      role_(role),
      clock_(clock),
      uart_(uart),
      receiveRouted_(std::move(receiveRouted)),
      transmitRouted_(std::move(transmitRouted)),
      terminalReceiver_(
          clock,
          [this](Time at, const DecodedFrame& f) {
              // A frame counts as one error however many flags it carries, and the marker replaces
              // its data.
              const bool bad = f.framingError || f.parityError || f.breakError;
              if (bad) ++receiveErrors_;
              const char data = static_cast<char>(f.data);
              show(at, bad ? kErrorMarker : std::string_view(&data, 1));
          },
          line_.frame, kTerminalBit, line_.baud),
      // Set to the UART's own format before each frame it samples.
      uartReceiver_(
          clock, [this](Time, const DecodedFrame& f) { receiveDecoded(f); }, line_.frame, kTerminalBit, line_.baud) {
    frameStart_ = uart_.frameStarted.subscribe([this](Time, std::uint8_t byte) {
        // The path is chosen when the frame starts and queued until it ends, so a change of
        // settings midway cannot deliver it twice or drop it. While the decoder is still inside an
        // earlier frame, a matching frame goes through it too, as its edges belong to the same
        // waveform.
        const bool direct = uartMatchesLine() && !terminalReceiver_.receiving();
        direct_.push_back(direct);
        if (direct || (transmitRouted_ && !transmitRouted_())) return;
        terminalReceiver_.frame(frameLevels(byte, uart_.lineControl()), uartFrameLength());
    });
    transmit_ = uart_.transmitted.subscribe([this](Time at, std::uint8_t byte) {
        // An empty queue means the frame's start was not seen; such a byte counts as direct.
        const bool direct = direct_.empty() || direct_.front();
        if (!direct_.empty()) direct_.pop_front();
        // Decoded from the waveform instead, or the line never reaches the connector.
        if (!direct || (transmitRouted_ && !transmitRouted_())) return;
        show(at, std::string_view(reinterpret_cast<const char*>(&byte), 1));
    });
}

SerialConsole::~SerialConsole() {
    if (scheduled_) clock_.cancel(event_);
}

void SerialConsole::setLine(const LineSetting& line) {
    line_ = line;
    // Frames under way keep the path already queued in direct_.
    terminalReceiver_.setFormat(line.frame, kTerminalBit, line.baud);
}

Time SerialConsole::uartFrameLength() const {
    return uart_.baudClock().period() * uart_.frameSixtyFourths() / kUartFractionSteps;
}

bool SerialConsole::uartMatchesLine() const {
    const std::uint64_t frame = uart_.frameSixtyFourths();
    // A frame length of zero means no bit rate to compare, so nothing matches.
    if (frame == 0 || !receivable(serialFrame(uart_.lineControl()), line_.frame)) return false;
    // One bit of each, compared as bit rates: |uart - terminal| <= tolerance x terminal, with the
    // UART's bit frame x period / (64 x bits) picoseconds long.
    const Wide scaled = Wide{frame} * uart_.baudClock().period().picoseconds() * line_.baud;
    // Both sides are scaled up to avoid division. With a period of 62500 ps, a frame of 88960
    // sixty-fourths, ten bits and 115200 baud, scaled is 640,512,000,000,000 against
    // 640,000,000,000,000 here: 0.08 percent apart.
    const Wide terminal = Wide{kTerminalBit} * kUartFractionSteps * frameBits(uart_.lineControl());
    const Wide difference = scaled > terminal ? scaled - terminal : terminal - scaled;
    return difference * 100 <= terminal * kTolerancePercent;
}

void SerialConsole::show(Time at, std::string_view bytes) {
    for (const char c : bytes) {
        // Stored before it is announced, so a listener to received finds the character already in
        // output_.
        output_.push_back(c);
        received.emit(at, c);
    }
}

std::string SerialConsole::stepName() const { return isConsole() ? std::string(kConsoleName) : lowerCase(name()); }

void SerialConsole::writeState(json::Object& state) const {
    const std::string prefix = stepName() + "_";
    state.add(prefix + "bytes", std::uint64_t{output_.size()})
        .add(prefix + "errors", receiveErrors_)
        .add(prefix + "lost", lost_);
}

std::string SerialConsole::status(bool) const {
    if (!lost_) return "";
    return (isConsole() ? "" : name() + " ") + "LOST " + std::to_string(lost_) + " typed (receive FIFO full)";
}

// The console types with `type "TEXT"`; any other terminal with `type NAME "TEXT"`, NAME being
// uart1 to uart7.
std::optional<DeviceAction> SerialConsole::parseAction(std::string_view verb, StepWords& words) {
    if (verb != "type") return std::nullopt;
    const std::optional<std::string> next = words.peek();
    // The next word is peeked at, not taken, so a step meant for another terminal is declined with
    // its words untouched.
    const bool named = next && next->size() == kTerminalWord.size() + 1 && next->starts_with(kTerminalWord) &&
                       std::isdigit(static_cast<unsigned char>(next->back()));
    if (isConsole() ? named : next != stepName()) return std::nullopt;
    if (!isConsole()) words.word("the terminal");
    return DeviceAction{[this, text = words.quoted("the text to type")] { type(text); }};
}

std::optional<DeviceExpectation> SerialConsole::parseExpectation(std::string_view what, StepWords& words) {
    if (what != stepName()) return std::nullopt;
    const std::string shown = isConsole() ? std::string(kConsoleName) : name();
    const std::string label = "the " + shown + " text";
    const std::string text = words.quoted(label.c_str());
    // The search starts after the text earlier expectations used up. If a 3-character text is
    // found at 8, expectedUpTo_ becomes 11, and the same output cannot meet a second expectation.
    const auto match = [this, text] { return output_.find(text, std::min(expectedUpTo_, output_.size())); };
    return DeviceExpectation{
        shown + " text " + json::quote(text),
        [match] { return [match] { return match() != std::string::npos; }; },
        [this, shown] {
            // A failure message leaves out text already matched and goes back at most kShownOutput
            // characters.
            const std::size_t recent = output_.size() > kShownOutput ? output_.size() - kShownOutput : 0;
            const std::size_t start = std::max(expectedUpTo_, recent);
            return "; the " + shown + " showed " +
                   (start >= output_.size() ? std::string("nothing") : json::quote(output_.substr(start)));
        },
        {},
        [this, match, size = text.size()] { expectedUpTo_ = match() + size; },
    };
}

void SerialConsole::type(std::string_view bytes, Time gap) {
    for (const char byte : bytes) input_.push_back({byte, gap});
    // With an event pending, the new bytes just join the queue; a second chain would overwrite
    // event_ and send two bytes at once.
    if (!scheduled_) scheduleNext();
}

void SerialConsole::next() {
    const Time gap = input_.front().gap;
    input_.pop_front();
    if (gap == Time{}) return scheduleNext();
    // The gap follows its byte, and stays marked as scheduled so that typing during it does not
    // cut it short.
    scheduled_ = true;
    event_ = clock_.scheduleIn(gap, [this] {
        scheduled_ = false;
        scheduleNext();
    });
}

bool SerialConsole::receiverReady() const { return uart_.receiverEnabled() && (!receiveRouted_ || receiveRouted_()); }

void SerialConsole::scheduleNext() {
    if (input_.empty()) return;
    // Set once here, because each path below schedules exactly one event, whose action clears it.
    scheduled_ = true;
    if (!receiverReady()) {
        // The byte stays at the front of the queue and is tried again after kReceiverCheck, so
        // text typed before the program enables its receiver waits instead of being lost.
        event_ = clock_.scheduleIn(kReceiverCheck, [this] {
            scheduled_ = false;
            scheduleNext();
        });
        return;
    }
    if (!uartMatchesLine() || uartReceiver_.receiving()) return sendForDecoding(input_.front().byte);
    const Time frame = uart_.frameTime();
    frameStarted.emit(clock_.now(), input_.front().byte, serialFrame(uart_.lineControl()), frame);
    // The byte leaves the queue after the frame has ended, in next(), which deliver() calls.
    event_ = clock_.scheduleIn(frame, [this] { deliver(); });
}

void SerialConsole::deliver() {
    scheduled_ = false;
    // Readiness is checked again because the program may have turned the receiver off or rerouted
    // the pin during the frame. A refused byte is counted, not sent again.
    if (!receiverReady() || !uart_.receive(static_cast<std::uint8_t>(input_.front().byte))) ++lost_;
    next();
}

void SerialConsole::sendForDecoding(char byte) {
    // The terminal sends at its own rate here: ten bits at 115200 baud last 86,805,555 ps, rounded
    // down.
    const Time frame = picoseconds(line_.frame.bits() * kTerminalBit / line_.baud);
    frameStarted.emit(clock_.now(), byte, line_.frame, frame);
    if (const std::uint64_t uartFrame = uart_.frameSixtyFourths(); uartFrame != 0) {
        // The UART samples at its bit time: frame x period / (64 x bits) picoseconds.
        const SerialFrame uartFormat = serialFrame(uart_.lineControl());
        // Kept as a fraction so the bit time stays exact: 88960 x 62500 over 64 x 10 is 8,687,500
        // ps.
        const std::uint64_t bitNum = uartFrame * uart_.baudClock().period().picoseconds();
        const std::uint64_t bitDen = kUartFractionSteps * uartFormat.bits();
        if (!uartReceiver_.hasFormat(uartFormat, bitNum, bitDen)) uartReceiver_.setFormat(uartFormat, bitNum, bitDen);
        uartReceiver_.frame(frameLevels(static_cast<std::uint8_t>(byte), line_.frame), frame);
    } else {
        // The UART has no bit rate to sample with, so the byte is lost, but it still takes up its
        // time on the line.
        ++lost_;
    }
    // The queue moves on when the frame ends on the line, whatever the UART's decoder makes of it
    // and whenever that hands over its result.
    event_ = clock_.scheduleIn(frame, [this] {
        scheduled_ = false;
        next();
    });
}

void SerialConsole::receiveDecoded(const DecodedFrame& f) {
    std::uint32_t errors = 0;
    if (f.framingError) errors |= UARTDR_FE;
    if (f.parityError) errors |= UARTDR_PE;
    if (f.breakError) errors |= UARTDR_BE;
    // Losses here count decoded frames, which need not match the typed bytes one for one when the
    // rates differ.
    if (!receiverReady() || !uart_.receive(f.data, errors)) ++lost_;
}

}  // namespace sim
