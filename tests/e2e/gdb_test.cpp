// GDB on the simulated board: gdb-multiarch driven by scripts against boardsim's server, and a
// raw client sending what GDB never would.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/debug/gdb_server.h"
#include "sim/debug/packet_framing.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/host/host_board.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The shell's `command -v` exits with 0 only when it finds the program, so nothing of GDB itself
// runs here.
bool haveGdb() { return runShell("command -v gdb-multiarch").status == 0; }

// A macro because GTEST_SKIP returns from the function it stands in: in a helper it would leave
// only the helper and the test would go on. It has to come before a test starts a server or a
// thread.
#define REQUIRE_GDB() \
    if (!haveGdb()) GTEST_SKIP() << "gdb-multiarch is not installed (tools/install-deps.sh debug)"

// gdb-multiarch -batch on `image` with the script, connected to `port` first.
ProcessResult runGdb(const std::string& image, std::uint16_t port, const std::string& script) {
    // Gives each script a file of its own: gdb1.gdb, then gdb2.gdb. The counter is not atomic, so
    // two threads must not be in here at once; DebuggedSimulation::run joins its GDB thread before
    // it returns.
    static int scripts = 0;
    const std::string path =
        writeTempFile("gdb" + std::to_string(++scripts) + ".gdb",
                      "set pagination off\nset confirm off\ntarget extended-remote 127.0.0.1:" + std::to_string(port) +
                          "\n" + script);
    // -nx keeps the user's own GDB init files out of the run. stderr is merged into stdout because
    // the tests look for GDB's messages in `out` alone. A GDB that hangs is ended by timeout,
    // which gives a status other than 0.
    return runShell("timeout 120 gdb-multiarch -nx -batch -x " + shellQuote(path) + " " + shellQuote(image) + " 2>&1");
}

// The same with SIGINT sent to GDB once `resumed` holds, as Ctrl-C at its terminal sends it. A
// signal that came while GDB still connects would stop its script instead of the core.
ProcessResult runGdbInterrupted(const std::string& image, std::uint16_t port, const std::string& script,
                                const std::atomic<bool>& resumed) {
    const std::string scriptPath = writeTempFile("interrupted.gdb",
                                                 "set pagination off\nset confirm off\n"
                                                 "target extended-remote 127.0.0.1:" +
                                                     std::to_string(port) + "\n" + script);
    const std::string outPath = tempPath("interrupted.out");
    // GDB is started by fork and exec rather than through runShell so that `pid` is GDB's own and
    // SIGINT goes to it, not to a shell or to timeout around it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // GDB must not read the terminal the tests run in. The output goes to a file, which needs
        // no reader while GDB runs, and stderr follows stdout there.
        std::freopen("/dev/null", "r", stdin);
        std::freopen(outPath.c_str(), "w", stdout);
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        ::execlp("gdb-multiarch", "gdb-multiarch", "-nx", "-batch", "-x", scriptPath.c_str(), image.c_str(), nullptr);
        ::_exit(127);
    }
    // Filled in by the waitpid that reaps the child; the loop below ends only then, or if waitpid
    // fails.
    int raw = 0;
    bool interrupted = false;
    // WNOHANG makes waitpid return 0 while GDB still runs. `waited` adds up the 10 ms sleeps only,
    // so it is a lower bound of the time passed.
    for (int waited = 0; ::waitpid(pid, &raw, WNOHANG) == 0; waited += 10) {
        if (!interrupted && resumed) {
            // Past the resume the core runs a while before GDB's Ctrl-C reaches it.
            std::this_thread::sleep_for(200ms);
            ::kill(pid, SIGINT);
            // One SIGINT only: a second could hit the commands that follow the stop.
            interrupted = true;
        }
        // After about two minutes GDB is killed. The loop still goes round until waitpid has
        // reaped it, so no zombie is left.
        if (waited > 120000) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(10ms);
    }
    // A GDB that died of a signal, the SIGKILL above included, gives -1 and so fails a check for
    // status 0. The error text is empty because both streams went to the file.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath), ""};
}

