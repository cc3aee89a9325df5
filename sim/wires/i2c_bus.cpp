/*
 * Routes a master's START, bytes and STOP to the targets they concern and combines their
 * acknowledges. start() collects the targets that acknowledge in active_, write() and read() talk
 * only to that list, and stop() tells its members that the transaction is over and empties it. The
 * preview calls make the same choices through const queries, so asking them moves no target on;
 * previewWrite() and previewRead() rest on the active_ list the last start() left.
 */
#include "sim/wires/i2c_bus.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/regs/i2c.h"

namespace sim {

void I2cBus::connect(Net& scl, Net& sda) {
    scl_ = &scl;
    sda_ = &sda;
    sclWatch_ = scl.changed.subscribe([this](const Net::Change&) { clockChanged.emit(); });
}

void I2cBus::attach(std::uint8_t address, I2cTarget& target) {
    // Only the fixed addresses are compared. A responder may answer the same address, but start()
    // looks here first and then never asks it.
    if (at(address)) throw std::logic_error("two I2C targets at address " + std::to_string(address));
    targets_.push_back({address, &target});
}

void I2cBus::attach(I2cResponder& responder) {
    if (std::find(responders_.begin(), responders_.end(), &responder) == responders_.end())
        responders_.push_back(&responder);
}

void I2cBus::detach(I2cTarget& target) {
    // The target leaves all three lists, so no later byte reaches it; one detached in
    // mid-transaction gets no stopped() call.
    std::erase_if(targets_, [&](const Entry& e) { return e.target == &target; });
    std::erase_if(responders_, [&](const I2cResponder* r) { return r == &target; });
    std::erase(active_, &target);
}

I2cResponder* I2cBus::responderAt(std::uint8_t address) const {
    const auto found = std::find_if(responders_.begin(), responders_.end(),
                                    [&](const I2cResponder* r) { return r->answers(address); });
    return found == responders_.end() ? nullptr : *found;
}

I2cTarget* I2cBus::at(std::uint8_t address) const {
    const auto found =
        std::find_if(targets_.begin(), targets_.end(), [&](const Entry& e) { return e.address == address; });
    return found == targets_.end() ? nullptr : found->target;
}

void I2cBus::endExcept(const std::vector<I2cTarget*>& keep) {
    // Walks a copy, since a stopped() callback that detaches a target erases from active_ during
    // the loop.
    for (I2cTarget* t : std::vector<I2cTarget*>(active_))
        if (std::find(keep.begin(), keep.end(), t) == keep.end()) t->stopped();
}

bool I2cBus::start(std::uint8_t address, bool read) {
    // A repeated START ends the transaction of every target but the one it addresses again.
    I2cTarget* target = nullptr;
    I2cResponder* responder = nullptr;
    if (address != I2C_GENERAL_CALL) {
        target = at(address);
        // A non-null responder also selects the call made below: addressed() always refuses on a
        // responder, so it has to be asked with the address.
        if (!target) target = responder = responderAt(address);
    }
    // Must be worked out before active_ is cleared, as that list is the only record of who took
    // part so far.
    const bool again = target && std::find(active_.begin(), active_.end(), target) != active_.end();
    endExcept(again ? std::vector<I2cTarget*>{target} : std::vector<I2cTarget*>{});
    active_.clear();
    // The transaction counts as open even when nobody acknowledges, until stop().
    open_ = true;
    if (address == I2C_GENERAL_CALL) {
        // Address 0 with the read bit is the START byte, which no target acknowledges.
        if (!read)
            for (const Entry& e : targets_)
                if (e.target->generalCall()) active_.push_back(e.target);
    } else if (target && (responder ? responder->addressedAt(address, read) : target->addressed(read))) {
        active_.push_back(target);
    } else if (again) {
        // endExcept() spared this target because it was addressed again; having refused, it learns
        // here that its transaction ended.
        target->stopped();
    }
    return !active_.empty();
}

bool I2cBus::write(std::uint8_t byte) {
    bool acknowledged = false;
    // written() stands left of the ||, so each target gets the byte even after another has
    // acknowledged it.
    for (I2cTarget* t : std::vector<I2cTarget*>(active_)) acknowledged = t->written(byte) || acknowledged;
    return acknowledged;
}

std::uint8_t I2cBus::read(bool acknowledge) {
    // With no sender every bit reads as the line's present level: 0x00 while it is held low,
    // otherwise 0xFF.
    if (active_.empty()) return dataHeld() ? 0x00 : 0xFF;
    return active_.front()->read(acknowledge);
}

I2cAnswer I2cBus::previewStart(std::uint8_t address, bool read) const {
    I2cAnswer answer;
    if (address == I2C_GENERAL_CALL) {
        if (!read)
            for (const Entry& e : targets_)
                if (e.target->wouldTakeGeneralCall()) answer.senders.push_back(e.target);
    } else if (I2cTarget* target = at(address)) {
        if (target->wouldAcknowledgeAddress(read)) answer.senders.push_back(target);
    } else if (I2cResponder* responder = responderAt(address)) {
        if (responder->wouldAcknowledgeAddressAt(address, read)) answer.senders.push_back(responder);
    }
    answer.acknowledged = !answer.senders.empty();
    return answer;
}

I2cAnswer I2cBus::previewWrite(std::uint8_t byte) const {
    I2cAnswer answer;
    for (I2cTarget* t : active_)
        if (t->wouldAcknowledge(byte)) answer.senders.push_back(t);
    answer.acknowledged = !answer.senders.empty();
    return answer;
}

I2cAnswer I2cBus::previewRead() const {
    I2cAnswer answer;
    if (active_.empty()) {
        answer.byte = dataHeld() ? 0x00 : 0xFF;
    } else {
        answer.byte = active_.front()->nextByte();
        answer.senders.push_back(active_.front());
    }
    return answer;
}

void I2cBus::stop() {
    endExcept({});
    active_.clear();
    open_ = false;
}

}  // namespace sim
