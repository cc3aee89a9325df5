// thermal-view's pictures of a frame: the terminal heatmap with its colour bar and figures, and
// the PNG file read back with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/thermal-view/colour_map.h"
#include "tools/thermal-view/frame_stats.h"
#include "tools/thermal-view/heatmap.h"
#include "tools/thermal-view/png_writer.h"

namespace thermal_view {
namespace {

// 600 everywhere but one hot pixel at (12, 16) and one cold one at (0, 0).
Frame sceneFrame() {
    Frame f;
    f.fill(600);
    f[12 * kColumns + 16] = 900;
    f[0] = 500;
    return f;
}

TEST(FrameOutputTest, StatsOfAFrame) {
    const FrameStats s = statsOf(sceneFrame());
    EXPECT_EQ(s.min, 500);
    EXPECT_EQ(s.max, 900);
    // Two pixels differ, so 766 keep 600: (459600 + 1400) / 768 is about 600.26, which the figures
    // print as 600.3.
    EXPECT_DOUBLE_EQ(s.mean, (600.0 * 766 + 900 + 500) / 768);
}

TEST(FrameOutputTest, ColoursRunFromDarkToBright) {
    EXPECT_EQ(colourOf(0, 0, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(colourOf(10, 0, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(colourOf(-5, 0, 10), colourOf(0, 0, 10)) << "clamped";
    // With min equal to max there is no range to place a value in, so the midpoint colour is
    // expected, as for 5 in 0 to 10.
    EXPECT_EQ(colourOf(7, 7, 7), colourOf(5, 0, 10)) << "a flat frame in the middle";
    // Brightness to the eye (luma) grows with the value.
    double previous = -1;
    // Starting from -1 lets black, with luma 0, pass the strict comparison at v = 0.
    for (int v = 0; v <= 100; ++v) {
        const Rgb c = colourOf(v, 0, 100);
        const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        EXPECT_GT(luma, previous) << v;
        previous = luma;
    }
}

TEST(FrameOutputTest, HeatmapHasTheRowsTheBarAndTheFigures) {
    const std::string out = heatmap(sceneFrame(), {3, 1.25, 2});
    EXPECT_EQ(out.rfind("\033[H", 0), 0u) << "drawn over the last frame";
    std::vector<std::string> lines;
    // Only text ended by a line feed counts as a line: the pixel rows, then the bar, its labels
    // and the figures at 24, 25 and 26.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    ASSERT_EQ(lines.size(), kRows + 3);
    const std::string hot = "\033[48;2;255;255;255m  ", cold = "\033[48;2;0;0;0m  ";
    EXPECT_NE(lines[12].find(hot), std::string::npos) << "the hot pixel white";
    // The first background escape in the row must be the black one, which puts the cold pixel in
    // column 0.
    EXPECT_EQ(lines[0].find(cold), lines[0].find("\033[48;2;")) << "the cold pixel black, first in row 0";
    EXPECT_EQ(lines[5].find(hot), std::string::npos);
    EXPECT_NE(lines[24].find("\033[48;2;0;0;0m "), std::string::npos) << "the bar from the coldest";
    EXPECT_EQ(lines[25].substr(0, 3), "500");
    EXPECT_NE(lines[25].find("900"), std::string::npos);
    EXPECT_NE(lines[26].find("frame 3: min 500 max 900 mean 600.3, 1.25 frames/s, 2 lines skipped"), std::string::npos);
    // With rate and skipped count both 0, the summary leaves those two parts out.
    EXPECT_EQ(summary(sceneFrame(), {1, 0, 0}), "frame 1: min 500 max 900 mean 600.3\n");
}

TEST(FrameOutputTest, PngReadsBackAsTheHeatmapColoursIt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("thermal-view-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    const Frame frame = sceneFrame();
    writePng(path, frame, 4);

    png_image image;
    // libpng's simplified reader wants the struct zeroed and its version set before the read
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, kColumns * 4);
    EXPECT_EQ(image.height, kRows * 4);
    // The format is set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a
    // pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    const auto at = [&](unsigned x, unsigned y) {
        const std::uint8_t* p = &pixels[(y * image.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    const FrameStats s = statsOf(frame);
    // Steps of 3 and 5 share no factor with the scale of 4, so the samples reach all offsets
    // within the 4 by 4 blocks; x = 5, y = 3 belongs to column 1, row 0.
    for (unsigned y = 0; y < image.height; y += 3)
        for (unsigned x = 0; x < image.width; x += 5)
            ASSERT_EQ(at(x, y), colourOf(frame[(y / 4) * kColumns + x / 4], s.min, s.max)) << x << "," << y;
    EXPECT_EQ(at(16 * 4 + 3, 12 * 4 + 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(0, 0), (Rgb{0, 0, 0}));
    std::filesystem::remove_all(dir);

    // The folder is gone by now, so the file cannot be created and the failure must come out as an
    // exception.
    EXPECT_THROW(writePng((dir / "no" / "such" / "dir.png").string(), frame, 1), std::runtime_error);
}

}  // namespace
}  // namespace thermal_view
