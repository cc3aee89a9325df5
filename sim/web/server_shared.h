#pragma once
// What the web server and its connections share, inside sim/web: the page's folder, the front
// end's handlers, the origins allowed to open a WebSocket and the open pages. The server and its
// HTTP side (web_server.cpp) and the WebSocket (websocket_handshake.cpp, websocket_messages.cpp)
// are compiled apart, each with only its part of Boost.Beast.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sim/web/origin.h"
#include "sim/web/web_server.h"

namespace sim::web {

// An open page's WebSocket, as the server reaches it.
class PageConnection {
public:
    virtual ~PageConnection() = default;
    virtual void send(std::string text) = 0;
    virtual void abort() = 0;  // drops the connection at once
};

struct WebServer::Shared {
    std::filesystem::path assets;
    Handlers handlers;
    std::optional<OriginPolicy> origins;
    std::map<ClientId, std::weak_ptr<PageConnection>> clients;
    ClientId nextClient = 1;
};

using WebRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Completes the WebSocket handshake of `request`; the page is open once it has.
void acceptWebSocket(boost::asio::ip::tcp::socket socket, const WebRequest& request,
                     std::shared_ptr<WebServer::Shared> shared);

}  // namespace sim::web
