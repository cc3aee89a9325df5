// uart1_echo end to end: boardsim with a terminal on UART1 on a pseudo-terminal, and a program at
// the other end of it that gets the greeting and every byte it sends back, a burst longer than the
// UART's FIFOs and the echo's ring included; the console stays silent.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "process.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

TEST(Uart1Echo, EveryByteSentOverTheUart1PtyComesBack) {
    e2e::BackgroundBoardsim run({"--for", "100000s", "--serial", "UART1=pty", e2e::firmwareImage("uart1_echo")});
    std::string name;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (name.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        name = e2e::ptyName(run.errorsSoFar(), "boardsim: UART1 on ");
    }
    e2e::PtyPeer peer(name);
    ASSERT_TRUE(peer.opened()) << run.errorsSoFar();
    EXPECT_TRUE(peer.waitFor("uart1 echo ready\r\n", 5s)) << peer.received();
    peer.send("ping\r");
    EXPECT_TRUE(peer.waitFor("ready\r\nping\r", 5s)) << peer.received();
    std::string burst;
    for (int n = 0; n < 300; ++n) burst.push_back(static_cast<char>('!' + n % 90));
    peer.send(burst);
    EXPECT_TRUE(peer.waitFor("ping\r" + burst, 10s)) << peer.received().size() << " bytes back";

    run.signal(SIGTERM);
    const e2e::ProcessResult r = run.wait();
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_NE(r.out.find("\"console_bytes\":0,"), std::string::npos) << "nothing on the console: " << r.out;
    EXPECT_NE(r.out.find("\"uart1_bytes\":323,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"uart1_lost\":0"), std::string::npos) << r.out;
}

}  // namespace
