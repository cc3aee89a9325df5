#pragma once
// A peripheral model whose registers are rows of a RegisterTable. Reads, writes and narrow stores
// at the table's offsets are served by the table; an access to any other offset is reported. The
// chip forwards each report to the bus, which treats it like an access to an address that no
// model serves: recorded, told to the fault listeners and, in strict mode, thrown.
#include <cstdint>
#include <vector>

#include "sim/peripherals/block.h"
#include "sim/peripherals/register_table.h"

namespace sim {

class RegisterBlock : public Block {
public:
    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;
    void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) override;
    std::optional<std::uint32_t> peek(std::uint32_t offset) override { return table_.peek(offset); }
    // A row's value changes only through accesses and the model's clock events, unless the model
    // says otherwise by overriding this.
    bool readIsSteady(std::uint32_t offset) override { return table_.readChangesNothing(offset); }
    // Registers back to their reset values; a model with state beyond its registers extends it.
    void reset() override { table_.reset(); }
    // Each register's stored value by its name.
    void addState(BlockState& state) const override;

    const RegisterTable& registerTable() const { return table_; }

protected:
    // Called once by the model's constructor; the rows' callbacks may capture the model.
    void define(std::vector<Register> registers) { table_ = RegisterTable(std::move(registers)); }
    RegisterTable& registers() { return table_; }
    const RegisterTable& registers() const { return table_; }

    void reportUnknown(bool write, std::uint32_t offset, std::uint32_t value) const {
        unknownAccess.emit({write, offset, value});
    }

private:
    RegisterTable table_;
};

}  // namespace sim
