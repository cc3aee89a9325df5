/*
 * Drives the web server through real loopback sockets and checks file requests, refusals and
 * WebSocket messages in both directions. The server's io_context runs on a thread of its own,
 * while the test thread makes blocking client calls. The handlers leave their results in a list
 * under a mutex and in two atomic counters, which the tests poll until the expected state appears.
 * Once the thread runs, calls on the server object are posted to it, up to and including its
 * destruction.
 */
#include "sim/web/web_server.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace sim::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using WebSocket = websocket::stream<tcp::socket>;

// A server on a free loopback port, run by its own thread, serving a small asset folder that has
// a secret beside it; every page's messages are recorded, and "bad" is one it does not understand.
class Server : public testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("web-server-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_ / "root");
        std::ofstream(base_ / "root" / "index.html") << "<!doctype html>";
        std::ofstream(base_ / "secret.txt") << "secret";
        fs::create_symlink(base_ / "secret.txt", base_ / "root" / "linked.txt");
        // Port 0 lets the system pick a free port, so test processes running side by side do not
        // collide.
        server_.emplace(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), base_ / "root",
                        WebServer::Handlers{
                            .opened = [this](ClientId) { ++opened_; },
                            .received =
                                [this](ClientId, std::string_view message) {
                                    // The handler runs on the server's thread while received()
                                    // reads the list from the test's thread.
                                    std::lock_guard lock(mutex_);
                                    received_.emplace_back(message);
                                    return message != "bad";
                                },
                            .closed = [this](ClientId) { ++closed_; },
                        });
        // The thread has not started yet, so the server can still be asked directly for the port
        // it was given.
        port_ = server_->endpoint().port();
        // run() returns once the context has no work left, so the server has to exist before the
        // thread starts.
        thread_ = std::thread([this] { io_.run(); });
    }

    // Runs `work` on the server's thread and waits for it.
    template <typename Work>
    auto onServer(Work work) {
        // The future hands back the result of the work, or rethrows its exception, on the calling
        // thread. Calling this from the server's own thread would wait forever, since the posted
        // task could not start.
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        asio::post(io_, [&task] { task(); });
        return result.get();
    }

    void TearDown() override {
        // The order matters: the server is destroyed on its own thread while the context still
        // runs. With stop() first, the posted reset would not run and the wait for it would not
        // end.
        onServer([this] { server_.reset(); });
        io_.stop();
        thread_.join();
        fs::remove_all(base_);
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    tcp::socket connect() {
        // The client sockets use a context that no thread runs, which is enough because their
        // calls are all synchronous.
        tcp::socket socket(client_);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        return socket;
    }

    // The status of a GET of `target`, sent byte for byte as given.
    unsigned get(const std::string& target) {
        tcp::socket socket = connect();
        // The request is written by hand so that a target such as /../secret.txt reaches the
        // server unchanged.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n\r\n";
        asio::write(socket, asio::buffer(request));
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        return response.result_int();
    }

    // A WebSocket opened with this Origin (and Host), or nullptr when the server refuses it.
    std::unique_ptr<WebSocket> open(const std::string& origin, std::string hostHeader = {}) {
        auto ws = std::make_unique<WebSocket>(connect());
        // A browser adds the Origin header itself; here the decorator puts it into the handshake
        // request.
        ws->set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
        beast::error_code error;
        // The overload with an error code reports a refused handshake as a value instead of
        // throwing.
        ws->handshake(hostHeader.empty() ? host() : hostHeader, "/ws", error);
        if (error) return nullptr;
        return ws;
    }
    std::unique_ptr<WebSocket> open() { return open("http://" + host()); }

    // True when the server ended the connection: the next read fails.
    static bool closedByServer(WebSocket& ws) {
        // The read blocks until a message or an error comes, so this is for connections that are
        // expected to end; a message arriving first gives false.
        beast::flat_buffer buffer;
        beast::error_code error;
        ws.read(buffer, error);
        return static_cast<bool>(error);
    }

    void waitFor(const std::function<bool()>& done) {
        // Handlers run some time after the client's call returns, so the condition is polled: 500
        // rounds of 10 ms give it about 5 seconds.
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(done());
    }

    std::vector<std::string> received() {
        // The copy is made under the lock, so the caller can look through it without holding the
        // mutex.
        std::lock_guard lock(mutex_);
        return received_;
    }

    fs::path base_;
    asio::io_context io_;
    asio::io_context client_;
    // Optional so that it can be built in SetUp and destroyed early, on the server's thread, in
    // TearDown.
    std::optional<WebServer> server_;
    unsigned short port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
    std::atomic<int> opened_ = 0;
    std::atomic<int> closed_ = 0;
};

