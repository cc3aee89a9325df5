/*
 * Registers itself as the core's observer and, after the run, turns what it saw into a coverage
 * file, a profile, or both. The constructor opens the outputs, reads the debug information and
 * starts observing; each batch of events then feeds counts_ and, when profiling, tree_. write()
 * flushes the core first, then writes and commits each file that was asked for.
 */
#include "sim/frontends/code_reports.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/coverage/lcov_writer.h"
#include "sim/input/user_text.h"
#include "sim/profile/callgrind_writer.h"

namespace sim::front {

namespace {

// Leaves `file` empty when no path is given; write() takes that to mean the report is not wanted.
void open(std::optional<ReplacedFile>& file, const std::optional<std::string>& path, const char* what) {
    if (!path) return;
    if (!file.emplace(*path).ok())
        throw std::runtime_error(std::string("cannot write the ") + what + " file " + shown(*path, kShownPath) + ": " +
                                 std::strerror(errno));
}

void commit(std::optional<ReplacedFile>& file, const char* what) {
    if (file && !file->commit())
        throw std::runtime_error(std::string("writing the ") + what + " file " + shown(file->path(), kShownPath) +
                                 " failed: " + std::strerror(errno));
}

}  // namespace

CodeReports::CodeReports(Simulation& simulation, const std::string& imagePath,
                         const std::optional<std::string>& coverage, const std::optional<std::string>& profile)
    : simulation_(simulation), imagePath_(imagePath) {
    open(coverageFile_, coverage, "coverage");
    open(profileFile_, profile, "profile");
    const ElfImage& image = simulation.emulator().image();
    try {
        info_ = dwarf::DebugInfo::read(imagePath, image);
    } catch (const dwarf::DebugInfoError& e) {
        throw std::runtime_error(std::string("cannot read the debug information: ") + e.what());
    }
    if (profile) {
        functions_ = std::make_unique<profile::FunctionTable>(image);
        // The main stack pointer the vector table gives, from which depths count.
        tree_ = std::make_unique<profile::CallTree>(*functions_, info_, image.loadedWord(ElfImage::kFlashBase));
    }
    start_ = simulation.cycles();
    // Comes last because a throw above skips the destructor, which would leave the core pointing
    // at a dead observer.
    simulation.emulator().setObserver(this);
}

CodeReports::~CodeReports() { simulation_.emulator().setObserver(nullptr); }

void CodeReports::observe(std::span<const ExecutionEvent> events) {
    counts_.observe(events);
    if (tree_) tree_->observe(events);
}

void CodeReports::write() {
    Emulator& core = simulation_.emulator();
    core.flushObserver();
    if (coverageFile_) {
        coverage::writeLcov(coverageFile_->stream(), counts_, info_, core);
        commit(coverageFile_, "coverage");
    }
    // tree_ exists whenever profileFile_ does, as both come from the same option. It is given the
    // cycles since start_: observing from 1000 to 5000 passes 4000.
    if (profileFile_) {
        tree_->finish(simulation_.cycles() - start_);
        profile::writeCallgrind(profileFile_->stream(), *tree_, counts_, info_, core, imagePath_);
        commit(profileFile_, "profile");
    }
}

}  // namespace sim::front
