// dma_uart end to end: with a file's terminal on UART1, the file holds the message the µDMA moved,
// byte for byte, and the console holds nothing but the count of bytes moved.
#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace {

TEST(DmaUart, TheMessageGoesToUart1AndTheConsoleTellsItsLength) {
    const std::string file = e2e::tempPath("dma_uart1.txt");
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--serial", "UART1=file:" + file, "--for", "20ms", e2e::firmwareImage("dma_uart")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::readFile(file), "Sent by the uDMA, four bytes a request, while the processor waits.\r\n");
    EXPECT_EQ(r.out, "uDMA moved 68 bytes\r\n");
}

}  // namespace
