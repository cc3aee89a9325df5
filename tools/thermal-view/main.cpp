// thermal-view: shows the frames that `thermal` prints on its console as heatmaps.
//
//   thermal-view [--png DIR] [--scale N] [SOURCE]
//
// SOURCE is a serial device (set to 115200 8N1), a pseudo-terminal, a FIFO, a file, or "-" (the
// default) for standard input, e.g. `boardsim build/fw/thermal.elf | thermal-view`.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/thermal-view/frame_parser.h"
#include "tools/thermal-view/heatmap.h"
#include "tools/thermal-view/png_writer.h"
#include "tools/thermal-view/source.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returned for bad arguments and also for any exception thrown while the stream is being read or
// written.
constexpr int kBadUsage = 2;
constexpr unsigned kDefaultScale = 10;
constexpr unsigned kLargestScale = 100;
// Lines of a frame follow each other within milliseconds; thermal pauses for about half a second
// between frames while it waits for the sensor.
constexpr std::chrono::milliseconds kPause{250};
// Eight arrivals span seven intervals, so the rate averages at most seven gaps.
constexpr std::size_t kRateFrames = 8;  // frames per second over the last few frames

constexpr const char* kUsage =
    "usage: thermal-view [--png DIR] [--scale N] [SOURCE]\n"
    "Shows the frames that thermal prints on its console (24 lines of 32 five-digit words) as\n"
    "heatmaps: in the terminal with a colour bar, the lowest, highest and mean word and the frame\n"
    "rate, or one summary line a frame when the output is not a terminal.\n"
    "  SOURCE      serial device (set to 115200 8N1), pseudo-terminal, FIFO, file, or - for\n"
    "              standard input (the default)\n"
    "  --png DIR   also write each frame to DIR/frame-000001.png, ...\n"
    "  --scale N   pixels of the PNG for each sensor pixel (default 10)\n"
    "Lines that are not frame rows are skipped and counted, and so are the rows of a frame that\n"
    "was cut short. Exit status: 0 at the end of the stream, 2 for bad usage or a file that\n"
    "cannot be read or written.\n";

struct Options {
    std::string source = "-";
    std::optional<std::filesystem::path> pngDir;
    unsigned scale = kDefaultScale;
};

// Throws std::invalid_argument for anything it cannot place. An option that needs a value but
// comes last fails its `i + 1 < argc` test and ends up in the final else, so a trailing --png is
// reported as unexpected.
Options parse(int argc, char** argv) {
    Options o;
    bool haveSource = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--png" && i + 1 < argc) {
            o.pngDir = argv[++i];
        } else if (a == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            // *end rejects trailing text such as "10x"; an empty value parses as 0 and is refused
            // too. strtoul accepts a minus sign, but -1 wraps to a huge number and fails the upper
            // limit.
            if (*end || n == 0 || n > kLargestScale) throw std::invalid_argument("--scale takes 1 to 100");
            o.scale = static_cast<unsigned>(n);
        } else if (!haveSource && (a == "-" || a.empty() || a[0] != '-')) {
            o.source = a;
            haveSource = true;
        } else {
            throw std::invalid_argument("unexpected argument '" + a + "'");
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace thermal_view;
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "thermal-view: " << e.what() << "\n" << kUsage;
        return kBadUsage;
    }
    try {
        if (options.pngDir) std::filesystem::create_directories(*options.pngDir);
        Source source(options.source);
        const bool terminal = isatty(STDOUT_FILENO);
        // Clears the screen once; after that each heatmap moves the cursor home and draws over the
        // last.
        if (terminal) std::cout << "\033[2J" << std::flush;

        std::deque<Clock::time_point> arrivals;
        // The callback refers to the parser it is being handed to, which works because it runs
        // only from feed(), after construction.
        FrameParser parser(source.live(), [&](const Frame& frame) {
            // The parser counts a frame before handing it on, so the first one is number 1.
            FrameInfo info{parser.frames(), 0, parser.skippedLines()};
            if (source.paced()) {
                arrivals.push_back(Clock::now());
                if (arrivals.size() > kRateFrames) arrivals.pop_front();
                const std::chrono::duration<double> span = arrivals.back() - arrivals.front();
                // A single arrival has no interval, so the rate stays 0, meaning unknown. Eight
                // arrivals spread over 3.5 s give 7 / 3.5 = 2 frames per second.
                if (arrivals.size() > 1 && span.count() > 0)
                    info.framesPerSecond = (arrivals.size() - 1) / span.count();
            }
            std::cout << (terminal ? heatmap(frame, info) : summary(frame, info)) << std::flush;
            if (options.pngDir) {
                // Room for "frame-", up to 20 digits, ".png" and the NUL: 31 bytes at most.
                char name[32];
                std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(info.number));
                writePng((*options.pngDir / name).string(), frame, options.scale);
            }
        });
        bool pausedAlready = true;
        // No value ends the loop; an empty string means nothing arrived for now.
        while (const std::optional<std::string> bytes = source.read(kPause)) {
            if (bytes->empty()) {
                // One silence is reported once, however many empty reads it lasts. For a source
                // that is not live a gap means nothing, so its partial frame is kept.
                if (source.live() && !pausedAlready) parser.pause();
                pausedAlready = true;
                continue;
            }
            pausedAlready = false;
            parser.feed(*bytes);
        }
        // The end of the stream acts as a pause, so a cut-off line and the rows of an unfinished
        // frame enter the totals below: ending after 10 rows of a frame adds 10 dropped rows.
        parser.pause();
        // On standard error, so that standard output carries only the frames.
        std::cerr << "thermal-view: " << parser.frames() << " frames, " << parser.skippedLines() << " lines skipped, "
                  << parser.droppedRows() << " rows of incomplete frames\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "thermal-view: " << e.what() << "\n";
        return kBadUsage;
    }
}
