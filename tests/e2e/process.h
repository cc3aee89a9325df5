#pragma once
// Runs boardsim as a separate process, the way a user or CI runs it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int status;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

ProcessResult runBoardsim(const std::vector<std::string>& args);
// Runs a shell command line; stdout and stderr are collected as for boardsim.
ProcessResult runShell(const std::string& command);
std::string shellQuote(const std::string& s);

// boardsim started in the background with stdout and stderr going to files, for tests that
// signal it while it runs.
class BackgroundBoardsim {
public:
    explicit BackgroundBoardsim(const std::vector<std::string>& args);
    ~BackgroundBoardsim();
    BackgroundBoardsim(const BackgroundBoardsim&) = delete;
    BackgroundBoardsim& operator=(const BackgroundBoardsim&) = delete;

    void signal(int number) const;
    int pid() const { return pid_; }
    std::string outputSoFar() const;  // what it has written to stdout until now
    std::string errorsSoFar() const;  // and to stderr
    ProcessResult wait();             // until it exits
    // Until it exits, for at most `limit` of host time: nullopt when it is still running then.
    std::optional<ProcessResult> waitFor(std::chrono::milliseconds limit);

private:
    int pid_ = -1;
    std::string outPath_, errPath_;
};

// A path in this test process's temporary directory, which is removed when the process ends.
std::string tempPath(const std::string& name);
// A file of this test process in the temporary directory with the given contents; returns its path.
std::string writeTempFile(const std::string& name, const std::string& contents);
std::string readFile(const std::string& path);

std::string firmwareImage(const std::string& program);  // <FIRMWARE_DIR>/<program>.elf
std::string scenarioFile(const std::string& name);      // tests/e2e/scenarios/<name>

}  // namespace e2e