// The port a boardsim --gdb 0 listens on, from its message on stderr.
std::uint16_t listeningPort(const BackgroundBoardsim& boardsim) {
    const std::regex message("waiting for GDB on 127\\.0\\.0\\.1:([0-9]+)");
    // 1000 tries 10 ms apart: about ten seconds for boardsim to start and load its image.
    for (int tries = 0; tries < 1000; ++tries) {
        std::smatch m;
        // The match results point into this string, so it has to outlive the use of m[1]; a
        // temporary would not do.
        const std::string errors = boardsim.errorsSoFar();
        if (std::regex_search(errors, m, message)) return static_cast<std::uint16_t>(std::stoi(m[1]));
        std::this_thread::sleep_for(10ms);
    }
    // ADD_FAILURE marks the test as failed but does not leave it. The caller goes on with port 0,
    // where no connection can succeed.
    ADD_FAILURE() << "boardsim did not say where it listens";
    return 0;
}

// Register values as `info registers` prints them ("r0  0x1f  31"), in the order printed.
std::vector<std::pair<std::string, std::uint32_t>> printedRegisters(const std::string& text) {
    std::vector<std::pair<std::string, std::uint32_t>> registers;
    // The match ends at the space after the hex value, so the newline before the next register is
    // still there for the next match. "r0             0x1f                31" gives {"r0", 31};
    // lines without a hex value in second place are passed over.
    const std::regex line("(^|\\n)([a-z0-9]+) +0x([0-9a-f]+) ");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        registers.emplace_back((*it)[2], static_cast<std::uint32_t>(std::stoul((*it)[3], nullptr, 16)));
    return registers;
}

// A simulation of `program` with its server, run in this process while GDB runs the script; the
// state at each debug halt is kept, taken before the server serves the halt.
struct DebuggedSimulation {
    // The image is found from the member `program`, not from `name`, which has been moved from by
    // then. This works because `program` is declared before `sim`.
    explicit DebuggedSimulation(std::string name) : program(std::move(name)), sim(firmwareImage(program)) {}

    ProcessResult run(const std::string& script, const std::function<void(sim::Time)>& atEachSlice = {}) {
        std::atomic<bool> done = false;
        ProcessResult result;
        std::thread gdb([&] {
            result = runGdb(firmwareImage(program), server.port(), script);
            done = true;
        });
        while (!done) {
            if (atEachSlice) atEachSlice(sim.now());
            sim.runFor(sim::milliseconds(10));
            // With no client left the board runs free: no need to race far ahead of the script.
            std::this_thread::sleep_for(1ms);
        }
        gdb.join();
        return result;
    }

    // The order of the members matters. They are built from top to bottom, so the recording
    // subscribes before the server exists, and destroyed from bottom to top, so the server goes
    // before the simulation it was given.
    std::string program;
    sim::Simulation sim;
    std::vector<sim::Simulation::State> halts;
    // The callback holds `this`, so the struct has to stay where it was built; in a copy or after
    // a move it would still write to the old `halts`.
    sim::Subscription recording = sim.debugHalted.subscribe([this] { halts.push_back(sim.state()); });
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // server.port() tells which one it became.
    sim::debug::GdbServer server{sim, sim::debug::ListenAddress::parse("127.0.0.1:0")};
};

