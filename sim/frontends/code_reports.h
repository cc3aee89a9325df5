#pragma once
// boardsim's --coverage and --profile: observers of the core from the start of the run, and the
// lcov tracefile and the callgrind profile written from them at its end.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sim/api/simulation.h"
#include "sim/core/execution_observer.h"
#include "sim/coverage/execution_counts.h"
#include "sim/dwarf/debug_info.h"
#include "sim/frontends/replaced_file.h"
#include "sim/profile/call_tree.h"
#include "sim/profile/function_table.h"

namespace sim::front {

class CodeReports : public ExecutionObserver {
public:
    // Opens the files (a path not given is not written) and reads the image's debug information;
    // throws std::runtime_error naming the file that cannot be written or read. Observes the
    // simulation's core until destroyed.
    CodeReports(Simulation& simulation, const std::string& imagePath, const std::optional<std::string>& coverage,
                const std::optional<std::string>& profile);
    ~CodeReports() override;
    CodeReports(const CodeReports&) = delete;
    CodeReports& operator=(const CodeReports&) = delete;

    void observe(std::span<const ExecutionEvent> events) override;
    // After the run: both files, whole. Throws std::runtime_error when one cannot be written.
    void write();

private:
    Simulation& simulation_;
    std::string imagePath_;
    Cycles start_ = 0;  // the processor cycle the observation began at
    dwarf::DebugInfo info_;
    coverage::ExecutionCounts counts_;
    std::optional<ReplacedFile> coverageFile_, profileFile_;
    std::unique_ptr<profile::FunctionTable> functions_;
    std::unique_ptr<profile::CallTree> tree_;
};

}  // namespace sim::front
