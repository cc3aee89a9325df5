// boardsim's interactive mode on a pseudo-terminal, as a user at a terminal sees it, and with
// stdin that is not a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

const std::string kCtrlA = "\x01";

class InteractiveSession {
public:
    explicit InteractiveSession(const std::string& image, std::vector<std::string> options = {"--fast"},
                                unsigned short columns = 100) {
        std::vector<std::string> args{"boardsim"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(image);
        start(BOARDSIM, args, columns);
    }
    // A shell command line run in the terminal, such as a pipeline.
    struct Shell {
        std::string command;
    };
    explicit InteractiveSession(const Shell& shell, unsigned short columns = 100) {
        start("/bin/sh", {"sh", "-c", shell.command}, columns);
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
    // The console's text as far as it has come after `from`, without the status line's drawings
    // (each between a cursor save and its restore).
    std::string console(std::size_t from = 0) const {
        std::string text;
        std::size_t at = from;
        while (at < output_.size()) {
            const std::size_t save = output_.find("\0337", at);
            text.append(output_, at, save == std::string::npos ? std::string::npos : save - at);
            if (save == std::string::npos) break;
            const std::size_t restore = output_.find("\0338", save);
            if (restore == std::string::npos) break;
            at = restore + 2;
        }
        return text;
    }
    bool waitForConsole(const std::string& text, std::chrono::milliseconds timeout, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (console(from).find(text) == std::string::npos) {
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
    void start(const char* program, std::vector<std::string> args, unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
};

// The rows of the latest status line drawn after `from` that holds `text`, as the screen shows
// them (control sequences left out); empty when there is none.
std::vector<std::string> statusRows(const std::string& output, const std::string& text, std::size_t from = 0) {
    const std::size_t at = output.rfind(text);
    if (at == std::string::npos || at < from) return {};
    const std::size_t start = output.rfind("\033[?7l", at);
    const std::size_t end = output.find("\033[?7h", at);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::vector<std::string> rows;
    const std::string drawn = output.substr(start, end - start);
    for (std::size_t row = drawn.find("\033[2K"); row != std::string::npos; row = drawn.find("\033[2K", row + 1)) {
        const std::size_t next = drawn.find("\033[2K", row + 1);
        const std::string raw = drawn.substr(row + 4, next == std::string::npos ? std::string::npos : next - row - 4);
        std::string plain;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\033') {
                while (i < raw.size() && !std::isalpha(static_cast<unsigned char>(raw[i]))) ++i;
                continue;
            }
            plain.push_back(raw[i]);
        }
        rows.push_back(plain);
    }
    return rows;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += (text.empty() ? "" : " ") + row;
    return text;
}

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
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
    EXPECT_NE(session.output().rfind("\033[r"), std::string::npos) << "scroll region reset at exit";
}

// A status text longer than the terminal is wide takes more rows: the help whole at 60 columns,
// and a long message too.
TEST(Interactive, LongStatusTextWrapsOntoMoreRows) {
    constexpr unsigned short kColumns = 60;
    InteractiveSession session(e2e::firmwareImage("thermal"), {"--fast"}, kColumns);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("for help", 5s)) << session.output();
    session.send(kCtrlA + "x");
    ASSERT_TRUE(session.waitFor("--backspace del: DEL)", 5s)) << session.output();
    const std::vector<std::string> help = statusRows(session.output(), "Ctrl-A:");
    EXPECT_GE(help.size(), 2u);
    for (const std::string& row : help) EXPECT_LE(row.size(), kColumns) << row;
    for (const char* key : {"1 SW1", "2 SW2", "k KEY", "t SCENE", "g PIN", "r reset", "c Ctrl-C", "p pause", "q quit",
                            "Backspace sends BS"})
        EXPECT_NE(joined(help).find(key), std::string::npos) << key << " in " << joined(help);

    std::this_thread::sleep_for(3500ms);  // the help goes after three seconds
    const std::size_t before = session.output().size();
    session.send(kCtrlA + "thotspot 99,99\r");
    ASSERT_TRUE(session.waitFor("no pixel 99,99", 5s, before)) << session.output();
    const std::string message = joined(statusRows(session.output(), "no pixel 99,99", before));
    EXPECT_NE(message.find("e.g. ambient 20C, hotspot 12,16 45C, +"), std::string::npos) << message;
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// A board file's parts on the status line and on their keys: the button's key presses it, the
// dimmed LED shows its brightness, the buzzer its tone; the help names only this board's keys.
TEST(Interactive, ABoardFilesPartsShowOnTheStatusLineAndWorkByTheirKeys) {
    InteractiveSession session(
        e2e::firmwareImage("dimmer_tone"),
        {"--fast", "--board", std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/boards/dimmer_tone.json"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("LAMP \033[43m  \033[0m 25%", 5s)) << "in its colour: " << session.output();
    EXPECT_TRUE(session.waitFor("BTN up", 5s)) << session.output();
    EXPECT_TRUE(session.waitFor("BUZZ silent", 5s)) << session.output();
    std::size_t before = session.output().size();
    session.send(kCtrlA + "b");
    EXPECT_TRUE(session.waitFor("BUZZ 500.0 Hz", 5s, before)) << session.output();
    EXPECT_TRUE(session.waitFor("BTN DOWN", 5s, before)) << session.output();
    before = session.output().size();
    session.send(kCtrlA + "h");
    ASSERT_TRUE(session.waitFor("Backspace sends", 5s, before)) << session.output();
    const std::string help = joined(statusRows(session.output(), "Ctrl-A:", before));
    EXPECT_NE(help.find("Ctrl-A: b BTN, g PIN"), std::string::npos) << help;
    EXPECT_EQ(help.find("SW1"), std::string::npos) << "no switch of the board as it ships: " << help;
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// Ctrl-A t and Ctrl-A g show what is typed after them; Escape cancels, and Ctrl-A inside the
// line starts another command instead of going into the line.
TEST(Interactive, KeysThatTakeALineShowItAndCanBeLeft) {
    InteractiveSession session(e2e::firmwareImage("thermal"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("IR 25C spot 35C", 5s)) << session.output();
    session.send(kCtrlA + "tambient 2");
    EXPECT_TRUE(session.waitFor("Ctrl-A t SCENE: ambient 2_", 5s)) << session.output();
    session.send("\x1b");
    std::size_t before = session.output().size();
    EXPECT_TRUE(session.waitFor("Ctrl-A h for help", 5s, before)) << "cancelled: " << session.output();

    session.send(kCtrlA + "gPB0 hi");
    EXPECT_TRUE(session.waitFor("Ctrl-A g PIN: PB0 hi_", 5s)) << session.output();
    before = session.output().size();
    session.send(kCtrlA + "h");
    EXPECT_TRUE(session.waitFor("Ctrl-A:", 5s, before)) << session.output();
    session.send(kCtrlA + "tambient 20C\r");
    EXPECT_TRUE(session.waitFor("IR 20C spot 35C", 5s)) << session.output();
    EXPECT_EQ(session.output().find("unknown scene part"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("PB0 driven"), std::string::npos) << "the line left was not run";

    session.send(kCtrlA + "tambient 3" + kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0) << "Ctrl-A q quits from inside a line";
}

// The Backspace key of a terminal sends DEL; the board gets BS unless told otherwise, and the
// help says which.
TEST(Interactive, BackspaceKeyErasesOnTheBoardsConsole) {
    const struct {
        std::vector<std::string> options;
        bool erased;
    } cases[] = {
        {{"--fast"}, true},
        {{"--fast", "--backspace", "del"}, false},
    };
    for (const auto& c : cases) {
        InteractiveSession session(e2e::firmwareImage("lumapad"), c.options);
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.waitForConsole("\n\r>", 5s)) << session.output();
        const std::size_t before = session.output().size();
        session.send("color rex\x7f");
        ASSERT_TRUE(session.waitForConsole("color rex", 5s, before)) << session.output();
        session.send("d\r");
        if (c.erased) {
            EXPECT_TRUE(session.waitFor("LED \033[41m", 5s, before)) << "red: " << session.output();
            EXPECT_EQ(session.console(before).find("Command Help"), std::string::npos) << session.console(before);
        } else {
            EXPECT_TRUE(session.waitForConsole("> Command Help", 5s, before)) << session.console(before);
        }
        session.send(kCtrlA + "q");
        EXPECT_EQ(session.waitExit(5s), 0);
    }
}

// A paste faster than the firmware reads overruns its receive FIFO: the status line counts the
// bytes lost, and a delay between the characters lets every one arrive.
TEST(Interactive, LostTypedBytesShowAndACharacterDelayKeepsThem) {
    const std::string paste = "color green\rcolor blue\rcolor red\r";  // 33 characters
    const struct {
        std::vector<std::string> options;
        bool lost;
    } cases[] = {
        {{"--fast"}, true},
        {{"--fast", "--char-delay", "10ms"}, false},
    };
    for (const auto& c : cases) {
        InteractiveSession session(e2e::firmwareImage("lumapad"), c.options);
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.waitForConsole("\n\r>", 5s)) << session.output();
        const std::size_t before = session.output().size();
        session.send(paste);
        if (c.lost) {
            EXPECT_TRUE(session.waitFor("LOST 16 typed", 5s, before)) << session.output();
            EXPECT_EQ(session.console(before).find("color red\n\r>"), std::string::npos) << session.console(before);
        } else {
            // Every line is echoed and answered; nothing lost.
            EXPECT_TRUE(session.waitForConsole("color green\n\r>color blue\n\r>color red\n\r>", 10s, before))
                << session.console(before);
            EXPECT_EQ(session.output().find("LOST ", before), std::string::npos) << session.output();
        }
        session.send(kCtrlA + "q");
        EXPECT_EQ(session.waitExit(5s), 0);
    }
}

// An LED switched faster than the eye follows looks lit: the status line shows it so.
TEST(Interactive, StatusLineShowsTheLedAsTheEyeSeesIt) {
    InteractiveSession session(e2e::firmwareImage("lumaterm"), {"--speed", "1"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitForConsole("\n\r>", 5s)) << session.output();
    // lumaterm then lights green for about a tenth of each of its cycles, thousands a second.
    session.send("color green\r");
    ASSERT_TRUE(session.waitForConsole("color green\n\r>", 5s)) << session.output();
    session.send("blink 0\r");
    ASSERT_TRUE(session.waitForConsole("blink 0\n\r>", 5s)) << session.output();
    // The slow blink cycle under way ends first.
    ASSERT_TRUE(session.waitFor("LED \033[42m", 5s, session.output().size())) << session.output();
    const std::size_t from = session.output().size();
    std::this_thread::sleep_for(1s);  // about ten redraws of the clock
    session.pump(10);
    std::size_t draws = 0, dark = 0;
    for (std::size_t at = session.output().find("LED ", from); at != std::string::npos;
         at = session.output().find("LED ", at + 1)) {
        ++draws;
        if (session.output().compare(at, 12, "LED [  ] off") == 0) ++dark;
        const std::string green = "LED \033[42m    \033[0m green";
        EXPECT_EQ(session.output().compare(at, green.size(), green), 0) << session.output().substr(at, 30);
    }
    EXPECT_GE(draws, 3u) << session.output().substr(from);
    EXPECT_EQ(dark, 0u) << "of " << draws << " status lines: " << session.output().substr(from);
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(5s), 0);
}

// `boardsim ... | thermal-view` in a terminal: boardsim reads the keys from the terminal that
// thermal-view draws on, whose line feeds must still start their rows at the left.
TEST(Interactive, AProgramDrawingOnTheSameTerminalKeepsItsLineFeeds) {
    InteractiveSession session(InteractiveSession::Shell{e2e::shellQuote(BOARDSIM) + " --fast " +
                                                         e2e::shellQuote(e2e::firmwareImage("thermal")) + " | " +
                                                         e2e::shellQuote(THERMAL_VIEW)});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("frame 2:", 20s)) << session.output();
    EXPECT_TRUE(session.modes().c_oflag & OPOST);
    EXPECT_FALSE(session.modes().c_lflag & ICANON) << "boardsim still takes the keys one by one";
    const std::string& out = session.output();
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && out[at - 1] == '\r') << "a bare line feed at " << at;
    session.send(kCtrlA + "q");
    EXPECT_EQ(session.waitExit(10s), 0);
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
    const std::size_t start = output.rfind("\033[2K", units) + 4;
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
    // The cause shows on the status line as it happens.
    ASSERT_TRUE(session.waitFor("CRASHED (in a fault handler): it sits in the HardFault handler", 5s))
        << session.output();
    EXPECT_TRUE(session.waitFor("stacked PC 0x", 5s)) << session.output();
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

using e2e::ptyName;
using e2e::PtyPeer;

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

// Bytes piped in before Ctrl-A q reach the board, and the board answers, before the session ends.
TEST(Interactive, PipedInputReachesTheBoardBeforeItsQuit) {
    const e2e::ProcessResult r = e2e::runShell("printf 'color red\\r\\001q' | " + e2e::shellQuote(BOARDSIM) + " " +
                                               e2e::shellQuote(e2e::firmwareImage("lumapad")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(">color red\n\r>"), std::string::npos) << r.out;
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
