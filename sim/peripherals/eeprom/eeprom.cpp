/*
 * Runs a non-volatile memory behind a register window, where hooks select a word, check the access
 * and change the contents. Start-up, word writes and the mass erase share one timed action, so at
 * most one is under way, and data accesses are refused while it is pending. Lock state is kept
 * apart from the contents: a reset drops the unlocks and any unfinished operation but leaves
 * words, protections and passwords alone.
 */
#include "sim/peripherals/eeprom/eeprom.h"

namespace sim {

namespace {

// Once a refusal sets one of these, it stays until a data write is admitted or the module is
// reset. WORKING is added on reads, not stored.
constexpr std::uint32_t kStatusBits = EEDONE_NOPERM | EEDONE_WRBUSY;
constexpr std::uint32_t kAllBlocks = 0xFFFFFFFF;

}  // namespace

Eeprom::Contents Eeprom::erased() {
    Contents c{};
    c.words.fill(EEPROM_ERASED);
    c.protection.fill(EEPROT_RW_LRO_URW);
    for (auto& password : c.passwords) password.fill(EEPROM_ERASED);
    return c;
}

Eeprom::Eeprom(Clock& clock, ChipStorage& storage) : storage_(storage), operation_(clock) {
    // The third hook of EERDWR and EERDWRINC returns the word without the access check or the
    // step. EEHIDE has no writable bits of its own: its hook ORs them in, so firmware can hide
    // more blocks but not show one again.
    std::vector<Register> rows{
        {"EESIZE", EESIZE, EESIZE_RESET, 0, Access::ReadOnly},
        {"EEBLOCK",
         EEBLOCK,
         0,
         EEBLOCK_BLOCK_MASK,
         Access::ReadWrite,
         16,
         0,
         {},
         [this](std::uint32_t, std::uint32_t before) { blockWritten(before); }},
        {"EEOFFSET", EEOFFSET, 0, EEOFFSET_OFFSET_MASK, Access::ReadWrite, 4},
        {"EERDWR", EERDWR, 0, 0, Access::ReadWrite, 32, 0, [this](std::uint32_t) { return readWord(false); },
         [this](std::uint32_t written, std::uint32_t) { writeWord(written, false); },
         [this](std::uint32_t) { return contents_.words[block() * EEPROM_BLOCK_WORDS + offset()]; }},
        {"EERDWRINC", EERDWRINC, 0, 0, Access::ReadWrite, 32, 0, [this](std::uint32_t) { return readWord(true); },
         [this](std::uint32_t written, std::uint32_t) { writeWord(written, true); },
         [this](std::uint32_t) { return contents_.words[block() * EEPROM_BLOCK_WORDS + offset()]; }},
        {"EEDONE", EEDONE, 0, 0, Access::ReadOnly, 32, 0,
         [this](std::uint32_t stored) { return stored | (working() ? EEDONE_WORKING : 0); }},
        {"EESUPP", EESUPP, 0, 0, Access::ReadOnly},
        {"EEUNLOCK", EEUNLOCK, 0, 0, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return locked(block()) ? 0 : EEUNLOCK_UNLOCKED; },
         [this](std::uint32_t written, std::uint32_t) { unlockWritten(written); }},
        {"EEPROT", EEPROT, EEPROT_RW_LRO_URW, 0, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return contents_.protection[block()]; },
         [this](std::uint32_t written, std::uint32_t) { protectionWritten(written); }},
        {"EEINT", EEINT, 0, EEINT_INT},
        {"EEHIDE",
         EEHIDE,
         0,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { registers().value(EEHIDE) |= written & EEHIDE_HN_MASK; }},
        {"EEDBGME",
         EEDBGME,
         0,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { massEraseWritten(written); }},
        {"EEPROMPP", EEPROMPP, EEPROMPP_2KB, 0, Access::ReadOnly},
    };
    const std::uint32_t passOffsets[kPasswordWords] = {EEPASS0, EEPASS1, EEPASS2};
    for (unsigned n = 0; n < kPasswordWords; ++n)
        rows.push_back({"EEPASS" + std::to_string(n), passOffsets[n], 0, 0, Access::ReadWrite, 32, 0,
                        // Reads tell whether the word is set, never the password.
                        [this, n](std::uint32_t) { return contents_.passwords[block()][n] != EEPROM_ERASED ? 1u : 0u; },
                        [this, n](std::uint32_t written, std::uint32_t) { passwordWritten(n, written); }});
    define(std::move(rows));
    reset();
}

