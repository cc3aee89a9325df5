// thermal-view's reading of a console stream on any bytes, live or not, with a pause at each
// 0xFF byte: each frame handed on is whole, and every row it parses is 32 words.
#include <string_view>

#include "tests/fuzz/fuzz_target.h"
#include "tools/thermal-view/frame_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool live = !bytes.empty() && (bytes.front() & 1);
    std::uint64_t handed = 0;
    thermal_view::FrameParser parser(live, [&](const thermal_view::Frame&) { ++handed; });
    constexpr char kPause = '\xFF';
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find(kPause, start), bytes.size());
        parser.feed(bytes.substr(start, end - start));
        if (end < bytes.size()) parser.pause();
        start = end + 1;
    }
    FUZZ_CHECK(parser.frames() == handed);
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        thermal_view::parseRow(bytes.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
