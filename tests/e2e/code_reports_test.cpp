// boardsim --coverage and --profile as a user runs them: the lines a scenario reaches and those
// it does not, read back with lcov; the profile read back with callgrind_annotate, its total the
// run's time, where sample spends it, a handler as a root; every mode writes both files.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The shell does the lookup: command -v exits with 0 only when it finds the tool.
bool have(const std::string& tool) { return runShell("command -v " + tool).status == 0; }

// A macro because GTEST_SKIP returns from the function it stands in. In a helper function it would
// end only the helper, and the test would run on without its tools.
#define REQUIRE_TOOLS()                               \
    if (!have("lcov") || !have("callgrind_annotate")) \
    GTEST_SKIP() << "lcov or callgrind_annotate is missing (tools/install-deps.sh coverage)"

// Compared as a whole string with the SF: paths of a tracefile, so it must be spelled as the
// coverage report spells it.
const std::string kSampleSource = std::string(PROJECT_SOURCE_DIR) + "/sample/main.cpp";

// The number of the last line of `file` that holds `text`.
unsigned lineHolding(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    // Lines count from 1, so 0 is free to mean that nothing matched; a file that does not open
    // ends the loop at once and gives 0 too.
    unsigned found = 0;
    for (unsigned n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) found = n;
    // ADD_FAILURE marks the test failed but lets it go on, so the caller still gets the 0.
    if (found == 0) ADD_FAILURE() << "no line of " << file << " holds " << text;
    return found;
}

// Each line's count in the tracefile's record of `source`.
std::map<unsigned, std::uint64_t> linesRun(const std::string& tracefile, const std::string& source) {
    std::map<unsigned, std::uint64_t> lines;
    std::istringstream in(readFile(tracefile));
    bool inSource = false;
    for (std::string line; std::getline(in, line);) {
        // A record reaches from its SF: line to the next one, so the flag holds for the lines
        // between and drops when another source begins.
        if (line.rfind("SF:", 0) == 0) inSource = line.substr(3) == source;
        if (inSource && line.rfind("DA:", 0) == 0)
            lines[std::stoul(line.substr(3))] = std::stoull(line.substr(line.find(',') + 1));
    }
    return lines;
}

// "lines......: 86.8% (33 of 38 lines)" from lcov --summary: the lines hit.
unsigned linesHit(const std::string& tracefile) {
    const ProcessResult r = runShell("lcov --summary " + shellQuote(tracefile));
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    // Both streams are searched, so it does not matter on which of them lcov prints its summary.
    const std::string text = r.out + r.err;
    if (!std::regex_search(text, m, std::regex(R"(lines\.+: [0-9.]+% \(([0-9]+) of [0-9]+ lines\))"))) {
        ADD_FAILURE() << text;
        return 0;
    }
    return static_cast<unsigned>(std::stoul(m[1]));
}

// A text search, not a JSON parser: it takes the first "member":digits with no space after the
// colon, so "cycles":1200 gives 1200. A member that is not found gives 0.
std::uint64_t stateNumber(const std::string& state, const std::string& member) {
    std::smatch m;
    if (!std::regex_search(state, m, std::regex("\"" + member + "\":([0-9]+)"))) return 0;
    return std::stoull(m[1]);
}

// Ends with a newline so that a test can append further steps to it.
const std::string kPressSw1 = "wait 300ms\npress SW1 for 150ms\nexpect led green within 20ms\nwait 1s\n";

