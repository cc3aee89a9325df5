// boardsim's interactive mode on a pseudo-terminal, as a user at a terminal sees it, and with
// stdin that is not a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "process.h"

namespace {

using namespace std::chrono_literals;

const std::string kCtrlA = "\x01";

class InteractiveSession {
public:
    explicit InteractiveSession(const std::string& image) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 100;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            execl(BOARDSIM, "boardsim", "--fast", image.c_str(), static_cast<char*>(nullptr));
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
    session.send(kCtrlA + "k5");
    EXPECT_TRUE(session.waitFor("no keypad on this board image", 5s, before));
    session.send(kCtrlA + "x");
    EXPECT_TRUE(session.waitFor("Ctrl-A then: 1/2 toggle SW1/SW2", 5s, before));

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

TEST(Interactive, InputThatIsNotATerminalIsTypedAsItComes) {
    const std::string input = e2e::writeTempFile("keys.txt", "hi\r" + kCtrlA + "q");
    const std::string command = std::string("'") + BOARDSIM + "' --fast '" + e2e::firmwareImage("uart_echo") +
                                "' <'" + input + "' >'" + input + ".out' 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // No status line on a stdout that is not a terminal; the firmware's output as sent.
    EXPECT_EQ(e2e::readFile(input + ".out"), "uart echo ready\r\nhi\r");
}

}  // namespace