TEST_F(Server, ServesTheAssetFolderAndNothingOutsideIt) {
    const std::pair<const char*, unsigned> cases[] = {
        {"/", 200},
        {"/index.html", 200},
        {"/nothere", 404},
        {"/../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/%2E%2E%2Fsecret.txt", 404},
        {"/..%5csecret.txt", 404},
        {"/linked.txt", 404},
        {"/index.html%00", 404},
    };
    for (const auto& [target, status] : cases) EXPECT_EQ(get(target), status) << target;
}

TEST_F(Server, AnswersOnlyReadsAndWellFormedRequests) {
    tcp::socket socket = connect();
    asio::write(socket, asio::buffer("POST / HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 0\r\n\r\n"));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result(), http::status::method_not_allowed);

    // A second connection carries the malformed request, and the GET at the end shows that the
    // server goes on answering after it.
    tcp::socket garbage = connect();
    asio::write(garbage, asio::buffer(std::string("NOT HTTP AT ALL\r\n\r\n")));
    http::response<http::string_body> refused;
    http::read(garbage, buffer, refused);
    EXPECT_EQ(refused.result(), http::status::bad_request);
    EXPECT_EQ(get("/"), 200);
}

TEST_F(Server, OpensWebSocketsOnlyForItsOwnPages) {
    const std::string port = std::to_string(port_);
    struct Case {
        std::string origin;
        std::string host;
        bool opens;
    };
    // An empty host stands for the server's real one, so those cases vary the origin alone.
    const Case cases[] = {
        {"http://127.0.0.1:" + port, "", true}, {"http://localhost:" + port, "localhost:" + port, true},
        {"http://evil.example", "", false},     {"http://evil.example:" + port, "evil.example:" + port, false},
        {"http://127.0.0.1:1", "", false},      {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(open(c.origin, c.host) != nullptr, c.opens) << c.origin << " " << c.host;
    // Two of the six cases open, and the count does not fall when their sockets are dropped.
    waitFor([&] { return opened_ == 2; });
}

TEST_F(Server, DeliversMessagesBothWays) {
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    // A handshake can finish on the client before the server has reported the page, so both must
    // be counted before the broadcast.
    waitFor([&] { return opened_ == 2; });
    first->write(asio::buffer(std::string("press SW1")));
    waitFor([&] { return received().size() == 1; });
    EXPECT_EQ(received()[0], "press SW1");

    onServer([this] { server_->broadcast("{\"to\":\"all\"}"); });
    for (WebSocket* ws : {first.get(), second.get()}) {
        beast::flat_buffer buffer;
        ws->read(buffer);
        EXPECT_EQ(beast::buffers_to_string(buffer.data()), "{\"to\":\"all\"}");
    }
}

// A page that sends what the server cannot take loses its connection; the others keep theirs.
TEST_F(Server, ABadMessageClosesOnlyThatConnection) {
    struct Case {
        const char* what;
        std::string message;
        bool binary;
    };
    // Each case breaks one rule: the first is a single byte over the limit, and the last holds
    // ordinary text that is refused for its binary frame type.
    const Case cases[] = {
        {"oversized", std::string(WebServer::kLongestMessage + 1, 'x'), false},
        {"not understood", "bad", false},
        {"binary", "press SW1", true},
    };
    auto bystander = open();
    ASSERT_TRUE(bystander);
    int closedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open();
        ASSERT_TRUE(page);
        page->binary(c.binary);
        page->write(asio::buffer(c.message));
        EXPECT_TRUE(closedByServer(*page));
        // closed_ adds up over the cases, so each round waits for exactly one more than the last;
        // a bystander closed as well would break the count.
        waitFor([&] { return closed_ == closedBefore + 1; });
        closedBefore = closed_;
    }
    bystander->write(asio::buffer(std::string("still here")));
    waitFor([&] { return !received().empty() && received().back() == "still here"; });
    // The three offending pages are gone, which leaves the bystander as the one client.
    EXPECT_EQ(onServer([this] { return server_->clients(); }), 1u);
}

TEST_F(Server, AClosedPageLeavesTheServerServing) {
    auto page = open();
    ASSERT_TRUE(page);
    page->close(websocket::close_code::normal);
    waitFor([&] { return closed_ == 1; });
    // Asked on the server's thread, where its list of clients can be read without a race.
    EXPECT_EQ(onServer([this] { return server_->clients(); }), 0u);
    EXPECT_TRUE(open());
    EXPECT_EQ(get("/"), 200);
}

}  // namespace
}  // namespace sim::web
