/*
 * Turns an upgraded HTTP connection into a registered page: the limits are set before the
 * handshake, and only its success gives the session an id and starts reading. A failed handshake
 * drops the last reference, so the front end never hears of it.
 */
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "sim/web/websocket_session.h"

namespace sim::web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

void WebSocketSession::accept(const WebRequest& request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(WebServer::kLongestMessage);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) return;
        self->id_ = self->shared_->nextClient++;
        self->shared_->clients[self->id_] = self;
        // Called after registration, so the handler can already send to this id.
        if (self->shared_->handlers.opened) self->shared_->handlers.opened(self->id_);
        self->read();
    });
}

void acceptWebSocket(tcp::socket socket, const WebRequest& request, std::shared_ptr<WebServer::Shared> shared) {
    std::make_shared<WebSocketSession>(std::move(socket), std::move(shared))->accept(request);
}

}  // namespace sim::web