// Both scenarios begin with the same steps and the second adds one press of SW2, so a difference
// between the two reports comes from that press and the wait after it.
TEST(Coverage, Sw2HandlingRunsOnlyWhenAScenarioPressesIt) {
    REQUIRE_TOOLS();
    const std::string without = tempPath("without-sw2.info"), with = tempPath("with-sw2.info");
    const ProcessResult a =
        runBoardsim({"--script", writeTempFile("sw1.scn", kPressSw1), "--coverage", without, firmwareImage("sample")});
    ASSERT_EQ(a.status, 0) << a.err;
    const ProcessResult b =
        runBoardsim({"--script", writeTempFile("sw1-sw2.scn", kPressSw1 + "press SW2 for 150ms\nwait 500ms\n"),
                     "--coverage", with, firmwareImage("sample")});
    ASSERT_EQ(b.status, 0) << b.err;

    // The lines are found by their text, so edits elsewhere in sample do not shift them; rewording
    // one of these three statements there means changing it here as well.
    const unsigned sw1 = lineHolding(kSampleSource, "i = i % COLOUR_WHITE + 1;");
    const unsigned sw2 = lineHolding(kSampleSource, "delay /= 2;");
    const unsigned steady = lineHolding(kSampleSource, "delay = 0;");
    const auto notPressed = linesRun(without, kSampleSource), pressed = linesRun(with, kSampleSource);
    // at() throws for a line that has no entry, so the entries are checked first. It also makes
    // the 0 expected for SW2 mean "code that did not run" and not "no code on this line".
    ASSERT_TRUE(notPressed.contains(sw1) && notPressed.contains(sw2) && pressed.contains(steady));
    EXPECT_GE(notPressed.at(sw1), 1u);
    EXPECT_EQ(notPressed.at(sw2), 0u);
    EXPECT_EQ(pressed.at(sw2), 1u);
    EXPECT_EQ(pressed.at(steady), 0u);  // one halving does not make the light steady
    EXPECT_GT(linesHit(with), linesHit(without));

    // The runs merged: SW2's lines as the run that pressed it left them, SW1's counted twice.
    const std::string merged = tempPath("merged.info");
    // Each -a names a tracefile to add, and lcov sums the counts line by line: SW2's line becomes
    // 0 + 1 = 1.
    const ProcessResult m =
        runShell("lcov --quiet -a " + shellQuote(without) + " -a " + shellQuote(with) + " -o " + shellQuote(merged));
    ASSERT_EQ(m.status, 0) << m.out << m.err;
    const auto both = linesRun(merged, kSampleSource);
    EXPECT_EQ(both.at(sw2), 1u);
    EXPECT_EQ(both.at(sw1), notPressed.at(sw1) + pressed.at(sw1));
    // The merged file hits the union of both runs' lines. The SW2 scenario contains the whole of
    // the other one, so the union is no larger than its own set.
    EXPECT_EQ(linesHit(merged), linesHit(with));
}

