/*
 * Runs shell commands and boardsim as child processes and returns their exit status with the text
 * they wrote. Foreground runs go through bash with each boardsim argument quoted, while background
 * runs fork and exec directly, so the stored pid is boardsim's own and can be signalled. Both send
 * output to numbered files in one temporary directory and read them back. A background process is
 * reaped once, by `wait`, a successful `waitFor` or the destructor, so signals have to be sent
 * before that.
 */
#include "process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Test processes run side by side: each keeps its files in a directory of its own, removed
// when the process ends.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real name.
        std::string pattern = ::testing::TempDir() + "e2e-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        path_ = pattern + "/";
    }
    ~TempDirectory() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string tempPath(const std::string& name) {
    // Created on first use and removed by static destruction at normal exit. A forked child leaves
    // through execv or `_exit`, neither of which runs that destructor, so it cannot delete its
    // parent's files.
    static const TempDirectory directory;
    return directory.path() + name;
}

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, with no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string writeTempFile(const std::string& name, const std::string& contents) {
    const std::string path = tempPath(name);
    // The temporary stream is closed at the end of this statement, so the contents are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

ProcessResult runShell(const std::string& command) {
    static int runs = 0;
    const std::string base = tempPath("shell-run" + std::to_string(++runs));
    // The braces group the command, so the redirections cover all of it even when it is a list
    // such as `a; b`.
    const std::string line =
        "{ " + command + "; } </dev/null >" + shellQuote(base + ".out") + " 2>" + shellQuote(base + ".err");
    const int raw = std::system(("bash -c " + shellQuote(line)).c_str());
    // system() returns -1 or a wait status, which must be decoded before it is an exit code.
    const int status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, readFile(base + ".out"), readFile(base + ".err")};
}

ProcessResult runBoardsim(const std::vector<std::string>& args) {
    std::string command = shellQuote(BOARDSIM);
    for (const std::string& a : args) command += " " + shellQuote(a);
    return runShell(command);
}

BackgroundBoardsim::BackgroundBoardsim(const std::vector<std::string>& args) {
    static int runs = 0;
    const std::string base = tempPath("background" + std::to_string(++runs));
    outPath_ = base + ".out";
    errPath_ = base + ".err";
    std::vector<std::string> argv{BOARDSIM};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen(outPath_.c_str(), "w", stdout);
        std::freopen(errPath_.c_str(), "w", stderr);
        // These pointers refer into `argv`, which must stay alive and unchanged until execv; the
        // list ends with a null pointer.
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        ::execv(BOARDSIM, pointers.data());
        ::_exit(127);
    }
}

BackgroundBoardsim::~BackgroundBoardsim() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void BackgroundBoardsim::signal(int number) const { ::kill(pid_, number); }

// Shows only what the child has flushed to the file so far.
std::string BackgroundBoardsim::outputSoFar() const { return readFile(outPath_); }
std::string BackgroundBoardsim::errorsSoFar() const { return readFile(errPath_); }

ProcessResult BackgroundBoardsim::wait() {
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    // Marks the child as reaped, so the destructor neither kills nor waits for a pid the system
    // may have reused.
    pid_ = -1;
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath_), readFile(errPath_)};
}

std::optional<ProcessResult> BackgroundBoardsim::waitFor(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (::waitpid(pid_, &raw, WNOHANG) == 0) {
        // On a timeout the pid is kept, so the caller can still signal the process or wait again.
        // The status is polled before the clock, so even a zero limit notices a finished process.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return ProcessResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath_), readFile(errPath_)};
}

std::string firmwareImage(const std::string& program) { return std::string(FIRMWARE_DIR) + "/" + program + ".elf"; }
std::string scenarioFile(const std::string& name) { return std::string(SCENARIO_DIR) + "/" + name; }

}  // namespace e2e
