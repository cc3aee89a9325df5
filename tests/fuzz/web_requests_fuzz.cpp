// The web server's decisions on what a page sends, one per line of the input: the request's
// target (which file it names), its Origin and Host (whether its WebSocket may open), and a
// WebSocket message (which command it is). A file served must lie inside the asset folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "sim/web/asset_path.h"
#include "sim/web/client_command.h"
#include "sim/web/origin.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// An asset folder with a page, a file in a subfolder and a link to a secret beside the folder.
const fs::path& assets() {
    static const fs::path root = [] {
        const fs::path base = fs::temp_directory_path() / ("web-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "root" / "vendor");
        std::ofstream(base / "root" / "index.html") << "<!doctype html>";
        std::ofstream(base / "root" / "vendor" / "xterm.css") << "";
        std::ofstream(base / "secret.txt") << "secret";
        fs::create_symlink(base / "secret.txt", base / "root" / "linked.txt");
        return fs::canonical(base / "root");
    }();
    return root;
}

std::string_view nextLine(std::string_view& text) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view target = nextLine(text);
    const std::string_view origin = nextLine(text);
    const std::string_view host = nextLine(text);
    if (const auto file = sim::web::resolveAsset(assets(), target)) {
        const std::string served = fs::canonical(*file).string();
        FUZZ_CHECK(served.starts_with(assets().string() + "/"));
        sim::web::contentType(*file);
    }
    for (const char* address : {"127.0.0.1", "0.0.0.0", "::1"})
        sim::web::OriginPolicy(address, 8080).allows(origin, host);
    sim::web::parseClientCommand(text);
    return 0;
}
