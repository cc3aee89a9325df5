// boardsim's interactive mode on a pseudo-terminal, as a user at a terminal sees it, and with
// stdin that is not a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "process.h"

namespace {

using namespace std::chrono_literals;

const std::string kCtrlA = "\x01";

class InteractiveSession {
public:
    explicit InteractiveSession(const std::string& image, std::vector<std::string> options = {"--fast"}) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 100;
        std::vector<std::string> args{"boardsim"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(image);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(BOARDSIM, argv.data());
            _exit(127);
        }
    }
    ~InteractiveSession() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return pid_ > 0; }
    void send(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads the screen output until `text` shows up after `from`, for at most `timeout`.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output_.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pump(10);
        }
        return true;
    }
    void pump(int ms) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    termios modes() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }
    int waitExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            pump(10);
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
};

TEST(Interactive, PrefixKeysDriveTheSwitchesAndQuit) {
    InteractiveSession session(e2e::firmwareImage("sample"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("LED [  ] off", 5s)) << session.output();
    EXPECT_FALSE(session.modes().c_lflag & ICANON) << "the terminal is in raw mode";

    session.send(kCtrlA + "1");  // SW1 down
    ASSERT_TRUE(session.waitFor("SW1 DOWN", 5s));
    std::this_thread::sleep_for(300ms);  // well past the program's 100 ms press wait, even on a busy machine
    // And up again: the first release selects green.
    session.send(kCtrlA + "1");
    ASSERT_TRUE(session.waitFor("green", 5s)) << session.output();

    const std::size_t before = session.output().size();
    session.send(kCtrlA + "gPF4 low\r");  // a pin command: SW1's pin held low by the probe
    EXPECT_TRUE(session.waitFor("PF4 driven low", 5s, before));
    session.send(kCtrlA + "x");
    ASSERT_TRUE(session.waitFor("Ctrl-A:", 5s, before));
    // The help has the status line to itself and fits 80 columns.
    const std::size_t help = session.output().find("Ctrl-A:", before);
    ASSERT_TRUE(session.waitFor("\033[0m", 5s, help));
    const std::string drawn = "\033[?7l";
    EXPECT_EQ(session.output().compare(help - drawn.size(), drawn.size(), drawn), 0);
    const std::string line = session.output().substr(help, session.output().find("\033[0m", help) - help);
    EXPECT_LE(line.size(), 80u) << line;
    for (const char* key : {"1 SW1", "2 SW2", "k KEY", "g PIN", "r reset", "c Ctrl-C", "p pause", "q quit"})
        EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;

    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
    EXPECT_NE(session.output().rfind("\033[r"), std::string::npos) << "scroll region reset at exit";
}

TEST(Interactive, QuitSignalsEndTheSessionCleanly) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        InteractiveSession session(e2e::firmwareImage("sample"));
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.waitFor("LED [  ] off", 5s)) << strsignal(signal);
        kill(session.pid(), signal);
        EXPECT_EQ(session.waitExit(5s), 0) << strsignal(signal);
        EXPECT_NE(session.output().rfind("\033[r"), std::string::npos) << strsignal(signal);
    }
}

