#pragma once
// A board running one of the firmware images from FIRMWARE_DIR on the emulator core.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sim/board/board.h"
#include "sim/core/emulator.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/elf/elf_image.h"

namespace sim::test {

inline std::string imagePath(const std::string& name) { return std::string(FIRMWARE_DIR) + "/" + name + ".elf"; }

struct EmulatedBoard {
    explicit EmulatedBoard(const std::string& name, std::uint64_t seed = Emulator::kDefaultSramSeed)
        : board(std::make_unique<Board>()), emu(*board, ElfImage::load(imagePath(name)), seed) {}

    // Address of a symbol the image must have.
    std::uint32_t address(const std::string& symbol) const {
        const auto value = emu.image().symbol(symbol);
        if (!value) throw std::runtime_error("image has no symbol " + symbol);
        return *value;
    }
    std::uint32_t word(const std::string& symbol) const { return emu.readWord(address(symbol)); }
    float floatAt(const std::string& symbol) const { return std::bit_cast<float>(word(symbol)); }
    // The start of main, before any of its instructions ran.
    void runToMain() { ASSERT_TRUE(emu.runToAddress(address("main"), milliseconds(10))) << "main not reached"; }

    std::unique_ptr<Board> board;
    Emulator emu;
};

}  // namespace sim::test