// Each `info registers` listing in GDB's output, from its r0 on.
std::vector<std::string> registerListings(const std::string& text) {
    std::vector<std::string> listings;
    // The newline and the space around r0 tie the match to the start of a line and to the whole
    // name. Output before the first listing is dropped, and the last listing runs on to the end of
    // the text. Without any r0 the result is empty.
    for (std::size_t at = text.find("\nr0 "); at != std::string::npos;) {
        const std::size_t next = text.find("\nr0 ", at + 1);
        listings.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return listings;
}

// The lookup's result is dereferenced unchecked, so `name` has to be a symbol the image defines.
std::uint32_t symbol(const sim::Simulation& s, const std::string& name) { return *s.emulator().image().symbol(name); }

TEST(Gdb, RegistersMatchTheEmulatorsAtEachHalt) {
    REQUIRE_GDB();
    DebuggedSimulation d("sample");
    const ProcessResult gdb = d.run(
        "info registers\n"
        "break main\n"
        "continue\n"
        "info registers\n"
        "stepi 5\n"
        "info registers\n"
        "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    EXPECT_NE(gdb.out.find("Breakpoint 1, main ()"), std::string::npos) << gdb.out;
    // At reset, at main's breakpoint, after five single steps.
    ASSERT_GE(d.halts.size(), 7u);
    // The first halt is the one at reset, before any instruction; the second is the breakpoint.
    // The 7 above is these two and one halt for each of the five steps.
    EXPECT_EQ(d.halts[0].pc, symbol(d.sim, "ResetISR"));
    EXPECT_EQ(d.halts[1].pc, symbol(d.sim, "main"));
    // The core's own instruction count shows that `stepi 5` ran exactly five instructions,
    // whatever GDB printed.
    EXPECT_EQ(d.halts.back().instructions, d.halts[1].instructions + 5);
    const std::vector<std::string> listings = registerListings(gdb.out);
    ASSERT_EQ(listings.size(), 3u) << gdb.out;
    // In the order of the script's three `info registers`, so that listing n belongs to state n.
    const sim::Simulation::State* states[] = {&d.halts[0], &d.halts[1], &d.halts.back()};
    for (std::size_t n = 0; n < 3; ++n) {
        const auto printed = printedRegisters(listings[n]);
        // Goes by the simulation's registers, not GDB's: one that GDB leaves out fails the test,
        // while one that only GDB lists is not compared.
        for (const auto& [name, value] : states[n]->registers) {
            const auto it =
                std::find_if(printed.begin(), printed.end(), [&](const auto& r) { return r.first == name; });
            ASSERT_NE(it, printed.end()) << name << " not listed\n" << listings[n];
            EXPECT_EQ(it->second, value) << name << " in listing " << n;
        }
    }
}

TEST(Gdb, AllRegistersIncludeTheFpuOnes) {
    REQUIRE_GDB();
    DebuggedSimulation d("fp_main");
    const ProcessResult gdb = d.run(
        "break main\n"
        "continue\n"
        "info all-registers\n"
        "set $s1 = 1.5\n"
        "p $s1\n"
        "p $d0\n"
        "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    // The newline before and the space after the name keep s1 from being found in s10 or fps1-like
    // text.
    for (int s = 0; s < 32; ++s)
        EXPECT_NE(gdb.out.find("\ns" + std::to_string(s) + " "), std::string::npos) << "s" << s << "\n" << gdb.out;
    EXPECT_NE(gdb.out.find("\nfpscr "), std::string::npos);
    // The d registers are views of pairs of s registers, d15 being s30 and s31, so GDB can show
    // them only if it knows the whole FPU set.
    EXPECT_NE(gdb.out.find("\nd15 "), std::string::npos);
    EXPECT_NE(gdb.out.find("= 1.5"), std::string::npos) << gdb.out;
}

// sample with SW1 pressed at 100 ms (a colour) and SW2 at 300 ms (half the blink period).
void pressSwitchesOnSample(sim::Simulation& s, sim::Time now) {
    auto& sw1 = s.device<sim::PushSwitch>("SW1");
    auto& sw2 = s.device<sim::PushSwitch>("SW2");
    if (now >= sim::milliseconds(100) && now < sim::milliseconds(250)) sw1.press();
    if (now >= sim::milliseconds(250)) sw1.release();
    if (now >= sim::milliseconds(300) && now < sim::milliseconds(450)) sw2.press();
    if (now >= sim::milliseconds(450)) sw2.release();
}

TEST(Gdb, StepsOverDelayMsAndWatchesDelayChangeAtSw2sRelease) {
    REQUIRE_GDB();
    DebuggedSimulation d("sample");
    const ProcessResult gdb = d.run(
        "break main.cpp:42\n"  // awaitRelease's delayMs(kPressWaitMs)
        "continue\n"
        "monitor time\n"
        "next\n"
        "monitor time\n"
        "delete\n"
        "x/w 0x400253fc\n"  // GPIO_PORTF_DATA, every pin
        "watch delay\n"
        "continue\n"
        "monitor time\n"
        "print delay\n"
        "delete\n"
        "detach\n",
        [&](sim::Time now) { pressSwitchesOnSample(d.sim, now); });
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    EXPECT_NE(gdb.out.find("43\t    while (down(sw)) {}"), std::string::npos) << "the next line\n" << gdb.out;
    // SW1 is held while delayMs(100) runs: port F reads 0x01 then (SW2 up, SW1 down).
    EXPECT_NE(gdb.out.find("0x400253fc:\t1"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("Hardware watchpoint 2: delay\n\nOld value = 1000\nNew value = 500"), std::string::npos)
        << gdb.out;
    EXPECT_NE(gdb.out.find("$1 = 500"), std::string::npos) << gdb.out;
    // Stepping over delayMs took its 100 busy-wait milliseconds, and the watchpoint came with SW2's release.
    const std::regex times("simulated time ([0-9.]+) s");
    std::vector<double> seen;
    for (auto it = std::sregex_iterator(gdb.out.begin(), gdb.out.end(), times); it != std::sregex_iterator(); ++it)
        seen.push_back(std::stod((*it)[1]));
    ASSERT_EQ(seen.size(), 3u) << gdb.out;
    EXPECT_NEAR(seen[0], 0.1, 0.001);
    EXPECT_NEAR(seen[1] - seen[0], sim::toSeconds(sim::kResetCycle * sim::kBusyWaitMillisecondCycles * 100), 0.002);
    EXPECT_NEAR(seen[2], 0.45, 0.002);
}

TEST(Gdb, MonitorResetReturnsToTheResetVector) {
    REQUIRE_GDB();
    DebuggedSimulation d("sample");
    // `monitor reset` changes the registers behind GDB's back. Without `flushregs` GDB could print
    // the pc it had cached before the reset.
    const ProcessResult gdb = d.run(
        "break main\n"
        "continue\n"
        "stepi 20\n"
        "monitor reset\n"
        "flushregs\n"
        "info registers pc\n"
        "monitor help\n"
        "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    const std::size_t reset = gdb.out.find("the core waits at the reset vector");
    ASSERT_NE(reset, std::string::npos) << gdb.out;
    char pc[64];
    // The spaces are the padding `info registers` puts after a register's name, so they have to
    // match exactly. The search starts at the reset message, which leaves out anything printed
    // earlier.
    std::snprintf(pc, sizeof pc, "pc             0x%x", symbol(d.sim, "ResetISR"));
    EXPECT_NE(gdb.out.find(pc, reset), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("monitor time"), std::string::npos);
}

TEST(Gdb, InterruptStopsARunningCore) {
    REQUIRE_GDB();
    sim::Simulation sim(firmwareImage("sample"));
    std::vector<sim::Simulation::State> halts;
    const sim::Subscription recording = sim.debugHalted.subscribe([&] { halts.push_back(sim.state()); });
    sim::debug::GdbServer server(sim, sim::debug::ListenAddress::parse("127.0.0.1:0"));
    std::atomic<bool> done = false;
    std::atomic<bool> resumed = false;
    ProcessResult gdb;
    std::thread client([&] {
        gdb =
            runGdbInterrupted(firmwareImage("sample"), server.port(), "continue\ninfo registers pc\ndetach\n", resumed);
        done = true;
    });
    while (!done) {
        sim.runFor(sim::milliseconds(10));
        if (sim.state().instructions > 0) resumed = true;  // GDB's continue let the core go from reset
    }
    client.join();
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    EXPECT_NE(gdb.out.find("received signal SIGINT"), std::string::npos) << gdb.out;
    ASSERT_GE(halts.size(), 2u);
    EXPECT_GT(halts[1].instructions, 0u);
    EXPECT_EQ(halts[1].function, "main");  // polling the switches
    // "0x... in main () ..." inside a line, "main () at ..." at its first instruction.
    EXPECT_TRUE(gdb.out.find("in main ()") != std::string::npos || gdb.out.find("\nmain () at") != std::string::npos)
        << gdb.out;
}

TEST(Gdb, FaultStopsOnTheFaultingInstructionWithItsStatus) {
    REQUIRE_GDB();
    DebuggedSimulation d("bus_fault_named");
    const ProcessResult gdb = d.run(
        "continue\n"
        "info registers pc\n"
        "x/wx 0xE000ED28\n"  // CFSR
        "x/wx 0xE000ED38\n"  // BFAR
        "stepi\n"
        "info registers pc\n"
        "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    EXPECT_NE(gdb.out.find("received signal SIGSEGV"), std::string::npos) << gdb.out;
    // Left open after the name so that an offset may follow, as in <ResetISR+8>.
    EXPECT_NE(gdb.out.find("<ResetISR"), std::string::npos) << gdb.out;
    // 0x8200 is 0x8000, bit 15, for BFARVALID and 0x0200, bit 9, for PRECISERR. With BFARVALID
    // set, BFAR holds the address whose access failed, checked next.
    EXPECT_NE(gdb.out.find("0xe000ed28:\t0x00008200"), std::string::npos) << "PRECISERR and BFARVALID\n" << gdb.out;
    EXPECT_NE(gdb.out.find("0xe000ed38:\t0x30000000"), std::string::npos) << gdb.out;
    char handler[80];
    // The core had stopped before it entered the handler, so a single `stepi` has to bring the pc
    // to the handler's first instruction.
    std::snprintf(handler, sizeof handler, "pc             0x%x", symbol(d.sim, "HardFault_Handler"));
    EXPECT_NE(gdb.out.find(handler), std::string::npos) << "stepped into the handler\n" << gdb.out;
}

// --- boardsim with --gdb, as a user runs it

TEST(Gdb, ADebuggedScenarioGivesTheSameTranscript) {
    REQUIRE_GDB();
    const std::vector<std::string> args{"--script", scenarioFile("lumaterm_console.scn"), "--state",
                                        firmwareImage("lumaterm")};
    // The run without a debugger is the reference; the debugged one gets the same arguments after
    // `--gdb 0`.
    const ProcessResult plain = runBoardsim(args);
    ASSERT_EQ(plain.status, 0) << plain.err;

    std::vector<std::string> debugArgs{"--gdb", "0"};
    debugArgs.insert(debugArgs.end(), args.begin(), args.end());
    BackgroundBoardsim debugged(debugArgs);
    // The script mixes the ways of stopping: a breakpoint, its twentieth further hit, single
    // steps, source lines and a watchpoint. The last `delete` removes them all, so that the final
    // `continue` runs to the scenario's end.
    const ProcessResult gdb = runGdb(firmwareImage("lumaterm"), listeningPort(debugged),
                                     "break UARTCharPut\n"
                                     "continue\n"
                                     "continue 20\n"
                                     "stepi 300\n"
                                     "next 3\n"
                                     "delete\n"
                                     "watch delay\n"
                                     "continue\n"
                                     "delete\n"
                                     "continue\n");
    const ProcessResult run = debugged.wait();
    EXPECT_NE(gdb.out.find("Breakpoint 1, UARTCharPut"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("Hardware watchpoint 2: delay"), std::string::npos) << gdb.out;
    // GDB says this when the server reports the end of the program, so the run ended while GDB was
    // still connected.
    EXPECT_NE(gdb.out.find("exited normally"), std::string::npos) << gdb.out;
    EXPECT_EQ(run.status, 0) << run.err;
    // Equal cycle counts mean that the halts and steps took no simulated time.
    EXPECT_EQ(run.out, plain.out);  // the console transcript and the state, instructions and cycles included
}

// The register accessors are inlined into every caller: the debugger stays on the caller's
// lines, from the breakpoint at main on, through every step.
TEST(Gdb, BreakAndStepStayInTheCallersLines) {
    REQUIRE_GDB();
    DebuggedSimulation d("sample");
    const ProcessResult gdb = d.run(
        "break main\n"
        "continue\n"
        "next\n"
        "next\n"
        "next\n"
        "step\n"
        "info source\n"
        "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    const std::size_t stop = gdb.out.find("Breakpoint 1, main () at ");
    ASSERT_NE(stop, std::string::npos) << gdb.out;
    EXPECT_EQ(gdb.out.find("sample/main.cpp:62\n", stop), gdb.out.find('\n', stop) - 18) << gdb.out;
    EXPECT_EQ(gdb.out.find("reg.h"), std::string::npos) << gdb.out;
    EXPECT_EQ(gdb.out.find("core.h"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("Current source file is " + std::string(PROJECT_SOURCE_DIR) + "/sample/main.cpp"),
              std::string::npos)
        << gdb.out;
}

// In a session where GDB is the only window on the board, monitor commands work its inputs.
TEST(Gdb, MonitorCommandsDriveTheBoardsInputs) {
    REQUIRE_GDB();
    BackgroundBoardsim boardsim({"--for", "100000s", "--gdb", "0", "--state", firmwareImage("lumapad")});
    const ProcessResult gdb = runGdb(firmwareImage("lumapad"), listeningPort(boardsim),
                                     "monitor press SW1\n"
                                     "monitor release sw1\n"
                                     "monitor key 2\n"
                                     "monitor key x\n"
                                     "monitor type \"color red\\r\"\n"
                                     "monitor scene ambient 20C\n"
                                     "monitor press SW2 for 1s\n"
                                     "monitor help\n"
                                     "detach\n");
    ASSERT_EQ(gdb.status, 0) << gdb.out;
    EXPECT_NE(gdb.out.find("SW1 DOWN"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("keys 2"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("no key 'x' on the keypad"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("only a step that acts at once"), std::string::npos) << gdb.out;
    EXPECT_NE(gdb.out.find("monitor type \"TEXT\""), std::string::npos) << "in the help: " << gdb.out;
    // The typed line reaches the firmware once the core runs.
    for (int tries = 0; tries < 500 && boardsim.outputSoFar().find(">color red\n\r>") == std::string::npos; ++tries)
        std::this_thread::sleep_for(10ms);
    boardsim.signal(SIGTERM);
    const ProcessResult run = boardsim.wait();
    EXPECT_NE(run.out.find(">color red\n\r>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(R"("ambient_celsius":20)"), std::string::npos) << run.out;
}

TEST(Gdb, KeysWorkWhileTheDebuggerHoldsTheCore) {
    REQUIRE_GDB();
    // Interactive boardsim with its keys coming from a FIFO that GDB's script writes to as well.
    const std::string keys = tempPath("keys.fifo");
    ASSERT_EQ(::mkfifo(keys.c_str(), 0600), 0);
    // The port is chosen beforehand because runShell hands over boardsim's messages only once it
    // has ended. It lies from 20000 to 49999 and differs between processes running together: pid
    // 65536 gives 25536.
    const auto port = static_cast<std::uint16_t>(20000 + ::getpid() % 30000);
    ProcessResult boardsim;
    std::thread interactive([&] {
        boardsim = runShell(shellQuote(BOARDSIM) + " --gdb " + std::to_string(port) + " " +
                            shellQuote(firmwareImage("sample")) + " <" + shellQuote(keys));
    });
    // This end stays open until the test quits boardsim. Otherwise the FIFO would lose its last
    // writer when the script's printf ends, and boardsim would read end of file.
    const int writer = ::open(keys.c_str(), O_WRONLY);  // waits for boardsim to open it
    ASSERT_GE(writer, 0);
    ProcessResult gdb;
    for (int tries = 0; tries < 100; ++tries) {  // until the server listens
        // GDB gives up a script at its first failing command, so a try that is refused types no
        // key, and the whole script can be run again.
        gdb = runGdb(firmwareImage("sample"), port,
                     "rwatch *(unsigned*)0x400253fc\n"  // the loop's first look at the switches
                     "continue\n"
                     "delete\n"
                     "x/w 0x400253fc\n"
                     "shell printf '\\0011' >" +
                         shellQuote(keys) +
                         "\n"  // Ctrl-A 1: SW1 down
                         "shell sleep 0.3\n"
                         "x/w 0x400253fc\n"
                         "detach\n");
        if (gdb.out.find("Connection refused") == std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    const char quit[] = "\001q";
    // Two bytes, Ctrl-A and q, without the array's closing zero. They make boardsim quit, which
    // the join below waits for.
    ASSERT_EQ(::write(writer, quit, 2), 2);
    ::close(writer);
    interactive.join();
    EXPECT_EQ(boardsim.status, 0) << boardsim.err;
    // 17 is 0x11, the pins PF4 and PF0 both high. Pressing SW1 pulls PF4 low and leaves 1.
    const std::size_t before = gdb.out.find("0x400253fc:\t17");  // both switches up
    ASSERT_NE(before, std::string::npos) << gdb.out;
    // The newline is needed, since 1 alone would also match the start of the 17 found before.
    EXPECT_NE(gdb.out.find("0x400253fc:\t1\n", before), std::string::npos) << "SW1 down\n" << gdb.out;
}

// A client of our own, for what GDB would never send.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives until `done` holds of it, for up to ten seconds.
    std::string receiveUntil(const std::function<bool(const std::string&)>& done) {
        std::string got;
        for (int waited = 0; waited < 10000 && !done(got); waited += 10) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Sends `bytes` over and over for `span` of host time, as much as the socket takes, without
    // reading a reply.
    void flood(const std::string& bytes, std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
                std::this_thread::sleep_for(10ms);
        }
    }
    // Sends one packet and returns the acknowledgement and reply.
    std::string exchange(const std::string& raw) {
        send(raw);
        return receiveUntil([](const std::string& s) { return s == "-" || (s.size() >= 4 && s[s.size() - 3] == '#'); });
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

TEST(Gdb, BadPacketsAreAnsweredAndTheBoardRunsOn) {
    const std::vector<std::string> args{"--gdb", "0", "--for", "3s", "--state", firmwareImage("sample")};
    // The reference run, with the same options but no debugger.
    const ProcessResult plain = runBoardsim({"--for", "3s", "--state", firmwareImage("sample")});
    BackgroundBoardsim debugged(args);
    {
        RawClient client(listeningPort(debugged));
        ASSERT_TRUE(client.connected());
        using sim::debug::framePacket;
        // The answers include the acknowledgement: + for a packet whose checksum holds, even if
        // its content is refused, and - for one whose checksum does not. The sum for "?" is 3f, so
        // 00 is wrong. For "* " it is 2a + 20 = 4a, which is right, so that packet fails only on
        // its content.
        const struct {
            std::string sent;
            std::string answer;
        } cases[] = {
            {"$?#00", "-"},                                                                    // bad checksum
            {"$?#zz", "-"},                                                                    // not a checksum
            {framePacket("qNoSuchThing"), "+" + framePacket("")},                              // unknown command
            {framePacket("m20000000"), "+" + framePacket("E01")},                              // malformed
            {framePacket("m30000000,4"), "+" + framePacket("E0e")},                            // nothing there
            {framePacket("p99"), "+" + framePacket("E16")},                                    // no such register
            {framePacket("X20000000,4:" + std::string(5000, 'a')), "+" + framePacket("E02")},  // too long
            {"$* #4a", "+" + framePacket("E01")},                                              // a repeat of nothing
            {framePacket("?"), "+" + framePacket("T05")},                                      // still answering
        };
        // All cases share one connection, so each also shows that the server is still in step
        // after the one before. Only the first 40 characters are reported because one case sends
        // 5000.
        for (const auto& c : cases) EXPECT_EQ(client.exchange(c.sent), c.answer) << c.sent.substr(0, 40);
        // Let it run, then go away mid-run without a word.
        client.send(framePacket("c"));
        // Only the acknowledgement is awaited: the reply to `c` comes when the core stops, and
        // exchange() would wait its full ten seconds for it.
        client.receiveUntil([](const std::string& s) { return s == "+"; });
        std::this_thread::sleep_for(100ms);
        client.close();
    }
    const ProcessResult run = debugged.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    // Neither the refused packets nor the lost client may change what the board did in its 3 s.
    EXPECT_EQ(run.out, plain.out);
}

TEST(Gdb, InterruptByteFromARawClient) {
    // Long enough that the run is still going when the interrupt comes: sample waits at some
    // thousand times real time.
    BackgroundBoardsim debugged({"--gdb", "0", "--for", "36000s", firmwareImage("sample")});
    RawClient client(listeningPort(debugged));
    ASSERT_TRUE(client.connected());
    using sim::debug::framePacket;
    EXPECT_EQ(client.exchange(framePacket("QStartNoAckMode")), "+" + framePacket("OK"));
    client.send(framePacket("c"));
    std::this_thread::sleep_for(200ms);
    client.send(std::string(1, sim::debug::kInterruptByte));
    EXPECT_EQ(client.receiveUntil([](const std::string& s) { return s.size() >= 6; }), framePacket("T02"));
    EXPECT_EQ(client.exchange(framePacket("D")), framePacket("OK"));
    debugged.signal(SIGTERM);
    EXPECT_EQ(debugged.wait().status, 128 + SIGTERM);
}

// A front end that sends "continue" and "pause" close together: the resume and the interrupt
// byte arrive in one read, and the core stops with one stop reply, whatever form the resume has.
TEST(Gdb, AResumeAndAnInterruptInOneReadGiveOneStopReply) {
    BackgroundBoardsim debugged({"--gdb", "0", "--for", "60s", firmwareImage("sample")});
    RawClient client(listeningPort(debugged));
    ASSERT_TRUE(client.connected());
    using sim::debug::framePacket;
    EXPECT_EQ(client.exchange(framePacket("QStartNoAckMode")), "+" + framePacket("OK"));
    for (const char* resume : {"c", "s", "vCont;c", "vCont;s"}) {
        client.send(framePacket(resume) + sim::debug::kInterruptByte);
        EXPECT_EQ(client.receiveUntil([](const std::string& s) { return s.size() >= 6; }), framePacket("T02"))
            << resume;
        // No second reply waits: the next one answers '?'.
        EXPECT_EQ(client.exchange(framePacket("?")), framePacket("T02")) << resume;
    }
    EXPECT_EQ(client.exchange(framePacket("D")), framePacket("OK"));
    debugged.signal(SIGTERM);
    EXPECT_EQ(debugged.wait().status, 128 + SIGTERM);
}

// Requests for 2 KB of memory each, sent by a client that never reads the replies.
const std::string kGreedyRequest = sim::debug::framePacket("m0,800");
constexpr auto kGenerousExit = 20s;  // far beyond any exit under the sanitizers: only a hang misses it

TEST(Gdb, ASignalEndsTheRunWhileTheClientReadsNothing) {
    BackgroundBoardsim debugged({"--gdb", "0", "--for", "60s", firmwareImage("sample")});
    RawClient client(listeningPort(debugged));
    ASSERT_TRUE(client.connected());
    client.flood(kGreedyRequest, 500ms);
    debugged.signal(SIGTERM);
    const std::optional<ProcessResult> run = debugged.waitFor(kGenerousExit);
    ASSERT_TRUE(run) << "still running after SIGTERM";
    EXPECT_EQ(run->status, 128 + SIGTERM) << run->err;
    EXPECT_NE(run->err.find("stopped by SIGTERM at 0s"), std::string::npos) << run->err;
}

TEST(Gdb, AClientThatLeavesItsRepliesUnreadIsLetGo) {
    BackgroundBoardsim debugged({"--gdb", "0", "--for", "200ms", firmwareImage("sample")});
    RawClient client(listeningPort(debugged));
    ASSERT_TRUE(client.connected());
    client.flood(kGreedyRequest, 500ms);
    // Still connected and reading nothing: the server lets it go and the run goes on to its end.
    const std::optional<ProcessResult> run = debugged.waitFor(kGenerousExit);
    ASSERT_TRUE(run) << "the run never ended";
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_NE(run->err.find("boardsim: GDB client disconnected: it left"), std::string::npos) << run->err;
}

TEST(Gdb, ASecondClientIsRefusedAndTheFirstServed) {
    BackgroundBoardsim debugged({"--gdb", "0", "--for", "60s", firmwareImage("sample")});
    const std::uint16_t port = listeningPort(debugged);
    RawClient first(port);
    ASSERT_TRUE(first.connected());
    using sim::debug::framePacket;
    EXPECT_EQ(first.exchange(framePacket("?")), "+" + framePacket("T05"));
    RawClient second(port);
    ASSERT_TRUE(second.connected());
    second.send("+" + framePacket("qSupported"));
    // Each packet it sends is answered with the refusal, until it is closed.
    const std::string refusal = second.receiveUntil([](const std::string&) { return false; });
    EXPECT_TRUE(refusal.starts_with("+$E.boardsim serves one GDB client at a time")) << refusal;
    EXPECT_EQ(first.exchange(framePacket("?")), "+" + framePacket("T05"));
    debugged.signal(SIGTERM);
    const ProcessResult run = debugged.wait();
    EXPECT_NE(run.err.find("boardsim: refused a second GDB client"), std::string::npos) << run.err;
}

TEST(Gdb, SignalsStopABatchRunThatWaitsForTheDebugger) {
    BackgroundBoardsim waiting({"--gdb", "0", "--for", "1s", firmwareImage("sample")});
    // Called for its wait, not for the port: a signal sent earlier could arrive before boardsim
    // has reached its wait for GDB.
    listeningPort(waiting);  // halted at reset, no client yet
    waiting.signal(SIGTERM);
    const ProcessResult run = waiting.wait();
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_NE(run.err.find("stopped by SIGTERM at 0s"), std::string::npos) << run.err;
    // The state is still written to stdout when a signal ends the run, and its count of 0 shows
    // that the core never left reset.
    EXPECT_NE(run.out.find("\"instructions\":0,"), std::string::npos) << run.out;
}

TEST(Gdb, SignalsEndAWebSessionThatWaitsForTheDebugger) {
    BackgroundBoardsim waiting({"--web", "127.0.0.1:0", "--gdb", "0", firmwareImage("sample")});
    listeningPort(waiting);  // halted at reset, no client yet
    waiting.signal(SIGTERM);
    const std::optional<ProcessResult> run = waiting.waitFor(kGenerousExit);
    ASSERT_TRUE(run) << "still running after SIGTERM";
    EXPECT_EQ(run->status, 0) << run->err;
}

TEST(Gdb, RefusesAnAddressItCannotListenOn) {
    // The short --for keeps the test from running long should the address be accepted after all.
    const ProcessResult bad = runBoardsim({"--gdb", "nowhere:3333", "--for", "1ms", firmwareImage("sample")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--gdb"), std::string::npos) << bad.err;
    // 65535 is the highest port number, so 70000 has to be refused rather than cut to 16 bits,
    // which would make it 4464.
    const ProcessResult port = runBoardsim({"--gdb", "70000", "--for", "1ms", firmwareImage("sample")});
    EXPECT_EQ(port.status, 2);
    EXPECT_NE(port.err.find("port"), std::string::npos) << port.err;
}

}  // namespace
}  // namespace e2e
