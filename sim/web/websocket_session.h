#pragma once
// An open page's WebSocket: the handshake (websocket_handshake.cpp), and the messages it reads
// and writes and the close (websocket_messages.cpp), compiled apart so that no one translation
// unit instantiates all of Boost.Beast's WebSocket operations: each is a shorter job, and they
// build side by side.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "sim/web/server_shared.h"

namespace sim::web {

class WebSocketSession final : public PageConnection, public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<WebServer::Shared> shared)
        : ws_(std::move(socket)), shared_(std::move(shared)) {}

    void accept(const WebRequest& request);
    void send(std::string text) override;
    // Ends the connection with a close frame once the message being written has gone.
    void close(boost::beast::websocket::close_code code);
    // Drops the connection at once.
    void abort() override;

private:
    void read();
    void onRead(boost::beast::error_code error);
    void write();
    void sendClose();
    // The page is gone for the front end; told once.
    void finish();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    std::shared_ptr<WebServer::Shared> shared_;
    boost::beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    std::size_t backlog_ = 0;
    ClientId id_ = 0;
    bool closing_ = false;
    bool finished_ = false;
    boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
};

}  // namespace sim::web
