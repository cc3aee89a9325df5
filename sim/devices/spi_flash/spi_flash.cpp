/*
 * Turns SPI bus edges into flash transactions. Falling chip select resets the per-transaction
 * state, rising clock edges gather bits into bytes for received(), and falling clock edges put the
 * output byte on SO. Rising chip select releases SO and passes a transaction of whole bytes to
 * execute(). An attached file fills the array at once, or is created from it.
 */
#include "sim/devices/spi_flash/spi_flash.h"

#include <cstdio>
#include <utility>

namespace sim {

namespace {

std::string byteHex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

SpiFlash::SpiFlash(std::string name, Clock& clock, SpiBus& bus, Terminal& select, Terminal& out)
    : Device(std::move(name)), clock_(clock), bus_(bus), out_(out) {
    bus_.attach(*this, SpiEdge::Rising, &select.net());
}

SpiFlash::~SpiFlash() {
    bus_.detach(*this);
    // The scheduled callback holds this object's pointer, so it must not fire after destruction.
    if (operationEvent_) clock_.cancel(operationEvent_);
}

void SpiFlash::keepIn(const std::string& path) {
    StoreFile store(path, kFileKind, kBytes);
    if (auto kept = store.load())
        array_ = std::move(*kept);
    else
        store.save(array_);
    // Assigned last, so if loading or the first save throws, store_ stays as it was.
    store_ = std::move(store);
}

void SpiFlash::save() {
    if (store_) store_->save(array_);
}

void SpiFlash::selected() {
    phase_ = Phase::Command;
    bytes_ = bits_ = outputs_ = 0;
    address_ = addressBytes_ = dummyBytes_ = 0;
    sending_ = false;
}

void SpiFlash::deselected() {
    out_.drive(Drive::None);
    sending_ = false;
    // A write command runs only when CS# rises on a byte boundary.
    if (bits_ == 0 && phase_ != Phase::Ignored) execute();
    phase_ = Phase::Ignored;
}

void SpiFlash::sampled(bool bit) {
    // Bits arrive most significant first; eight shifts push out the previous byte, so shift_ needs
    // no reset.
    shift_ = static_cast<std::uint8_t>(shift_ << 1 | bit);
    if (++bits_ < kByteBits) return;
    bits_ = 0;
    ++bytes_;
    received(shift_);
}

void SpiFlash::shifted() {
    if (!sending_) return;
    if (outBits_ == kByteBits) {
        outByte_ = nextOutput();
        outBits_ = 0;
    }
    // With outBits_ at 0 this picks bit 7, so 0xEF goes out as 1, 1, 1, 0, 1, 1, 1, 1.
    out_.drive((outByte_ >> (kByteBits - 1 - outBits_)) & 1 ? Drive::High : Drive::Low);
    ++outBits_;
}

void SpiFlash::startOutput() {
    phase_ = Phase::Output;
    sending_ = true;
    outBits_ = kByteBits;  // the next falling edge takes the first byte
}

void SpiFlash::writeState(json::Object& state) const {
    json::Object flash;
    flash.add("status", byteHex(status_)).add("operation", operationName(operation_)).add("powered_down", poweredDown_);
    if (store_)
        flash.add("file", store_->path());
    else
        flash.null("file");
    state.raw("spi_flash", flash.str());
}

std::string SpiFlash::status(bool) const {
    // Only while a program or erase runs: the line stays free otherwise.
    return operation_ == Operation::None ? std::string{} : std::string("SPI flash ") + operationName(operation_);
}

}  // namespace sim