TEST(Interactive, FatalSignalStillResetsTheScreen) {
    InteractiveSession session(e2e::firmwareImage("sample"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("LED [  ] off", 5s));
    const std::size_t before = session.output().size();
    kill(session.pid(), SIGABRT);
    EXPECT_EQ(session.waitExit(5s), -1) << "the process dies of the signal";
    EXPECT_NE(session.output().find("\033[r", before), std::string::npos) << "scroll region reset";
}

// Ctrl-\ and Ctrl-Z would kill or stop the simulator with the terminal left raw: they are bytes
// for the board like any other.
TEST(Interactive, QuitAndSuspendKeysReachTheBoard) {
    InteractiveSession session(e2e::firmwareImage("uart_echo"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("uart echo ready", 5s)) << session.output();
    const std::size_t before = session.output().size();
    session.send("\x1c\x1a!");
    EXPECT_TRUE(session.waitFor("\x1c\x1a!", 5s, before)) << session.output();
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// The simulated time shown on the status line drawn last.
double shownTime(const std::string& output) {
    const std::size_t units = output.rfind(" s  ");
    const std::size_t start = output.rfind("\033[?7l", units) + 5;
    return std::stod(output.substr(start, units - start));
}

TEST(Interactive, PauseStopsSimulatedTimeUntilResumed) {
    InteractiveSession session(e2e::firmwareImage("sample"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("LED [  ] off", 5s));
    session.send(kCtrlA + "p");
    ASSERT_TRUE(session.waitFor("PAUSED", 5s));
    std::this_thread::sleep_for(200ms);
    session.pump(10);
    const double paused = shownTime(session.output());
    std::this_thread::sleep_for(300ms);  // more than the tenth of a second between clock redraws
    session.pump(10);
    EXPECT_EQ(shownTime(session.output()), paused);
    session.send(kCtrlA + "p");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (shownTime(session.output()) == paused && std::chrono::steady_clock::now() < deadline) session.pump(10);
    EXPECT_GT(shownTime(session.output()), paused);
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// A firmware crash shows on the status line, and quitting then tells it and exits 3.
TEST(Interactive, CrashShowsAndIsToldAtQuit) {
    InteractiveSession session(e2e::firmwareImage("bus_fault_named"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("CRASHED (in a fault handler)", 5s)) << session.output();
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 3);
    EXPECT_NE(session.output().find("boardsim: the firmware crashed: it sits in the HardFault handler"),
              std::string::npos)
        << session.output();
}

// Ctrl-A r resets the board: the firmware starts again and greets once more.
TEST(Interactive, CtrlARResetsTheBoard) {
    InteractiveSession session(e2e::firmwareImage("uart_echo"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("uart echo ready", 5s)) << session.output();
    const std::size_t before = session.output().size();
    session.send(kCtrlA + "r");
    EXPECT_TRUE(session.waitFor("board reset", 5s, before)) << session.output();
    EXPECT_TRUE(session.waitFor("uart echo ready", 5s, before)) << session.output();
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// Ctrl-C alone stops the simulator; Ctrl-A c sends it to the board.
TEST(Interactive, CtrlACSendsCtrlCToTheBoard) {
    InteractiveSession session(e2e::firmwareImage("uart_echo"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("uart echo ready", 5s)) << session.output();
    const std::size_t before = session.output().size();
    session.send(kCtrlA + "c!");
    EXPECT_TRUE(session.waitFor("\x03!", 5s, before)) << session.output();
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// Quitting takes effect at once however slow or fast the pace (at --speed 0.001 a slice of
// 10 ms of simulated time would take ten seconds).
TEST(Interactive, QuitIsPromptAtAnyPace) {
    for (const std::vector<std::string>& pace :
         {std::vector<std::string>{"--speed", "0.001"}, {"--speed", "1"}, {"--fast"}}) {
        for (const bool bySignal : {false, true}) {
            InteractiveSession session(e2e::firmwareImage("sample"), pace);
            ASSERT_TRUE(session.started());
            ASSERT_TRUE(session.waitFor("LED [  ] off", 5s)) << pace[0];
            const auto asked = std::chrono::steady_clock::now();
            if (bySignal)
                kill(session.pid(), SIGTERM);
            else
                session.send(kCtrlA + "q");
            EXPECT_EQ(session.waitExit(5s), 0);
            // Generous for a loaded machine, and far below the seconds a slow pace would take.
            EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << pace.back() << (bySignal ? " SIGTERM" : " q");
        }
    }
}

// A pace the host cannot reach is shown on the status line with the pace achieved.
TEST(Interactive, StatusLineSaysWhenTheSimulationFallsBehind) {
    InteractiveSession session(e2e::firmwareImage("sample"), {"--speed", "1000000"});
    ASSERT_TRUE(session.started());
    EXPECT_TRUE(session.waitFor("behind: ", 10s)) << session.output();
    EXPECT_TRUE(session.waitFor("x of 1e+06x", 5s)) << session.output();
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// The pseudo-terminal's name as boardsim told it on stderr.
std::string ptyName(const std::string& text) {
    const std::string said = "boardsim: console on ";
    const std::size_t at = text.find(said);
    if (at == std::string::npos) return "";
    const std::size_t start = at + said.size();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// A program at the other end of the pseudo-terminal, as picocom or a serial tool would be.
class PtyPeer {
public:
    explicit PtyPeer(const std::string& name) : fd_(open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~PtyPeer() {
        if (fd_ >= 0) close(fd_);
    }
    bool opened() const { return fd_ >= 0; }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (received_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{fd_, POLLIN, 0};
            if (poll(&fd, 1, 10) > 0) {
                char buffer[256];
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    const std::string& received() const { return received_; }

private:
    int fd_;
    std::string received_;
};

// With --serial pty the terminal keeps the status line and the keys; the console is on the
// pseudo-terminal.
TEST(Interactive, SerialPtyCarriesTheConsoleWhileTheTerminalShowsTheStatus) {
    InteractiveSession session(e2e::firmwareImage("uart_echo"), {"--fast", "--serial", "pty"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("LED [  ] off", 5s)) << session.output();
    PtyPeer peer(ptyName(session.output()));
    ASSERT_TRUE(peer.opened()) << session.output();
    EXPECT_TRUE(peer.waitFor("uart echo ready\r\n", 5s)) << peer.received();
    peer.send("over the pty");
    EXPECT_TRUE(peer.waitFor("over the pty", 5s)) << peer.received();
    EXPECT_EQ(session.output().find("uart echo ready"), std::string::npos) << "the console is not on the terminal";
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

TEST(Batch, SerialPtyCarriesTheConsoleOfABatchRun) {
    e2e::BackgroundBoardsim run({"--for", "100000s", "--serial", "pty", e2e::firmwareImage("uart_echo")});
    std::string name;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (name.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        name = ptyName(run.errorsSoFar());
    }
    PtyPeer peer(name);
    ASSERT_TRUE(peer.opened()) << name;
    EXPECT_TRUE(peer.waitFor("uart echo ready\r\n", 5s)) << peer.received();
    peer.send("batch");
    EXPECT_TRUE(peer.waitFor("batch", 5s)) << peer.received();
    run.signal(SIGTERM);
    const e2e::ProcessResult r = run.wait();
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(r.out.find("uart echo ready"), std::string::npos) << "the console is not on stdout";
}

// An input without end is read as the board takes it, and the session still quits on a signal.
TEST(Interactive, InputWithoutEndIsReadAsTheBoardTakesIt) {
    const e2e::ProcessResult r =
        e2e::runShell("timeout --preserve-status -k 5 1 " + e2e::shellQuote(BOARDSIM) + " --fast " +
                      e2e::shellQuote(e2e::firmwareImage("uart_echo")) + " </dev/zero");
    EXPECT_EQ(r.status, 0) << "ended by timeout's SIGTERM, not killed";
    EXPECT_EQ(r.out.rfind("uart echo ready\r\n", 0), 0u);
    EXPECT_GT(r.out.size(), 1000u) << "the zeros typed come back";
}

TEST(Interactive, InputThatIsNotATerminalIsTypedAsItComes) {
    const std::string input = e2e::writeTempFile("keys.txt", "hi\r" + kCtrlA + "q");
    const std::string command = std::string("'") + BOARDSIM + "' --fast '" + e2e::firmwareImage("uart_echo") + "' <'" +
                                input + "' >'" + input + ".out' 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // No status line on a stdout that is not a terminal; the firmware's output as sent.
    EXPECT_EQ(e2e::readFile(input + ".out"), "uart echo ready\r\nhi\r");
}

}  // namespace