TEST(Profile, ItsTotalIsTheRunsAndTheBlinkWaitDominatesSample) {
    REQUIRE_TOOLS();
    const std::string profile = tempPath("sample.callgrind"), state = tempPath("sample.json");
    const ProcessResult r = runBoardsim({"--script", writeTempFile("blink.scn", kPressSw1 + "wait 5s\n"), "--profile",
                                         profile, "--state", state, firmwareImage("sample")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = readFile(profile);
    std::smatch summary;
    // The newlines at both ends hold the match to one whole line with exactly two totals, cycles
    // first and instructions second.
    ASSERT_TRUE(std::regex_search(file, summary, std::regex("\nsummary: ([0-9]+) ([0-9]+)\n"))) << file;
    const std::string json = readFile(state);
    // Exact equality: a cycle left out of the profile or counted twice fails here.
    EXPECT_EQ(std::stoull(summary[1]), stateNumber(json, "cycles"));
    EXPECT_EQ(std::stoull(summary[2]), stateNumber(json, "instructions"));

    // callgrind_annotate's inclusive costs: delayM, whose switch polls make the blink's wait,
    // holds nearly all of the time.
    const ProcessResult annotated = runShell("callgrind_annotate --inclusive=yes " + shellQuote(profile));
    ASSERT_EQ(annotated.status, 0) << annotated.err;
    std::smatch totals, delay;
    ASSERT_TRUE(std::regex_search(annotated.out, totals, std::regex(R"(([0-9,]+) \(100\.0%\).*PROGRAM TOTALS)")));
    // [^\n]* keeps the percentage and the name on one line, and the closing \n makes delayM the
    // end of the name, so a longer name that starts the same does not match.
    ASSERT_TRUE(std::regex_search(annotated.out, delay, std::regex(R"(\(([0-9.]+)%\)[^\n]*main\.cpp:delayM\n)")))
        << annotated.out;
    EXPECT_GT(std::stod(delay[1]), 90.0) << annotated.out;
    // The annotated total has thousands separators. Without removing them stoull would stop at the
    // first comma and read 1,234,567 as 1.
    EXPECT_EQ(std::stoull(std::regex_replace(totals[1].str(), std::regex(","), "")), std::stoull(summary[1]));
    // Its stack: main's frame, then delayM's below it, the deepest path first.
    EXPECT_NE(file.find("desc: Stack: deepest"), std::string::npos);
    EXPECT_NE(file.find("main > delayM\n"), std::string::npos) << file;
}

// An exception enters its handler without a call instruction, so the handler must have costs of
// its own yet appear as nobody's callee. The test collects the names and the called functions from
// the raw file to check both.
TEST(Profile, ASysTickHandlerIsARootOfItsOwnInThreads) {
    REQUIRE_TOOLS();
    const std::string profile = tempPath("threads.callgrind");
    const ProcessResult r = runBoardsim({"--for", "2s", "--profile", profile, firmwareImage("threads")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compressed names: "fn=(3) name" the first time, "fn=(3)" or "cfn=(3)" after.
    std::map<std::string, std::string> names;
    // Callees are kept as numbers and turned into names only after the whole file is read, so it
    // does not matter where a number's name is given.
    std::vector<std::string> callees;
    std::istringstream in(readFile(profile));
    const std::regex named(R"(^c?fn=\(([0-9]+)\)(?: (.*))?$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, named)) continue;
        // A later mention has no second group; storing it would replace the known name with an
        // empty one.
        if (m[2].matched) names[m[1]] = m[2];
        // The pattern has already matched, so a leading c can only be cfn=, the called side of a
        // call.
        if (line[0] == 'c') callees.push_back(m[1]);
    }
    std::set<std::string> called;
    for (const std::string& id : callees) called.insert(names[id]);
    bool handler = false;
    for (const auto& [id, name] : names) handler = handler || name == "SysTick_Handler";
    EXPECT_TRUE(handler);
    EXPECT_FALSE(called.contains("SysTick_Handler"));
    EXPECT_TRUE(called.contains("delayMs"));  // the threads' calls stay in their own paths
    const ProcessResult annotated = runShell("callgrind_annotate " + shellQuote(profile));
    EXPECT_EQ(annotated.status, 0) << annotated.err;
    EXPECT_NE(annotated.out.find("SysTick_Handler"), std::string::npos) << annotated.out;
    // 15 is SysTick's exception number on a Cortex-M.
    EXPECT_NE(readFile(profile).find("SysTick_Handler (exception 15)"), std::string::npos);
}

// The port a boardsim --gdb 0 listens on, from its message on stderr.
std::uint16_t gdbPort(const BackgroundBoardsim& boardsim) {
    const std::regex message("waiting for GDB on 127\\.0\\.0\\.1:([0-9]+)");
    // 2000 tries of 10 ms give boardsim about 20 seconds to start.
    for (int tries = 0; tries < 2000; ++tries) {
        std::smatch m;
        // A named string, because the match holds iterators into it and is read after the search.
        const std::string errors = boardsim.errorsSoFar();
        if (std::regex_search(errors, m, message)) return static_cast<std::uint16_t>(std::stoi(m[1]));
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "boardsim did not say where it listens";
    return 0;
}

// Gives up quietly after about 20 seconds; the caller's own checks have to show that the text
// never came.
void waitForOutput(const BackgroundBoardsim& boardsim, const std::string& text) {
    for (int tries = 0; tries < 2000 && boardsim.outputSoFar().find(text) == std::string::npos; ++tries)
        std::this_thread::sleep_for(10ms);
}

// The values index kModeNames and number the report files, so a new mode needs its name at the
// same position there and its own entry in the instantiation.
enum class Mode { For, Script, Interactive, Web, Gdb };

class EveryMode : public ::testing::TestWithParam<Mode> {};

// Each mode starts and ends its run in its own way, but the checks after the switch are common:
// both files must exist and be readable by their tools once boardsim has exited.
TEST_P(EveryMode, WritesBothFiles) {
    REQUIRE_TOOLS();
    const Mode mode = GetParam();
    // The mode's number in the file names keeps one mode from passing on the reports of another.
    const std::string name = std::to_string(static_cast<int>(mode));
    const std::string coverage = tempPath("mode" + name + ".info"), profile = tempPath("mode" + name + ".callgrind");
    const std::vector<std::string> reports{"--coverage", coverage, "--profile", profile};
    // Takes its arguments by value, appends the report options and puts the image last; with({})
    // gives just those.
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), reports.begin(), reports.end());
        args.push_back(firmwareImage("sample"));
        return args;
    };
    switch (mode) {
    case Mode::For: EXPECT_EQ(runBoardsim(with({"--for", "300ms"})).status, 0); break;
    case Mode::Script:
        EXPECT_EQ(runBoardsim(with({"--script", writeTempFile("mode.scn", kPressSw1)})).status, 0);
        break;
    case Mode::Interactive: {
        // printf turns \001q into Ctrl-A and q, the keys that quit an interactive session. The
        // pipeline's status is that of its last command, boardsim.
        std::string command = "printf '\\001q' | " + shellQuote(BOARDSIM);
        for (const std::string& arg : with({})) command += " " + shellQuote(arg);
        EXPECT_EQ(runShell(command).status, 0);
        break;
    }
    case Mode::Web: {
        BackgroundBoardsim web(with({"--web", "127.0.0.1:0"}));
        waitForOutput(web, "the board is at");
        // Gives the firmware time to run before the signal, so that there are lines and cycles to
        // report.
        std::this_thread::sleep_for(300ms);
        web.signal(SIGTERM);
        EXPECT_EQ(web.wait().status, 0);
        break;
    }
    case Mode::Gdb: {
        // The skip returns from the whole test, so the common checks do not look for files that no
        // run has written.
        if (!have("gdb-multiarch")) GTEST_SKIP() << "gdb-multiarch is not installed (tools/install-deps.sh debug)";
        BackgroundBoardsim debugged(with({"--gdb", "0", "--for", "300ms"}));
        const std::uint16_t port = gdbPort(debugged);
        // The core is held at reset until GDB's continue; then --for ends the run and GDB with it.
        // The timeout keeps a stuck session from blocking the test.
        const ProcessResult gdb = runShell(
            "timeout 120 gdb-multiarch -nx -batch -ex 'target extended-remote 127.0.0.1:" + std::to_string(port) +
            "' -ex continue " + shellQuote(firmwareImage("sample")) + " 2>&1");
        EXPECT_EQ(debugged.wait().status, 0) << gdb.out;
        break;
    }
    }
    EXPECT_GT(linesHit(coverage), 0u);
    const ProcessResult annotated = runShell("callgrind_annotate " + shellQuote(profile));
    EXPECT_EQ(annotated.status, 0) << annotated.err;
    EXPECT_NE(annotated.out.find("PROGRAM TOTALS"), std::string::npos) << annotated.out;
    EXPECT_NE(annotated.out.find(":main"), std::string::npos) << annotated.out;
}

// In the order of Mode, whose value is the index.
constexpr const char* kModeNames[] = {"For", "Script", "Interactive", "Web", "Gdb"};

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode,
                         ::testing::Values(Mode::For, Mode::Script, Mode::Interactive, Mode::Web, Mode::Gdb),
                         [](const auto& info) { return std::string(kModeNames[static_cast<int>(info.param)]); });

TEST(CodeReports, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    const ProcessResult r =
        runBoardsim({"--for", "1s", "--coverage", "/nonexistent/dir/run.info", firmwareImage("sample")});
    // A refused command line exits with 2, unlike the 1 of a scenario whose expectation fails.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the coverage file"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // nothing ran
}

}  // namespace
}  // namespace e2e
