#pragma once
// The HTTP and WebSocket server of the browser front end: it serves the page's files from one
// folder and keeps one WebSocket for each open page. It runs on the io_context it is given, so
// that the front end can drive the network and the simulation from one thread.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sim::web {

using ClientId = std::uint64_t;

class WebServer {
public:
    // A page's message longer than this closes its connection.
    static constexpr std::size_t kLongestMessage = 4096;
    // Text queued for a page that does not read it; beyond this the page is dropped.
    static constexpr std::size_t kLongestBacklog = 16u << 20;

    struct Handlers {
        std::function<void(ClientId)> opened;  // a page's WebSocket is open
        // A text message from a page; false when it is not understood, and that page is dropped.
        std::function<bool(ClientId, std::string_view)> received;
        std::function<void(ClientId)> closed;
    };

    // Listens on `at` (port 0: any free port); throws std::runtime_error when it cannot.
    WebServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, std::filesystem::path assets,
              Handlers handlers);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    boost::asio::ip::tcp::endpoint endpoint() const;
    void send(ClientId client, std::string text);
    void broadcast(const std::string& text);
    std::size_t clients() const;

    struct Shared;  // what the server and its connections share

private:
    class Listener;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Listener> listener_;
};

}  // namespace sim::web
