// The boardsim executable: batch runs, the state report, scenarios, the value change dump and
// every kind of bad input, each checked by its exit status and message.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/frontends/duration.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/scenario_runner.h"
#include "sim/frontends/vcd_writer.h"

namespace {

using e2e::runBoardsim;

using sim::front::kExitBadInput;
using sim::front::kExitExpectationFailed;

// A minimal 32-bit little-endian ELF executable with the given loadable segments.
struct Segment {
    // Written as both the virtual and the physical address, so a segment loads where it runs.
    std::uint32_t address;
    // Serves as the size in the file and in memory; the contents are zeros.
    std::uint32_t size;
};

// The defaults give a 32-bit file (class 1) for ARM (machine 40). Other values change only those
// two fields and the layout stays that of a 32-bit file, so a case with class 2 relies on the
// loader looking at the class before the fields behind it.
std::string makeElf(const std::vector<Segment>& segments, std::uint8_t elfClass = 1, std::uint16_t machine = 40) {
    constexpr std::uint32_t kHeader = 52, kProgramHeader = 32;
    std::string file;
    // The low byte goes first, as little-endian files need: 40 is written as 28 00. Words are made
    // of two such halves, the low one first.
    const auto half = [&](std::uint16_t v) { file.append({static_cast<char>(v), static_cast<char>(v >> 8)}); };
    const auto word = [&](std::uint32_t v) {
        half(static_cast<std::uint16_t>(v));
        half(static_cast<std::uint16_t>(v >> 16));
    };
    // The literal is split because a hex escape takes in every hex digit that follows it. In one
    // piece, the E of ELF would be read as part of the escape.
    file += "\x7f" + std::string("ELF");
    file += static_cast<char>(elfClass);
    file += "\x01\x01";
    // Fills the identification up to its 16 bytes: 4 for the magic, 1 for the class, 2 for byte
    // order and version, 9 here.
    file.append(9, '\0');
    half(2);  // executable
    half(machine);
    word(1);
    word(1);  // entry
    // The program headers follow the file header directly, so their offset is the header's own
    // size.
    word(kHeader);
    word(0);  // no section headers
    word(0);
    half(kHeader);
    half(kProgramHeader);
    half(static_cast<std::uint16_t>(segments.size()));
    half(40);
    half(0);
    half(0);
    // The contents start behind all the program headers. With two segments that is 52 + 2 * 32 =
    // 116, and if the first holds 8 bytes the second starts at 124.
    std::uint32_t offset = kHeader + kProgramHeader * static_cast<std::uint32_t>(segments.size());
    for (const Segment& s : segments) {
        word(1);  // PT_LOAD
        word(offset);
        word(s.address);
        word(s.address);
        word(s.size);
        word(s.size);
        // Flags 5 are read and execute; the word after them is the alignment.
        word(5);
        word(4);
        offset += s.size;
    }
    // The contents must be appended in the order in which the loop above handed out the offsets.
    for (const Segment& s : segments) file.append(s.size, '\0');
    return file;
}

TEST(BoardsimBadInput, EachProblemGetsAClearMessageAndAFailingStatus) {
    const std::string sample = e2e::firmwareImage("sample");
    const std::string notElf = e2e::writeTempFile("notes.elf", "just some text, not an image\n");
    // Forty bytes keep the magic but end inside the 52-byte header, so the file is recognised as
    // ELF and then found too short.
    const std::string truncated = e2e::writeTempFile("truncated.elf", e2e::readFile(sample).substr(0, 40));
    const std::string elf64 = e2e::writeTempFile("wide.elf", makeElf({{0, 8}}, 2, 62));
    const std::string x86 = e2e::writeTempFile("x86.elf", makeElf({{0, 8}}, 1, 3));
    // The first segment alone would be acceptable, so the message has to come from the second,
    // which also shows that the segments after the first are checked.
    const std::string outside = e2e::writeTempFile("outside.elf", makeElf({{0, 8}, {0x10000000, 16}}));
    // The only segment lies in SRAM, which leaves nothing at address 0 where the vector table
    // belongs.
    const std::string noVectors = e2e::writeTempFile("novectors.elf", makeElf({{0x20000000, 16}}));
    const std::string badScript = e2e::writeTempFile("bad.scn", "wait 10ms\njump 3s\n");
    const std::string emptyScript = e2e::writeTempFile("empty.scn", "");
    const std::string directory = ::testing::TempDir();
    const std::string fifo = e2e::tempPath("fifo");
    ::mkfifo(fifo.c_str(), 0600);  // nobody writes to it: a run that opened it for reading would wait
    const std::string large = e2e::writeTempFile("large.elf", "");
    // One byte over the limit is enough. Resizing sets the length without writing 16 MiB of data;
    // the expected message names the 16777217 bytes.
    std::filesystem::resize_file(large, sim::ElfImage::kLargestFile + 1);
    // The content is one long comment, so the size is the first thing wrong with it: 1048577
    // bytes, one more than 1 MiB.
    const std::string largeScript = e2e::writeTempFile("large.scn", std::string(sim::front::kLargestScenario + 1, '#'));

    // Each message is a part of the expected error text, chosen to hold the file name or value
    // that tells the user what to correct. New kinds of bad input belong in this table.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"not an ELF file", {"--for", "1ms", notElf}, notElf + ": not an ELF file"},
        {"truncated file", {"--for", "1ms", truncated}, truncated + ": truncated ELF file"},
        {"64-bit ELF", {"--for", "1ms", elf64}, "a 64-bit ELF file"},
        {"not ARM", {"--for", "1ms", x86}, "not ARM"},
        {"segment outside memory", {"--for", "1ms", outside}, "at 0x10000000 lies outside flash"},
        {"no vector table", {"--for", "1ms", noVectors}, "no vector table"},
        {"missing image",
         {"--for", "1ms", "/nonexistent/app.elf"},
         "/nonexistent/app.elf: cannot open the image file: No such file or directory"},
        {"image is a directory", {"--for", "1ms", directory}, directory + ": a directory, not a regular file"},
        {"image is a device", {"--for", "1ms", "/dev/zero"}, "/dev/zero: a character device, not a regular file"},
        {"image is a FIFO", {"--for", "1ms", fifo}, fifo + ": a FIFO, not a regular file"},
        {"image too large", {"--for", "1ms", large}, large + ": 16777217 bytes, larger than any image file"},
        {"image name with control bytes",
         {"--for", "1ms", "/nonexistent/\x1b[2J\x01.elf"},
         "/nonexistent/\\x1b[2J\\x01.elf: cannot open"},
        {"unknown option", {"--frobnicate", sample}, "unknown option --frobnicate"},
        {"bad duration", {"--for", "3", sample}, "bad duration '3'"},
        {"bad escape", {"--type", "\\q", "--for", "1ms", sample}, "unknown escape \\q"},
        {"no image", {"--for", "1s"}, "no image given"},
        {"scenario syntax error", {"--script", badScript, sample}, badScript + ":2: unknown step 'jump'"},
        {"missing scenario",
         {"--script", "/nonexistent/x.scn", sample},
         "/nonexistent/x.scn: cannot open the scenario file: No such file or directory"},
        {"state without a batch run", {"--state", sample}, "--state needs a batch run"},
        {"empty scenario", {"--script", emptyScript, sample}, emptyScript + ": the scenario has no steps"},
        {"scenario is a directory", {"--script", directory, sample}, directory + ": a directory, not a regular file"},
        {"scenario is a FIFO", {"--script", fifo, sample}, fifo + ": a FIFO, not a regular file"},
        {"scenario is a device",
         {"--script", "/dev/zero", sample},
         "/dev/zero: a character device, not a regular file"},
        {"scenario too large", {"--script", largeScript, sample}, largeScript + ": 1048577 bytes, larger than any"},
        {"unwritable dump",
         {"--for", "1ms", "--vcd", "/nonexistent/pins.vcd", sample},
         "cannot write the VCD file /nonexistent/pins.vcd: No such file or directory"},
        {"dump on a full disk",
         {"--for", "1ms", "--vcd", "/dev/full", sample},
         "writing the VCD file /dev/full failed: No space left on device"},
    };
    for (const auto& c : cases) {
        const e2e::ProcessResult r = runBoardsim(c.args);
        EXPECT_EQ(r.status, kExitBadInput) << c.what;
        EXPECT_NE(r.err.find("boardsim: "), std::string::npos) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // A refused run must leave stdout empty, so that a script reading the output never takes
        // an error for a result.
        EXPECT_EQ(r.out, "") << c.what;
    }
    // The name is freed because mkfifo fails on one that exists, and because anything that later
    // opened a leftover FIFO for reading would wait for a writer.
    std::filesystem::remove(fifo);
}

