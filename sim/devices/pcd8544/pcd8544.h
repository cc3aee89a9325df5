#pragma once
// An 84 x 48 monochrome graphic LCD on a PCD8544 controller, as on the Nokia 5110 modules sold
// for this board. Its serial interface is a target on the SPI bus of its SCLK and SDIN nets
// behind SCE (active low), sampling on rising edges, most significant bit first; D/C, read with
// each byte's last bit, makes the byte a command (low) or display data (high). A byte cut off by
// SCE is dropped. RES low resets the controller: power-down, horizontal addressing, the basic
// instruction set, a blank display, address 0,0 and the extended settings 0; the display memory
// keeps what it holds (all dark at power-on). Until RES has been low once the controller's state
// is undefined, and the model takes no byte.
//
// Commands: function set (PD power-down, V vertical addressing, H extended instructions); with
// H = 0 display control (D, E: blank, normal, all segments on, inverse), set Y (bank 0-5) and set
// X (column 0-83); with H = 1 temperature coefficient, bias system and Vop (the contrast). Each
// data byte is eight pixels of one column, bit 0 at the top of its bank, and the address moves on
// to the next column (to the next bank with V), wrapping at the end of the memory.
//
// Scenario steps `expect lcd line N "TEXT"`, the bank's text read in the kit's 5x7 font
// (inc/font5x7.h), and `expect lcd lit|dark X0,Y0 X1,Y1`, every pixel of the rectangle lit or
// dark; "lcd" in the state. The terminal draws it with block characters, four pixels to a
// character, above the status line once the controller has been powered up (Ctrl-A l hides and
// shows it). Not modelled: the contrast's effect on what shows (the image shows whatever Vop
// is), the clock's 4 MHz limit.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/wires/spi_bus.h"

namespace sim {

class Pcd8544 : public Device, private SpiTarget {
public:
    static constexpr unsigned kColumns = 84;
    static constexpr unsigned kBanks = 6;  // rows of eight pixels
    static constexpr unsigned kRows = kBanks * 8;
    static constexpr unsigned kTextColumns = 14;  // six-pixel character cells on a bank
    static constexpr unsigned kByteBits = 8;      // a byte on the serial interface

    enum class Mode { Blank, Normal, AllOn, Inverse };

    // `bus`: the SPI bus on the SCLK and SDIN nets; `select`: SCE; `dc`: D/C; `reset`: RES.
    Pcd8544(std::string name, SpiBus& bus, Terminal& select, Terminal& dc, Terminal& reset);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);
    ~Pcd8544() override;

    // What the glass shows: the memory through the display mode, dark in power-down.
    bool pixel(unsigned x, unsigned y) const;
    // The eight pixels of bank `bank` at column `x` as shown, bit 0 the top one.
    std::uint8_t shownColumn(unsigned x, unsigned bank) const;
    // Bank `line` read as text in the kit's font, fourteen cells from the left edge: a dark cell
    // is a space, a cell that is no glyph '?'; trailing spaces dropped.
    std::string text(unsigned line) const;
    std::uint8_t memory(unsigned x, unsigned bank) const { return memory_[bank][x]; }
    Mode mode() const { return mode_; }
    bool poweredDown() const { return powerDown_; }
    unsigned x() const { return x_; }
    unsigned y() const { return y_; }
    unsigned contrast() const { return vop_; }
    // Counts every change of what shows, for those who cache a reading of it.
    std::uint64_t version() const { return version_; }

    void writeState(json::Object& state) const override;
    std::vector<std::string> picture() const override;
    // Ctrl-A l hides the picture in the terminal, and shows it again.
    std::vector<DeviceKey> keys() override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {"lcd"}; }

private:
    void selected() override;
    void sampled(bool bit) override;
    void resetChanged(Level level);
    void command(std::uint8_t byte);
    void data(std::uint8_t byte);
    // What shows may change while no core-waking event runs (the bus clocks its bits in quiet
    // events): a wait looks again at once.
    void changed() {
        ++version_;
        shownChanged.emit();
    }

    SpiBus& bus_;
    Terminal& dc_;
    std::array<std::array<std::uint8_t, kColumns>, kBanks> memory_{};
    bool everReset_ = false;
    bool everOn_ = false;  // powered up (PD cleared) since power-on
    bool inReset_ = false;
    std::uint8_t shift_ = 0;
    unsigned bits_ = 0;

    bool powerDown_ = true;
    bool vertical_ = false;
    bool extended_ = false;
    Mode mode_ = Mode::Blank;
    unsigned x_ = 0;
    unsigned y_ = 0;
    unsigned vop_ = 0;
    unsigned bias_ = 0;
    unsigned temperature_ = 0;
    std::uint64_t version_ = 0;
    bool pictureHidden_ = false;
    Subscription resetWatch_;
};

}  // namespace sim
