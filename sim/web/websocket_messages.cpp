/*
 * Carries a page's messages both ways and ends its connection. One read is pending at a time, each
 * starting the next, while outgoing texts queue behind the single write Beast allows. Every ending
 * passes through finish(), which unregisters the page before reporting it closed.
 */
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <iterator>

#include "sim/web/websocket_session.h"

namespace sim::web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

void WebSocketSession::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void WebSocketSession::onRead(beast::error_code error) {
    // An oversized or broken frame ends here too: the stream has already failed the connection.
    if (error || closing_) {
        finish();
        return;
    }
    const std::string message = beast::buffers_to_string(buffer_.data());
    // Beast appends to the buffer, so the next message would otherwise follow this one.
    buffer_.consume(buffer_.size());
    const auto& received = shared_->handlers.received;
    if (!ws_.got_text() || !received || !received(id_, message)) {
        close(websocket::close_code::policy_error);
        return;
    }
    read();
}

void WebSocketSession::send(std::string text) {
    if (closing_) return;
    backlog_ += text.size();
    if (backlog_ > WebServer::kLongestBacklog) {
        close(websocket::close_code::policy_error);
        return;
    }
    queue_.push_back(std::move(text));
    // A size of 1 means no write was running; otherwise its handler takes the next text.
    if (queue_.size() == 1) write();
}

void WebSocketSession::close(websocket::close_code code) {
    if (closing_) return;
    closing_ = true;
    closeCode_ = code;
    finish();
    // The front text may be in the middle of a write that refers to its memory, so it stays;
    // write()'s handler then sends the close frame.
    if (!queue_.empty()) queue_.erase(std::next(queue_.begin()), queue_.end());
    if (queue_.empty()) sendClose();
}

void WebSocketSession::abort() {
    closing_ = true;
    finish();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

void WebSocketSession::write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
        // Text counts towards the backlog until it is fully written.
        self->backlog_ -= self->queue_.front().size();
        self->queue_.pop_front();
        if (error) {
            self->finish();
            return;
        }
        if (!self->queue_.empty())
            self->write();
        else if (self->closing_)
            self->sendClose();
    });
}

void WebSocketSession::sendClose() {
    ws_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) {});
}

void WebSocketSession::finish() {
    // An id of 0 means the page was never registered.
    if (finished_ || id_ == 0) return;
    finished_ = true;
    shared_->clients.erase(id_);
    if (shared_->handlers.closed) shared_->handlers.closed(id_);
}

}  // namespace sim::web
