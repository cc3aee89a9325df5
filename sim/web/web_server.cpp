#include "sim/web/web_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <map>
#include <stdexcept>

#include "sim/web/listen_address.h"
#include "sim/web/server_shared.h"

namespace sim::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class WebServer::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, const tcp::endpoint& at, std::shared_ptr<Shared> shared)
        : acceptor_(io), shared_(std::move(shared)) {
        boost::system::error_code error;
        acceptor_.open(at.protocol(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(at, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) throw std::runtime_error("cannot listen on " + web::describe(at) + ": " + error.message());
    }

    void accept() {
        acceptor_.async_accept([self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
            if (!error) serveHttp(std::move(socket), self->shared_);
            self->accept();
        });
    }

    void stop() {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
    }

    tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }

private:
    tcp::acceptor acceptor_;
    std::shared_ptr<Shared> shared_;
};

WebServer::WebServer(asio::io_context& io, const tcp::endpoint& at, std::filesystem::path assets, Handlers handlers)
    : shared_(std::make_shared<Shared>()) {
    shared_->assets = std::move(assets);
    shared_->handlers = std::move(handlers);
    listener_ = std::make_shared<Listener>(io, at, shared_);
    shared_->origins.emplace(at.address().to_string(), listener_->endpoint().port());
    listener_->accept();
}

WebServer::~WebServer() {
    // Whatever the io_context still runs for the sessions must not reach the front end.
    shared_->handlers = {};
    listener_->stop();
    for (const auto& [id, session] : std::map(shared_->clients))
        if (const auto s = session.lock()) s->abort();
}

tcp::endpoint WebServer::endpoint() const { return listener_->endpoint(); }

void WebServer::send(ClientId client, std::string text) {
    const auto found = shared_->clients.find(client);
    if (found == shared_->clients.end()) return;
    if (const auto session = found->second.lock()) session->send(std::move(text));
}

void WebServer::broadcast(const std::string& text) {
    for (const auto& [id, session] : std::map(shared_->clients))
        if (const auto s = session.lock()) s->send(text);
}

std::size_t WebServer::clients() const { return shared_->clients.size(); }

}  // namespace sim::web
