/*
 * Maps the target of a web request to a regular file below a root folder, and names the content
 * type for a file. resolveAsset decodes the target first and then checks and appends one name at a
 * time, so its checks see the decoded text. Every refusal, whether for a malformed target or an
 * absent file, is the same nullopt.
 */
#include "sim/web/asset_path.h"

#include <array>
#include <system_error>
#include <utility>

namespace sim::web {

namespace {

constexpr std::string_view kIndex = "index.html";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path part of the target with its percent escapes resolved; nullopt for a bad escape.
std::optional<std::string> decodedPath(std::string_view target) {
    // The query and fragment are cut off before decoding, so an escaped %3F stays in the path as a
    // question mark.
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            path.push_back(target[i]);
            continue;
        }
        // Both digits must be present: a target ending in %4 is refused, while %41 becomes A.
        if (i + 2 >= target.size()) return std::nullopt;
        const int high = hexDigit(target[i + 1]);
        const int low = hexDigit(target[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return path;
}

}  // namespace

std::optional<std::filesystem::path> resolveAsset(const std::filesystem::path& root, std::string_view target) {
    const std::optional<std::string> path = decodedPath(target);
    // The length 2 is given explicitly because the string starts with a NUL, which would otherwise
    // end it at once.
    if (!path || !path->starts_with('/') || path->find_first_of(std::string_view("\0\\", 2)) != std::string::npos)
        return std::nullopt;
    std::filesystem::path file = root;
    std::error_code error;
    std::size_t start = 1;
    // The bound includes the size so that a trailing slash yields one last empty name. For /css/,
    // start goes from 1 to 5, the name is empty at the end and the loop breaks; for //a the empty
    // name comes earlier and is refused.
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find('/', start), path->size());
        const std::string_view name = std::string_view(*path).substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            if (end == path->size()) break;  // a trailing slash names the folder's index
            return std::nullopt;
        }
        // Since escapes are already resolved, %2e%2e is refused here just like two plain dots.
        if (name == "." || name == "..") return std::nullopt;
        file /= name;
        // A link could lead anywhere, so no step of the way may be one.
        if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::symlink)
            return std::nullopt;
    }
    // A folder named without a trailing slash gets its index too, and the added name needs its own
    // link check because the loop never saw it.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file, error))) {
        file /= kIndex;
        if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::symlink)
            return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return std::nullopt;
    return file;
}

std::string_view contentType(const std::filesystem::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    }};
    const std::string extension = file.extension().string();
    // The match is exact and case-sensitive, with the dot included, so .PNG gets the general
    // binary type.
    for (const auto& [ext, type] : kTypes)
        if (ext == extension) return type;
    return "application/octet-stream";
}

}  // namespace sim::web