std::unique_ptr<Block> Eeprom::build(const BlockSite& site) {
    return std::make_unique<Eeprom>(site.clock, site.storage);
}

void Eeprom::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"starting up", starting_},
                               {"write pending", writePending_},
                               {"pending word", pendingIndex_},
                               {"pending value", pendingValue_},
                               {"unlocked blocks", unlocked_},
                               {"unlock progress", unlockProgress_}});
}

void Eeprom::reset() {
    // A write cut short by the reset is lost: the word keeps its old value.
    operation_.cancel();
    writePending_ = false;
    pendingIndex_ = pendingValue_ = 0;
    RegisterBlock::reset();
    unlocked_ = 0;
    unlockProgress_ = 0;
    starting_ = true;
    operation_.start(kStartupTime, [this] { starting_ = false; });
}

bool Eeprom::readIsSteady(std::uint32_t offset) {
    if (offset == EERDWR || offset == EERDWRINC) return false;  // a read may be refused or step
    return RegisterBlock::readIsSteady(offset);
}

// Unlocks and a half-given password belong to the old passwords, so they are dropped.
// contentsChanged is not emitted here.
void Eeprom::restore(const Contents& contents) {
    contents_ = contents;
    unlocked_ = 0;
    unlockProgress_ = 0;
}

bool Eeprom::hasPassword(std::uint32_t block) const {
    for (const std::uint32_t word : contents_.passwords[block])
        if (word != EEPROM_ERASED) return true;
    return false;
}

bool Eeprom::locked(std::uint32_t block) const {
    const bool own = hasPassword(block) && !((unlocked_ >> block) & 1u);
    // Block 0's password also locks blocks that have none of their own. With passwords on blocks 0
    // and 5, an unlocked_ of 0x20 still leaves block 5 locked by this test; 0x21 opens it.
    const bool master = block != 0 && hasPassword(0) && !(unlocked_ & 1u);
    return own || master;
}

bool Eeprom::allows(std::uint32_t block, Direction direction) const {
    if ((registers().value(EEHIDE) >> block) & 1u) return false;
    const std::uint32_t prot = contents_.protection[block] & EEPROT_PROT_MASK;
    const bool password = hasPassword(block) || hasPassword(0);
    const bool isLocked = locked(block);
    if (direction == Direction::Read) return !(isLocked && prot != EEPROT_RW_LRO_URW);
    if (prot == EEPROT_RO_LNA_URO || prot > EEPROT_RO_LNA_URO) return false;
    return !(password && isLocked);
}

bool Eeprom::admit(Direction direction) {
    if (working()) {
        setStatus(EEDONE_WRBUSY);
        return false;
    }
    if (!allows(block(), direction)) {
        setStatus(EEDONE_NOPERM);
        return false;
    }
    return true;
}

void Eeprom::step() { registers().value(EEOFFSET) = (offset() + 1) & EEOFFSET_OFFSET_MASK; }

std::uint32_t Eeprom::readWord(bool increment) {
    const bool admitted = admit(Direction::Read);
    const std::uint32_t value = admitted ? contents_.words[block() * EEPROM_BLOCK_WORDS + offset()] : 0;
    // A refused read leaves EEOFFSET where it was, so firmware can retry the same word.
    if (admitted && increment) step();
    return value;
}

