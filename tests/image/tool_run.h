#pragma once
// Runs a command-line tool through the shell and captures what it prints.
#include <string>

namespace image {

struct ToolResult {
    int exitCode;
    std::string output;  // standard output and standard error together
};

ToolResult runTool(const std::string& command);

// Quotes one argument for the shell.
std::string shellQuote(const std::string& argument);

}  // namespace image
