/*
 * Keeps the flash array with its protection registers, and the EEPROM, in step with one file each.
 * A constructor loads the file, puts its contents into the models and then subscribes to their
 * change signals, each of which saves the whole payload again. Payloads are little-endian words
 * without tags, so the order of the loops in a constructor and in its save is the file format:
 * change one and the other must follow.
 */
#include "sim/api/memory_files.h"

#include <algorithm>

#include "board/regs/flash.h"

namespace sim {

namespace {

constexpr std::size_t kFileWordBytes = 4;

// Little-endian words one after the other.
class Words {
public:
    // Works on the caller's vector, which must outlive it. put appends at the end while get reads
    // from a position of its own, so a fresh object always reads from the first byte.
    explicit Words(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // The lowest byte goes first: 0x12345678 is appended as 78 56 34 12.
    void put(std::uint32_t value) {
        for (std::size_t i = 0; i < kFileWordBytes; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // Does not check for the end: the vector must still hold four bytes from the current position.
    std::uint32_t get() {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < kFileWordBytes; ++i) value |= std::uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += kFileWordBytes;
        return value;
    }
    void skip(std::size_t bytes) { at_ += bytes; }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// The pages of flash that the image occupies.
std::vector<bool> imagePages(const ElfImage& image) {
    std::vector<bool> pages(Emulator::kFlashSize / FLASH_PAGE_BYTES, false);
    for (const ElfImage::Segment& s : image.segments()) {
        // A segment that starts outside flash, such as one in SRAM, occupies no page; an address
        // below the base wraps to a large offset and is skipped too.
        if (s.bytes.empty() || s.address - Emulator::kFlashBase >= Emulator::kFlashSize) continue;
        const std::uint32_t first = (s.address - Emulator::kFlashBase) / FLASH_PAGE_BYTES;
        // The page of the last byte, not of the one after it: 1,024 bytes at offset 0 end in page
        // 0, 1,025 bytes in page 1.
        const std::uint32_t last = (s.address - Emulator::kFlashBase + s.bytes.size() - 1) / FLASH_PAGE_BYTES;
        for (std::uint32_t p = first; p <= last && p < pages.size(); ++p) pages[p] = true;
    }
    return pages;
}

}  // namespace

FlashFile::FlashFile(std::string path, Emulator& core, FlashController& controller, FlashProtection& protection)
    : file_(std::move(path), "flash", kPayloadBytes), core_(core), protection_(protection) {
    if (const std::optional<std::vector<std::uint8_t>> kept = file_.load()) {
        const std::vector<bool> image = imagePages(core.image());
        // The core already holds the image, so only the pages the image leaves free are filled
        // from the file.
        for (std::size_t page = 0; page < image.size(); ++page)
            if (!image[page])
                core.debugWrite(Emulator::kFlashBase + page * FLASH_PAGE_BYTES,
                                std::span(*kept).subspan(page * FLASH_PAGE_BYTES, FLASH_PAGE_BYTES));
        // Words takes a vector it may append to, and kept is const, hence the copy.
        std::vector<std::uint8_t> bytes = *kept;
        Words words(bytes);
        words.skip(Emulator::kFlashSize);
        FlashProtection::Committed committed{};
        for (auto& w : committed.fmpre) w = words.get();
        for (auto& w : committed.fmppe) w = words.get();
        committed.bootcfg = words.get();
        for (auto& w : committed.user) w = words.get();
        protection.restore(committed);
    }
    // Runs with or without an earlier file: it writes the merged array back, or creates the file.
    save();
    // Subscribed only after the restore, so no signal can save a half-restored state. The
    // listeners hold this object's address, so it must stay where it is.
    subscriptions_.push_back(controller.arrayChanged.subscribe([this](std::uint32_t, std::uint32_t) { save(); }));
    subscriptions_.push_back(protection.committedChanged.subscribe([this] { save(); }));
}

void FlashFile::save() const {
    // Sized to the array alone: debugRead fills that part and the register words are appended
    // behind it.
    std::vector<std::uint8_t> bytes(Emulator::kFlashSize);
    core_.debugRead(Emulator::kFlashBase, bytes);
    Words words(bytes);
    const FlashProtection::Committed& c = protection_.committed();
    for (const std::uint32_t w : c.fmpre) words.put(w);
    for (const std::uint32_t w : c.fmppe) words.put(w);
    words.put(c.bootcfg);
    for (const std::uint32_t w : c.user) words.put(w);
    file_.save(bytes);
}

EepromFile::EepromFile(std::string path, Eeprom& eeprom)
    : file_(std::move(path), "EEPROM", kPayloadBytes), eeprom_(eeprom) {
    if (std::optional<std::vector<std::uint8_t>> kept = file_.load()) {
        Words words(*kept);
        Eeprom::Contents contents{};
        // The contents are gathered in full before restore hands them to the model in one step.
        for (auto& w : contents.words) w = words.get();
        for (auto& w : contents.protection) w = words.get();
        for (auto& password : contents.passwords)
            for (auto& w : password) w = words.get();
        eeprom.restore(contents);
    } else {
        save();
    }
    subscription_ = eeprom.contentsChanged.subscribe([this] { save(); });
}

void EepromFile::save() const {
    std::vector<std::uint8_t> bytes;
    // Reserved, not resized, because put appends: a resized vector would start with a payload of
    // zeros.
    bytes.reserve(kPayloadBytes);
    Words words(bytes);
    const Eeprom::Contents& c = eeprom_.contents();
    for (const std::uint32_t w : c.words) words.put(w);
    for (const std::uint32_t w : c.protection) words.put(w);
    for (const auto& password : c.passwords)
        for (const std::uint32_t w : password) words.put(w);
    file_.save(bytes);
}

}  // namespace sim
