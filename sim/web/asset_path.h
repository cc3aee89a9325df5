#pragma once
// Which file of the asset folder an HTTP request target names. Only a regular file reached from
// the folder without a symbolic link is ever served: anything else is "not found".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim::web {

// The path of the asset that `target` ("/", "/app.js?v=1") names inside `root`, or nullopt when
// the target is malformed (bad percent escapes, a NUL, a backslash), steps out of the folder
// ("..", also percent-encoded), passes through a symbolic link or names no regular file.
std::optional<std::filesystem::path> resolveAsset(const std::filesystem::path& root, std::string_view target);

// The Content-Type for a file, by its extension.
std::string_view contentType(const std::filesystem::path& file);

}  // namespace sim::web
