#pragma once
// Runs boardsim as a separate process, the way a user or CI runs it.
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int status;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

ProcessResult runBoardsim(const std::vector<std::string>& args);

// A file of this test process in the temporary directory with the given contents; returns its path.
std::string writeTempFile(const std::string& name, const std::string& contents);
std::string readFile(const std::string& path);

std::string firmwareImage(const std::string& program);  // <FIRMWARE_DIR>/<program>.elf
std::string scenarioFile(const std::string& name);      // tests/e2e/scenarios/<name>

}  // namespace e2e
