// The server: its listener, and the HTTP side of each connection up to a WebSocket's upgrade.
#include "sim/web/web_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

#include "sim/web/asset_path.h"
#include "sim/web/listen_address.h"
#include "sim/web/server_shared.h"

namespace sim::web {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Shared = WebServer::Shared;

namespace {

// A header beyond this many bytes makes the read fail, and onRead answers that with 400.
constexpr std::uint32_t kLongestHeader = 8192;
constexpr std::uint64_t kLongestRequestBody = 0;  // the page only ever GETs
// Restarted by each read(), so one deadline covers waiting for a request, reading it and writing
// its answer; an idle kept-alive connection ends by it too.
constexpr auto kHttpTimeout = std::chrono::seconds(30);
// Beast writes a version as major * 10 + minor, so 1.1 is 11. Used where a request failed to parse
// and has no version to echo.
constexpr unsigned kHttp11 = 11;

// Copies nothing: the result points into the request, which must outlive it.
std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// One HTTP connection, handling one request at a time: read, onRead, respond, then read again if
// the connection is kept. Nothing stores the session; the shared_ptr in each pending handler keeps
// it alive, so it goes, and its socket with it, once no operation is started.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, std::shared_ptr<Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {}

    void read() {
        // A Beast parser takes a single message, so each request needs a new one. buffer_ stays,
        // since it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(kLongestHeader);
        parser_->body_limit(kLongestRequestBody);
        stream_.expires_after(kHttpTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
    }

private:
    void onRead(beast::error_code error) {
        // The peer closed between requests, so there is nothing to answer.
        if (error == http::error::end_of_stream) {
            stream_.socket().shutdown(tcp::socket::shutdown_send, error);
            return;
        }
        if (error) {
            // A request too large or malformed gets an answer before the connection closes.
            if (error != beast::error::timeout && error != asio::error::operation_aborted)
                respond(status(http::status::bad_request, kHttp11), false);
            return;
        }
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) {
            // Browsers do not hold WebSockets to the same-origin rule, so a page from another site
            // could connect here; the Origin header is checked before the upgrade.
            if (!shared_->origins->allows(view(request[http::field::origin]), view(request[http::field::host]))) {
                respond(status(http::status::forbidden, request.version()), false);
                return;
            }
            // The HTTP deadline must not outlast the HTTP phase: an open page may stay connected
            // for hours, and the WebSocket stream sets its own timeouts.
            stream_.expires_never();
            acceptWebSocket(stream_.release_socket(), request, shared_);
            return;
        }
        respond(answer(request), request.keep_alive());
    }

    static http::response<http::string_body> status(http::status code, unsigned version) {
        http::response<http::string_body> response{code, version};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = std::string(http::obsolete_reason(code)) + "\n";
        return response;
    }

    // Maps the target to a file and loads it whole. A target that does not resolve and a file that
    // does not open both give 404; methods other than GET and HEAD give 405.
    http::response<http::string_body> answer(const http::request<http::string_body>& request) const {
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return status(http::status::method_not_allowed, request.version());
        const std::optional<std::filesystem::path> file = resolveAsset(shared_->assets, view(request.target()));
        if (!file) return status(http::status::not_found, request.version());
        std::ifstream in(*file, std::ios::binary);
        if (!in) return status(http::status::not_found, request.version());
        http::response<http::string_body> response{http::status::ok, request.version()};
        response.set(http::field::content_type, std::string(contentType(*file)));
        // The browser may store the file but must ask again before using it, so a changed page
        // shows on the next load.
        response.set(http::field::cache_control, "no-cache");
        response.set("X-Content-Type-Options", "nosniff");
        // Scripts and connections are limited to this server's own origin; only styles may be
        // inline.
        response.set("Content-Security-Policy",
                     "default-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'");
        // Read for HEAD as well, because its answer must state the length GET would send.
        const std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (request.method() == http::verb::get)
            response.body() = body;
        else
            response.content_length(body.size());
        return response;
    }

    void respond(http::response<http::string_body> response, bool keepAlive) {
        response.keep_alive(keepAlive);
        // prepare_payload derives Content-Length from the body, so it must not run on a HEAD
        // answer: for a 1200-byte file the body is empty, and the 1200 already set would become 0.
        // An empty file sent for GET has no length yet and gets 0 here.
        if (response.body().size() || !response.has_content_length()) response.prepare_payload();
        // async_write only refers to the message, so the handler holds it until the write ends.
        auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
        http::async_write(stream_, *shared,
                          [self = shared_from_this(), shared, keepAlive](beast::error_code error, std::size_t) {
                              // The next read starts only once this answer is out, which keeps
                              // answers in request order.
                              if (!error && keepAlive) self->read();
                              if (!keepAlive) self->stream_.socket().shutdown(tcp::socket::shutdown_send, error);
                          });
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Shared> shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

// Accepts connections and starts an HttpSession for each. accept() uses shared_from_this, so it
// can be called only after make_shared has returned, not from the constructor.
class WebServer::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, const tcp::endpoint& at, std::shared_ptr<Shared> shared)
        : acceptor_(io), shared_(std::move(shared)) {
        // Each step runs only if those before it succeeded, so the message reports the first
        // failure.
        boost::system::error_code error;
        acceptor_.open(at.protocol(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(at, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) throw std::runtime_error("cannot listen on " + web::describe(at) + ": " + error.message());
    }

    void accept() {
        acceptor_.async_accept([self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
            // An accept that succeeded just before stop() may still have its handler queued; the
            // is_open test keeps it from starting a session. Other errors concern one connection,
            // and accepting goes on.
            if (error == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
            if (!error) std::make_shared<HttpSession>(std::move(socket), self->shared_)->read();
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
    // Port 0 becomes a real port only when the listener binds, so the origins are set from its
    // endpoint. They must be set before accept(), as sessions dereference them.
    shared_->origins.emplace(at.address().to_string(), listener_->endpoint().port());
    listener_->accept();
}

WebServer::~WebServer() {
    // Whatever the io_context still runs for the sessions must not reach the front end.
    shared_->handlers = {};
    listener_->stop();
    // Iterates over a copy, because abort() makes the session erase itself from clients.
    for (const auto& [id, session] : std::map(shared_->clients))
        if (const auto s = session.lock()) s->abort();
}

tcp::endpoint WebServer::endpoint() const { return listener_->endpoint(); }

// Does nothing for a page already gone. The map holds weak pointers, so it does not keep a session
// alive.
void WebServer::send(ClientId client, std::string text) {
    const auto found = shared_->clients.find(client);
    if (found == shared_->clients.end()) return;
    if (const auto session = found->second.lock()) session->send(std::move(text));
}

void WebServer::broadcast(const std::string& text) {
    // A copy again: a send that exceeds the backlog limit closes that page and erases it from
    // clients.
    for (const auto& [id, session] : std::map(shared_->clients))
        if (const auto s = session.lock()) s->send(text);
}

// Counts pages from the end of their handshake until they finish.
std::size_t WebServer::clients() const { return shared_->clients.size(); }

}  // namespace sim::web
