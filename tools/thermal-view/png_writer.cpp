/*
 * Paints a frame into an 8-bit RGB buffer, each word filling a square of scale by scale pixels,
 * and hands the buffer to libpng's simplified API. The scale must be at least 1, or the picture
 * has no pixels.
 */
#include "tools/thermal-view/png_writer.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "tools/thermal-view/colour_map.h"
#include "tools/thermal-view/frame_stats.h"

namespace thermal_view {

void writePng(const std::string& path, const Frame& frame, unsigned scale) {
    const FrameStats s = statsOf(frame);
    const unsigned width = kColumns * scale, height = kRows * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // With scale 10, the pixel at x 25, y 13 shows column 2 of row 1, which is frame[34].
            const Rgb c = colourOf(frame[(y / scale) * kColumns + x / scale], s.min, s.max);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The zeros ask for no conversion to 8 bits and for rows packed without padding, as the loop
    // filled them.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

}  // namespace thermal_view