void Eeprom::writeWord(std::uint32_t value, bool increment) {
    if (!admit(Direction::Write)) return;
    registers().value(EEDONE) &= ~kStatusBits;
    writePending_ = true;
    // Index and value are latched because EEBLOCK and EEOFFSET can change before the write ends,
    // through firmware or the step below. Block 2, offset 3 gives word 35.
    pendingIndex_ = block() * EEPROM_BLOCK_WORDS + offset();
    pendingValue_ = value;
    if (increment) step();
    operation_.start(kWriteTime, [this] { finishWrite(); });
}

void Eeprom::finishWrite() {
    writePending_ = false;
    contents_.words[pendingIndex_] = pendingValue_;
    contentsChanged.emit();
    // EEINT is looked at when the write ends, so setting it during the write still counts.
    // Listeners find the new word already in place.
    if (registers().value(EEINT) & EEINT_INT) storage_.eepromDone.emit();
}

// One progress counter serves all blocks, so each write to EEBLOCK restarts it; otherwise a word
// given for one block would count toward another's password. The register already holds the new
// value here, and putting `before` back keeps block() within the contents' arrays.
void Eeprom::blockWritten(std::uint32_t before) {
    // A block the module does not have is not selected.
    if (block() >= EEPROM_BLOCKS) registers().value(EEBLOCK) = before;
    unlockProgress_ = 0;
}

// With password words 0x11, 0x22 and an erased third, 0x11 moves the progress to 1 and 0x22 to 2,
// where the erased word ends the password and the block unlocks. Writing 0x11 and then 0x33
// reaches the last two lines, and entry starts over from the first word.
void Eeprom::unlockWritten(std::uint32_t value) {
    const std::uint32_t b = block();
    const auto& password = contents_.passwords[b];
    if (unlockProgress_ < kPasswordWords && password[unlockProgress_] != EEPROM_ERASED &&
        password[unlockProgress_] == value) {
        ++unlockProgress_;
        // Every set word given: the block (block 0: the module) is unlocked.
        if (unlockProgress_ == kPasswordWords || password[unlockProgress_] == EEPROM_ERASED) {
            unlocked_ |= 1u << b;
            unlockProgress_ = 0;
        }
        return;
    }
    unlocked_ &= ~(1u << b);
    unlockProgress_ = 0;
}

void Eeprom::protectionWritten(std::uint32_t value) {
    if (working() || locked(block())) {
        setStatus(working() ? EEDONE_WRBUSY : EEDONE_NOPERM);
        return;
    }
    contents_.protection[block()] = value & EEPROT_WRITABLE;
    contentsChanged.emit();
}

// Words arrive one write at a time. Once EEPASS0 is stored the block has a password, and without
// the unlock bit set below, locked() would refuse EEPASS1 and EEPASS2.
void Eeprom::passwordWritten(unsigned word, std::uint32_t value) {
    // A password word is set once, on an unlocked block, and stays until a mass erase.
    std::uint32_t& stored = contents_.passwords[block()][word];
    if (working() || locked(block()) || stored != EEPROM_ERASED) {
        setStatus(working() ? EEDONE_WRBUSY : EEDONE_NOPERM);
        return;
    }
    stored = value;
    // Whoever sets it knows it: the block stays unlocked until the next reset.
    unlocked_ |= 1u << block();
    contentsChanged.emit();
}

// A write with a wrong key, without ME or during another operation is ignored and sets no status
// bit. Locks and protections are not consulted.
void Eeprom::massEraseWritten(std::uint32_t value) {
    if (value >> EEDBGME_KEY_SHIFT != EEDBGME_KEY || !(value & EEDBGME_ME) || working()) return;
    writePending_ = false;
    // The old contents remain until the time is up, so a reset before then leaves them whole. The
    // end is told by contentsChanged, not by eepromDone.
    operation_.start(kMassEraseTime, [this] {
        contents_ = erased();
        unlocked_ = kAllBlocks;
        contentsChanged.emit();
    });
}

}  // namespace sim