TEST(BoardsimCommandLine, HelpListsTheExitStatusesAndWhereScenariosAreDescribed) {
    const e2e::ProcessResult r = runBoardsim({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* text : {"Exit status:", "  0      the run finished", "  1      a scenario expectation failed",
                             "  2      bad input", "  3      the firmware crashed", "  128+N  ",
                             "README.md, section Scenarios", "--version", "--state [FILE]", "--serial pty", "  --  "})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    // The help has to fit a terminal 80 columns wide. A longer option description must be wrapped,
    // or this loop names the offending line.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(BoardsimCommandLine, VersionIsTheProjectVersion) {
    const e2e::ProcessResult r = runBoardsim({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("boardsim ") + PROJECT_VERSION + "\n");
}

// After "--" an argument that looks like an option is the image.
TEST(BoardsimCommandLine, DoubleDashEndsTheOptions) {
    // Behind the double dash, --state is the name of an image. No such file exists, and the error
    // that names it proves that it was not taken as an option.
    const e2e::ProcessResult r = runBoardsim({"--for", "1ms", "--", "--state"});
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_EQ(r.err, "boardsim: --state: cannot open the image file: No such file or directory\n");
    // Here --state comes right before the double dash and must not take it as its file name, so
    // the state goes to stdout.
    const e2e::ProcessResult ok = runBoardsim({"--for", "1ms", "--state", "--", e2e::firmwareImage("sample")});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // rfind with position 0 can match only at the start, which makes this a prefix test. It is
    // used in this way throughout these tests.
    EXPECT_EQ(ok.out.rfind(R"({"time_s":0.001,)", 0), 0u) << ok.out;
}

// --state FILE writes the state there, wherever the image is named; a single argument after
// --state is still the image.
TEST(BoardsimCommandLine, StateGoesToAFileWhenOneIsNamed) {
    const std::string sample = e2e::firmwareImage("sample");
    const std::string file = e2e::writeTempFile("state.json", "old contents, longer than none\n");
    const struct {
        std::vector<std::string> args;
        bool toFile;
    } cases[] = {
        {{"--state", file, "--for", "1ms", sample}, true},   {{"--for", "1ms", sample, "--state", file}, true},
        {{"--for", "1ms", "--state=" + file, sample}, true}, {{"--for", "1ms", "--state", sample}, false},
        {{"--state", sample, "--for", "1ms"}, false},
    };
    for (const auto& c : cases) {
        // The old contents are put back before each run, so that a state left by an earlier case
        // cannot satisfy a later one.
        std::ofstream(file) << "old contents, longer than none\n";
        const e2e::ProcessResult r = runBoardsim(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string state = c.toFile ? e2e::readFile(file) : r.out;
        // One millisecond at the 16 MHz reset clock is 16000 cycles.
        EXPECT_EQ(state.rfind(R"({"time_s":0.001,"cycles":16000,)", 0), 0u) << state;
        EXPECT_EQ(state.find('\n'), state.size() - 1) << "one line";
        // sample prints nothing itself, so stdout is empty exactly when the state went to the
        // file.
        EXPECT_EQ(r.out.empty(), c.toFile) << r.out;
    }
    // With two names after --state the first is the file and the second the image. Naming the
    // image twice would therefore write the state over the program, and it is refused.
    const e2e::ProcessResult overwrite = runBoardsim({"--for", "1ms", "--state", sample, sample});
    EXPECT_EQ(overwrite.status, kExitBadInput);
    EXPECT_NE(overwrite.err.find("--state would overwrite the image"), std::string::npos) << overwrite.err;
    const e2e::ProcessResult unwritable = runBoardsim({"--for", "1ms", "--state", "/nonexistent/s.json", sample});
    EXPECT_EQ(unwritable.status, kExitBadInput);
    EXPECT_EQ(unwritable.err, "boardsim: cannot write the state file /nonexistent/s.json: No such file or directory\n");
}

TEST(BoardsimCommandLine, MakeRunNamesTheProgramsWhenAppIsUnknown) {
    const e2e::ProcessResult r =
        e2e::runShell("make -s -C " + e2e::shellQuote(PROJECT_SOURCE_DIR) + " run APP=nothere");
    // This 2 is make's own status for a failed target and not boardsim's status for bad input.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no program 'nothere'; the programs are: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sample"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("uart_echo"), std::string::npos) << r.err;
}

// A batch run whose console output cannot be written stops with the reason and a failing status.
TEST(BoardsimBatch, FailedWritesToStdoutEndTheRun) {
    // The long input makes the firmware echo far more than one byte, so boardsim is still writing
    // after head has taken its byte and closed the pipe. The 100 simulated seconds leave ample
    // time for that.
    const std::string run = e2e::shellQuote(BOARDSIM) + " --for 100s --type " +
                            e2e::shellQuote(std::string(2000, 'x')) + " " +
                            e2e::shellQuote(e2e::firmwareImage("uart_echo"));
    // A pipeline normally ends with the status of its last command, here head. PIPESTATUS gives
    // boardsim's own, and since it is a bash array, runShell has to use bash.
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {run + " >/dev/full", "boardsim: writing the console output failed: No space left on device\n"},
        {run + " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}",
         "boardsim: writing the console output failed: Broken pipe\n"},
    };
    for (const auto& c : cases) {
        const e2e::ProcessResult r = e2e::runShell(c.command);
        EXPECT_EQ(r.status, kExitBadInput) << c.command;
        EXPECT_EQ(r.err, c.message);
    }
}

// SIGINT and SIGTERM end a long batch run with the dump complete, the state printed, and the
// signal's status.
TEST(BoardsimBatch, StopSignalsGiveTheStateAndCompleteTheDump) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string vcdPath = e2e::writeTempFile("stopped.vcd", "");
        // So many simulated seconds cannot pass during the test, so only the signal can end the
        // run.
        e2e::BackgroundBoardsim run({"--for", "100000s", "--vcd", vcdPath, e2e::firmwareImage("uart_echo")});
        // Its first console line shows the run has started.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Signalling at once could hit the process before the run starts, which is the subject of
        // the next test. The deadline keeps a boardsim that prints nothing from holding up the
        // suite for ever.
        while (run.outputSoFar().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run.signal(signal);
        const e2e::ProcessResult r = run.wait();
        // The shell's convention for a death by signal: 130 for SIGINT, 143 for SIGTERM.
        EXPECT_EQ(r.status, 128 + signal) << strsignal(signal);
        EXPECT_EQ(r.err.rfind(std::string("boardsim: stopped by SIG") + sigabbrev_np(signal) + " at ", 0), 0u) << r.err;
        const std::string cyclesField = R"("cycles":)";
        const std::size_t at = r.out.find(cyclesField);
        ASSERT_NE(at, std::string::npos) << r.out;
        // stoull stops at the first character that is no digit, so the rest of the line can stay
        // attached.
        const sim::Cycles cycles = std::stoull(r.out.substr(at + cyclesField.size()));
        EXPECT_GT(cycles, 0u);
        const std::string vcd = e2e::readFile(vcdPath);
        // sample never leaves the reset clock.
        const sim::Time time = sim::kResetCycle * cycles;
        // The dump has to end with the time of the last simulated cycle. At 62.5 ns a cycle, 16000
        // cycles give the last line #1000000. Counting cycles this way holds only for an image
        // that stays on the reset clock.
        const std::string end = "#" + std::to_string(sim::toNanoseconds(time)) + "\n";
        EXPECT_TRUE(vcd.ends_with(end)) << "the dump ends at the time of the state " << end;
    }
}

// A signal that comes before the run starts, while boardsim waits to open its state file (a
// FIFO nobody reads yet), gives the same report as one mid-run.
TEST(BoardsimBatch, StopSignalsBeforeTheRunGiveTheStateToo) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // Opening a FIFO for writing blocks until somebody opens it for reading. That holds
        // boardsim at a known point before its first cycle for as long as the test wants.
        const std::string fifo = e2e::tempPath(std::string("early-") + sigabbrev_np(signal) + ".fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        e2e::BackgroundBoardsim run({"--for", "100s", "--state", fifo, e2e::firmwareImage("sample")});
        // Linux shows here the kernel function in which a process sleeps. For a FIFO without its
        // other end that is wait_for_partner, so the test can tell that the open has been reached
        // instead of guessing with a delay.
        const std::string waitChannel = "/proc/" + std::to_string(run.pid()) + "/wchan";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (e2e::readFile(waitChannel) != "wait_for_partner" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(e2e::readFile(waitChannel), "wait_for_partner") << "boardsim never opened the FIFO";
        run.signal(signal);
        std::ifstream reader(fifo);  // lets boardsim's open go on
        // Reads until boardsim closes its end, and must come before wait(): a writer can block on
        // a full FIFO, and then neither process would go on.
        const std::string state{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
        const e2e::ProcessResult r = run.wait();
        EXPECT_EQ(r.status, 128 + signal) << strsignal(signal);
        // No cycle has run, so both the message and the state must give time zero; the signal must
        // not be lost because it came early.
        EXPECT_EQ(r.err, std::string("boardsim: stopped by SIG") + sigabbrev_np(signal) + " at 0s\n");
        EXPECT_EQ(state.rfind(R"({"time_s":0,"cycles":0,)", 0), 0u) << state;
    }
}

// The state and the dump appear whole, under their own names, only from a run that produced
// them; a run that fails leaves neither, nor any temporary file.
TEST(BoardsimBatch, OutputFilesAppearOnlyWhole) {
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back. While this socket listens, a boardsim told to use the same port for its debugger
    // cannot bind it. It must stay open until the cases are done.
    const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&at), &length);
    const std::string busyPort = std::to_string(ntohs(at.sin_port));
    const std::string badScenario = e2e::writeTempFile("bad.scn", "wait forever\n");
    const std::string sample = e2e::firmwareImage("sample");
    // Only the first run succeeds. The other two fail at different stages, one on reading its
    // scenario and one on opening its port, and neither may leave anything behind.
    const struct {
        std::string name;
        std::vector<std::string> args;  // FOLDER stands for the case's own empty folder
        int status;
        std::vector<std::string> files;  // what the folder holds afterwards
    } cases[] = {
        {"done", {"--for", "1ms", "--state", "FOLDER/s.json", "--vcd", "FOLDER/p.vcd", sample}, 0, {"p.vcd", "s.json"}},
        {"bad scenario", {"--script", badScenario, "--state", "FOLDER/s.json", sample}, kExitBadInput, {}},
        {"port in use", {"--for", "1ms", "--gdb", busyPort, "--vcd", "FOLDER/p.vcd", sample}, kExitBadInput, {}},
    };
    int folders = 0;
    for (const auto& c : cases) {
        const std::string folder = e2e::tempPath("outputs" + std::to_string(++folders));
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a.starts_with("FOLDER/")) a = folder + a.substr(6);
        // By now the placeholder is gone: substr(6) drops the word FOLDER but keeps the slash, so
        // FOLDER/s.json becomes the case's folder followed by /s.json.
        const e2e::ProcessResult r = runBoardsim(args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
        // A directory is listed in no fixed order, so the names are sorted before the comparison.
        // The full list is compared, so a leftover temporary file would show up as well.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files) << c.name;
    }
    ::close(busy);
}

