#include "process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Test processes run side by side: keep each one's files apart.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "e2e-" + std::to_string(::getpid()) + "-" + name;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string writeTempFile(const std::string& name, const std::string& contents) {
    const std::string path = tempPath(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

ProcessResult runBoardsim(const std::vector<std::string>& args) {
    static int runs = 0;
    const std::string base = tempPath("boardsim-run" + std::to_string(++runs));
    std::string command = shellQuote(BOARDSIM);
    for (const std::string& a : args) command += " " + shellQuote(a);
    command += " </dev/null >" + shellQuote(base + ".out") + " 2>" + shellQuote(base + ".err");
    const int raw = std::system(command.c_str());
    const int status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, readFile(base + ".out"), readFile(base + ".err")};
}

std::string firmwareImage(const std::string& program) { return std::string(FIRMWARE_DIR) + "/" + program + ".elf"; }
std::string scenarioFile(const std::string& name) { return std::string(SCENARIO_DIR) + "/" + name; }

}  // namespace e2e