TEST(BoardsimBatch, StateIsOneJsonLineAtTheEnd) {
    const e2e::ProcessResult r = runBoardsim({"--for", "3s", "--state", e2e::firmwareImage("sample")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "sample prints nothing, so the state is the only line";
    // Three seconds at 16 MHz are 48000000 cycles. Fields whose values depend on how the image was
    // compiled, such as the instruction count and the program counter, are matched by name only.
    for (const char* field :
         {R"({"time_s":3,"cycles":48000000,"instructions":)",
          R"("system_clock":{"hz":16000000,"source":"PIOSC","oscillator":"PIOSC","divisor":1,"above_maximum":false})",
          R"("led":{"code":0,"name":"off","seen":"off"})", R"("sw1":{"pressed":false})",
          R"("pins":{"PA0":{"level":"high","function":"U0RX"},)", R"("PF4":{"level":"high","function":"gpio_in"})",
          R"("pc":"0x)", R"("function":")", R"("in_fault_handler":false)", R"("in_default_handler":false)",
          R"("locked_up":false)", R"("stack":{"lowest_address":"0x2)", R"("bytes_used":)"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
}

// Accesses to a block the simulator does not model are no faults: they are listed in the state and,
// with --unmodelled, on stderr.
TEST(BoardsimBatch, UnmodelledAccessesAreReportedNotFaulted) {
    const e2e::ProcessResult quiet = runBoardsim({"--for", "1ms", "--state", e2e::firmwareImage("unmodelled_qei")});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    // The list is not sorted by offset, as 0x0C stands before 0x00. Repeated accesses of one kind
    // to one offset are counted in a single entry. The expected stderr below keeps the same order
    // but writes offsets with three digits.
    EXPECT_NE(quiet.out.find(R"("in_fault_handler":false)"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find(R"("unmodelled_accesses":[)"
                             R"({"block":"QEI0","offset":"0x0000000C","access":"write","count":2},)"
                             R"({"block":"QEI0","offset":"0x00000000","access":"read","count":1}],)"),
              std::string::npos)
        << quiet.out;

    const e2e::ProcessResult listed =
        runBoardsim({"--for", "1ms", "--unmodelled", e2e::firmwareImage("unmodelled_qei")});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err,
              "boardsim: unmodelled access: QEI0 +0x00C write, 2 times\n"
              "boardsim: unmodelled access: QEI0 +0x000 read, 1 time\n");

    // With nothing to report the member is still there with an empty list, so a reader of the
    // state need not handle its absence.
    const e2e::ProcessResult none = runBoardsim({"--for", "1ms", "--state", e2e::firmwareImage("sample")});
    EXPECT_NE(none.out.find(R"("unmodelled_accesses":[],)"), std::string::npos) << none.out;
}

// Where the processor ended up shows in the state (asleep too); a crash also on stderr and in the status.
TEST(BoardsimBatch, StateReportsFaultsDefaultHandlerAndLockup) {
    // The duration comes last and has a default, so a case can leave it out. Only sleep_systick
    // sets its own, to end at a moment when the core is asleep.
    const struct {
        const char* image;
        int status;
        std::vector<std::string> fields;
        std::string err;
        const char* duration = "10ms";
    } cases[] = {
        {"lockup",
         sim::front::kExitCrashed,
         {R"("function":"FaultISR")", R"("in_fault_handler":true)", R"("locked_up":true)",
          R"("lockup_cause":"undefined instruction")"},
         "boardsim: the core locked up at "},
        {"default_systick",
         sim::front::kExitOk,
         {R"("function":"IntDefaultHandler")", R"("in_fault_handler":false)", R"("in_default_handler":true)",
          R"("locked_up":false)", R"("sleep":"awake")"},
         ""},
        // Between two SysTicks, once its phases are done, it sleeps in WFI.
        {"sleep_systick", sim::front::kExitOk, {R"("function":"main")", R"("sleep":"wfi")"}, "", "40.5ms"},
    };
    for (const auto& c : cases) {
        const e2e::ProcessResult r = runBoardsim({"--for", c.duration, "--state", e2e::firmwareImage(c.image)});
        EXPECT_EQ(r.status, c.status) << c.image;
        for (const std::string& field : c.fields)
            EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
        // Only the beginning of stderr is compared here, since the moment and the place of the
        // lock-up follow it; the next test checks the full line.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.image;
    }
}

// A crash is one line on stderr and exit status 3, whatever the fault handler is named and
// whether the run is timed or scripted.
TEST(BoardsimBatch, CrashesAreReportedInOneLine) {
    const std::string waitThenExpect = e2e::writeTempFile("crash.scn", "wait 1ms\nexpect led green within 5ms\n");
    // The times are whole cycles of 62.5 ns: 187.5ns is 3 cycles, 5.875us is 94 and 68.9375us is
    // 1103. A change in instruction timing or in an image therefore changes these lines. In a
    // scripted run a lock-up gives the crash line alone, while firmware sitting in its handler
    // lets the scenario go on to its failed expectation at 6 ms, 1 ms of waiting plus the 5 ms
    // allowed.
    const struct {
        const char* image;
        std::vector<std::string> run;
        std::string line;
    } cases[] = {
        {"lockup",
         {"--for", "10ms"},
         "boardsim: the core locked up at 5.875us: undefined instruction at 0x0000011C in FaultISR while handling: "
         "undefined instruction; CFSR 0x00010000 HFSR 0x40000000; stacked PC 0x00000122 in main\n"},
        {"lockup",
         {"--script", waitThenExpect},
         "boardsim: the core locked up at 5.875us: undefined instruction at 0x0000011C in FaultISR while handling: "
         "undefined instruction; CFSR 0x00010000 HFSR 0x40000000; stacked PC 0x00000122 in main\n"},
        {"bus_fault_named",
         {"--for", "10ms"},
         "boardsim: the firmware crashed: it sits in the HardFault handler HardFault_Handler since 187.5ns: read of an "
         "address no peripheral serves at 0x30000000; CFSR 0x00008200 HFSR 0x40000000 BFAR 0x30000000; stacked PC "
         "0x00000044 in ResetISR\n"},
        {"bus_fault_named",
         {"--script", waitThenExpect},
         // The expectation fails because of the crash; both are told, and the crash sets the status.
         waitThenExpect +
             ":2: expected the LED green within 5ms, it shows off since 0s (at 6ms)\n"
             "boardsim: the firmware crashed: it sits in the HardFault handler HardFault_Handler since 187.5ns: read "
             "of an "
             "address no peripheral serves at 0x30000000; CFSR 0x00008200 HFSR 0x40000000 BFAR 0x30000000; stacked PC "
             "0x00000044 in ResetISR\n"},
        {"handler_fault",
         {"--for", "10ms"},
         "boardsim: the firmware crashed: it sits in the HardFault handler FaultISR since 68.9375us: undefined "
         "instruction; CFSR 0x00010000 HFSR 0x40000000; stacked PC 0x0000011C in SysTick_Handler\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.run;
        args.push_back(e2e::firmwareImage(c.image));
        const e2e::ProcessResult r = runBoardsim(args);
        // Status 3 wins over status 1: in the scripted bus fault the expectation fails too, but
        // the crash is the cause.
        EXPECT_EQ(r.status, sim::front::kExitCrashed) << c.image << " " << c.run[0];
        // The whole of stderr is compared, so any additional line fails the test.
        EXPECT_EQ(r.err, c.line) << c.image << " " << c.run[0];
    }
}

// The core's registers in their order and the fault status registers, as the processor left them
// in a HardFault handler after a bus fault.
TEST(BoardsimBatch, StateGivesTheCoreAndFaultRegisters) {
    const e2e::ProcessResult r = runBoardsim({"--for", "1ms", "--state", e2e::firmwareImage("bus_fault_named")});
    EXPECT_EQ(r.status, sim::front::kExitCrashed);
    // Starts as the opening of the object and then holds the last name found, so a failure says
    // after which register the next one was missing.
    std::string previous = R"("registers":{)";
    std::size_t at = r.out.find(previous);
    ASSERT_NE(at, std::string::npos) << r.out;
    for (const char* name :
         {"r0",  "r1", "r2", "r3", "r4",   "r5",  "r6",  "r7",      "r8",      "r9",        "r10",    "r11",
          "r12", "sp", "lr", "pc", "xpsr", "msp", "psp", "primask", "basepri", "faultmask", "control"}) {
        // Each search starts where the previous name was found, which checks the order as well as
        // the presence. The closing quote in the pattern keeps r1 from matching r10, r11 or r12.
        const std::size_t next = r.out.find(std::string("\"") + name + "\":\"0x", at);
        EXPECT_NE(next, std::string::npos) << name << " after " << previous;
        at = next;
        previous = name;
    }
    // The low bits of xpsr hold exception number 3, HardFault, and bit 24 is the Thumb state. The
    // value in lr is the exception return to thread mode on the main stack. In cfsr, bit 9 marks a
    // precise bus fault and bit 15 says that bfar holds the address.
    for (const char* field :
         {R"("xpsr":"0x01000003")", R"("lr":"0xFFFFFFF9")", R"("faultmask":"0x00000000")",
          R"("fault_status":{"cfsr":"0x00008200","hfsr":"0x40000000","mmfar":"0x00000000","bfar":"0x30000000"})"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
}

TEST(BoardsimBatch, ExampleScenarioPassesAndRunsTheSameTwice) {
    const std::vector<std::string> args{"--script", e2e::scenarioFile("sample_colours.scn"), "--state",
                                        e2e::firmwareImage("sample")};
    const e2e::ProcessResult first = runBoardsim(args);
    const e2e::ProcessResult second = runBoardsim(args);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // The output includes the state with its cycle and instruction counts, so equality means that
    // both runs took the same path and not just that both passed.
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find(R"("led":{"code":)"), std::string::npos);
}

TEST(BoardsimBatch, FailedExpectationNamesFileAndLine) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 10ms\n# nothing lit yet\nexpect led red\n", ":3: expected the LED red, it shows off since 0s (at 10ms)"},
        {"press SW1 for 150ms\nexpect led green within 20ms\nexpect led red within 0.05s\n",
         ":3: expected the LED red within 0.05s, it shows green since 150.0020625ms (at 200.0020625ms)"},
        {"wait 1ms\nexpect console \"hello\" within 5000us\n",
         ":2: expected console text \"hello\" within 5000us; the console showed nothing (at 6ms)"},
        {"expect pin PF4 high\n", ":1: expected PF4 high, it is z (at 0s)"},
        {"set PB5 high\nexpect pin PB5 low within 1ms\n", ":2: expected PB5 low within 1ms, it is high (at 1ms)"},
    };
    for (const auto& c : cases) {
        const std::string script = e2e::writeTempFile("failing.scn", c.script);
        const e2e::ProcessResult r = runBoardsim({"--script", script, e2e::firmwareImage("sample")});
        EXPECT_EQ(r.status, kExitExpectationFailed) << c.script;
        EXPECT_EQ(r.err, script + c.message + "\n");
    }
}

// LED colour changes read back from the dump's PF1-PF3 wires, in nanoseconds.
std::vector<std::pair<std::uint64_t, int>> ledChangesInVcd(const std::string& vcd) {
    // A dump names each wire once in its header and uses a short identifier from then on, so the
    // header has to be read before any change can be understood.
    std::map<std::string, std::string> names;  // identifier -> pin name
    std::istringstream in(vcd);
    std::string line;
    while (std::getline(in, line) && line.rfind("$enddefinitions", 0) != 0) {
        std::istringstream words(line);
        std::string var, wire, width, id, name;
        if (words >> var >> wire >> width >> id >> name && var == "$var") names[id] = name;
    }
    std::map<std::string, int> level{{"PF1", 0}, {"PF2", 0}, {"PF3", 0}};
    // The bits are those of the simulator's colour codes: PF1 counts 4, PF2 counts 2, PF3 counts
    // 1. Green alone is 1.
    const auto colour = [&] { return level["PF1"] * 4 + level["PF2"] * 2 + level["PF3"]; };
    std::vector<std::pair<std::uint64_t, int>> changes;
    std::uint64_t time = 0;
    // The first time mark only opens the record; there is nothing before it to compare. The LED is
    // taken to start dark, colour 0.
    bool initial = true;
    int shown = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '$') continue;
        if (line[0] == '#') {
            // The colour is judged when the next time mark arrives, after every edge of the old
            // instant has been read. If PF1 falls and PF3 rises at the same moment, this gives one
            // change from 4 to 1 with no false colour between. It must come before time is
            // overwritten, since the change belongs to the old mark.
            if (!initial && colour() != shown) changes.emplace_back(time, shown = colour());
            time = std::stoull(line.substr(1));
            initial = false;
            continue;
        }
        // A change line is the new value in one character followed directly by the identifier, for
        // example 1! for PA0 going high.
        const auto it = names.find(line.substr(1));
        if (it != names.end() && level.count(it->second))
            level[it->second] = line[0] == '1';  // an undriven pin (z) lights nothing
    }
    // No further mark follows the last group of edges, so it is handled after the loop.
    if (colour() != shown) changes.emplace_back(time, colour());
    return changes;
}

// Level changes of one wire after the initial values: (ns, level).
std::vector<std::pair<std::uint64_t, int>> wireChanges(const std::string& vcd, const std::string& wire) {
    std::istringstream in(vcd);
    std::string line, id;
    // Stops at the wanted declaration with its identifier in id. The header lines left over begin
    // with a dollar sign, so the second loop skips them.
    while (std::getline(in, line) && line.rfind("$enddefinitions", 0) != 0) {
        std::istringstream words(line);
        std::string var, type, width, name, end;
        if (words >> var >> type >> width >> id >> name && var == "$var" && name == wire) break;
    }
    std::vector<std::pair<std::uint64_t, int>> changes;
    std::uint64_t time = 0;
    bool initial = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '$') continue;
        if (line[0] == '#') {
            // Values in front of the first time mark are the state at the start and not edges;
            // from this mark on, every value of the wire is recorded. Unlike the LED reader, this
            // one keeps each edge without merging those of one instant.
            time = std::stoull(line.substr(1));
            initial = false;
        } else if (!initial && line.substr(1) == id) {
            changes.emplace_back(time, line[0] - '0');
        }
    }
    return changes;
}

TEST(BoardsimVcd, SerialLinesAreDrawnBitByBit) {
    const std::string vcdPath = e2e::writeTempFile("echo.vcd", "");
    const e2e::ProcessResult r =
        runBoardsim({"--for", "5ms", "--type", "U", "--vcd", vcdPath, e2e::firmwareImage("uart_echo")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out, "uart echo ready\r\nU");
    const std::string vcd = e2e::readFile(vcdPath);
    EXPECT_TRUE(vcd.ends_with("\n#5000000\n")) << "the dump ends at the end of the run";
    // The divisor is 8 + 43/64 with 16 clocks to a divisor step, so a bit takes 138.75 clocks of
    // 62.5 ns, or 8671.875 ns.
    constexpr double kBitNs = 16 * (8 + 43 / 64.0) * 1e9 / 16e6;  // 8672 ns at 115,315 baud
    // 'U' (0x55) in 8N1 toggles at every bit: start 0, then 1 0 1 0 1 0 1 0, stop 1. It comes
    // in on PA0 and goes out again on PA1 as the last byte of the run.
    for (const char* wire : {"PA0", "PA1"}) {
        const auto changes = wireChanges(vcd, wire);
        ASSERT_GE(changes.size(), 10u) << wire;
        // One frame of 'U' has ten edges: the fall into the start bit, a toggle for each of the
        // eight data bits, lowest first, and the rise into the stop bit. Edge n therefore leads to
        // level n % 2. Counting from the end skips the greeting that PA1 carries first.
        const std::vector<std::pair<std::uint64_t, int>> frame(changes.end() - 10, changes.end());
        for (std::size_t n = 0; n < frame.size(); ++n)
            EXPECT_EQ(frame[n].second, static_cast<int>(n % 2)) << wire << " bit " << n;
        // A bit of 138.75 clocks cannot have all its edges on whole clocks at equal distances, so
        // the tolerance is a little over one clock of 62.5 ns.
        for (std::size_t n = 1; n < frame.size(); ++n)
            EXPECT_NEAR(static_cast<double>(frame[n].first - frame[n - 1].first), kBitNs, 64) << wire << " bit " << n;
    }
}

// A logic analyser's I2C decoder (sigrok's) reads thermal's transfers off PD0 and PD1 in the dump:
// reads from the sensor at 0x33 and nobody else, with the sensor's EEPROM words as the firmware
// dumps them from 0x2400 (0x240C the control register's power-on value, 0x240F the address word).
TEST(BoardsimVcd, I2cTransfersDecodeWithALogicAnalysersDecoder) {
    const std::string vcdPath = e2e::writeTempFile("thermal.vcd", "");
    const e2e::ProcessResult r = runBoardsim({"--for", "150ms", "--vcd", vcdPath, e2e::firmwareImage("thermal")});
    ASSERT_EQ(r.status, 0) << r.err;
    const e2e::ProcessResult decoded =
        e2e::runShell("sigrok-cli -i " + e2e::shellQuote(vcdPath) +
                      " -I vcd -C PD0,PD1 -P i2c:scl=PD0:sda=PD1 -A i2c=address-read:address-write:data-read");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    std::istringstream lines(decoded.out);
    std::string line;
    int reads = 0, writes = 0;
    std::vector<std::string> data;
    while (std::getline(lines, line)) {
        // Gives the text behind the label, or nothing if the line is of another kind. Each decoder
        // line is tried against the three labels in turn.
        const auto field = [&line](const std::string& label) {
            const std::size_t at = line.find(label);
            return at == std::string::npos ? std::optional<std::string>{} : line.substr(at + label.size());
        };
        if (const auto a = field("Address read: ")) {
            EXPECT_EQ(*a, "33");
            ++reads;
        } else if (const auto w = field("Address write: ")) {
            EXPECT_EQ(*w, "33");
            ++writes;
        } else if (const auto d = field("Data read: ")) {
            data.push_back(*d);
        }
    }
    EXPECT_GT(reads, 100) << decoded.out.substr(0, 2000);
    EXPECT_GE(writes, reads) << "each read names its register in a write first";
    // The highest index used below is 31, so a shorter capture must stop the test here.
    ASSERT_GE(data.size(), 32u);
    // Each EEPROM word is sent as two bytes, the high one first, starting from 0x2400. Word 0x240C
    // is number 12 and fills bytes 24 and 25; word 0x240F is number 15 and fills bytes 30 and 31.
    // The low byte of the latter is the sensor's address, 0x33.
    EXPECT_EQ(data[24] + data[25], "1901");
    EXPECT_EQ(data[30] + data[31], "BE33");
}

TEST(BoardsimVcd, PinChangesAgreeWithTheLedHistory) {
    const std::string scenarioPath = e2e::scenarioFile("sample_colours.scn");
    const std::string vcdPath = e2e::writeTempFile("sample.vcd", "");
    const e2e::ProcessResult r =
        runBoardsim({"--script", scenarioPath, "--vcd", vcdPath, e2e::firmwareImage("sample")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string vcd = e2e::readFile(vcdPath);
    EXPECT_EQ(vcd.rfind("$version", 0), 0u);
    EXPECT_NE(vcd.find("$var wire 1 ! PA0 $end"), std::string::npos);

    // The same scenario runs a second time inside the test, where the LED's own history can be
    // read. Comparing the two works because a scenario gives the same run every time.
    sim::Simulation simulation(e2e::firmwareImage("sample"));
    std::ostringstream errors;
    ASSERT_EQ(sim::front::runScenario(simulation, sim::front::loadScenario(scenarioPath, simulation.devices()), errors),
              sim::front::ScenarioOutcome::Passed)
        << errors.str();
    // Entries at time zero are left out because they are the starting colour, which the dump gives
    // as initial values and not as a change.
    std::vector<std::pair<std::uint64_t, int>> expected;
    for (const sim::RgbLed::Change& c : simulation.ledHistory())
        if (c.at > sim::Time{}) expected.emplace_back(sim::toNanoseconds(c.at), c.colour);
    // Two empty lists would be equal too, so this makes sure that the scenario really changed the
    // colour several times.
    EXPECT_GT(expected.size(), 4u);
    EXPECT_EQ(ledChangesInVcd(vcd), expected);
}

// The time a failed LED expectation gives for the colour shown is the cycle of the pin edge in
// the dump of the same run.
TEST(BoardsimVcd, ExpectationTimesAgreeWithTheDumpToTheCycle) {
    // The last step has no time limit, so it fails on the spot while the LED is green. That makes
    // the green edge the last LED change in the dump.
    const std::string script =
        e2e::writeTempFile("edge.scn", "press SW1 for 150ms\nexpect led green within 20ms\nexpect led red\n");
    const std::string vcdPath = e2e::writeTempFile("edge.vcd", "");
    const e2e::ProcessResult r = runBoardsim({"--script", script, "--vcd", vcdPath, e2e::firmwareImage("sample")});
    ASSERT_EQ(r.status, kExitExpectationFailed) << r.err;
    const std::string since = " since ";
    const std::size_t from = r.err.find(since) + since.size();
    // Must stand before the substr below: without the marker, the position computed above means
    // nothing.
    ASSERT_NE(r.err.find(since), std::string::npos) << r.err;
    const std::string moment = r.err.substr(from, r.err.find(' ', from) - from);  // e.g. 150.0025ms
    ASSERT_TRUE(moment.ends_with("ms")) << moment;
    const sim::Time reported = sim::front::parseDuration(moment);

    const auto changes = ledChangesInVcd(e2e::readFile(vcdPath));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().second, 1) << "green";
    // The reported time has cycle resolution, and a cycle of 62.5 ns is not a whole number of
    // nanoseconds: 150.0020625ms is 150002062.5 ns. Passing it through the conversion used for the
    // simulator's times rounds both sides alike.
    EXPECT_EQ(sim::toNanoseconds(reported), changes.back().first);
}

// The README's scenario example is the file CI runs, word for word.
TEST(BoardsimDocs, ReadmeShowsTheExampleScenario) {
    const std::string readme = e2e::readFile(std::string(PROJECT_SOURCE_DIR) + "/README.md");
    const std::string example = e2e::readFile(e2e::scenarioFile("sample_colours.scn"));
    // With an empty example the search below would be content with any empty code block.
    ASSERT_FALSE(example.empty());
    // The closing fence is added directly behind the text, so the scenario file has to end with a
    // line break.
    EXPECT_NE(readme.find("```\n" + example + "```\n"), std::string::npos);
}

// With --semihosting the image's output requests reach stderr and its exit request ends the run
// with its status; without it the breakpoint is a crash.
TEST(BoardsimBatch, SemihostingServesOutputAndExit) {
    const e2e::ProcessResult served =
        runBoardsim({"--semihosting", "--for", "10ms", e2e::firmwareImage("semihosting")});
    // The 7 comes from the firmware's exit request and takes the place of boardsim's own statuses.
    // The time limit is there only in case the request never comes.
    EXPECT_EQ(served.status, 7);
    EXPECT_EQ(served.err, "hello, host\n");
    const e2e::ProcessResult unserved = runBoardsim({"--for", "10ms", e2e::firmwareImage("semihosting")});
    EXPECT_EQ(unserved.status, sim::front::kExitCrashed);
    EXPECT_NE(unserved.err.find("breakpoint"), std::string::npos) << unserved.err;
}

}  // namespace
