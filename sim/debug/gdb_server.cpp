/*
 * Serves one GDB client over TCP from the simulation's own thread. A periodic poll looks at the
 * socket without waiting while the core runs; once the core halts, onHalted() loops over serve()
 * until the core is resumed or release() is called. serve() either accepts a client or passes its
 * bytes to the session and sends back what that returns. client_ and session_ are set up and
 * cleared together, so code that may have dropped the client must test session_ again before using
 * it.
 */
#include "sim/debug/gdb_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim::debug {

namespace {

constexpr int kWaitSliceMs = 20;  // host time between two looks at the front end's keys while halted
constexpr std::size_t kReadChunk = 4096;

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

GdbServer::GdbServer(Simulation& sim, const ListenAddress& address) : sim_(sim), target_(sim) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw systemError("cannot open a socket for the GDB server");
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(address.port);
    where.sin_addr.s_addr = htonl(address.ipv4());
    const std::string name = address.host + ":" + std::to_string(address.port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener_, 1) != 0) {
        // close() may overwrite errno, and systemError() reads it, so the reason for the failure
        // is put back before throwing.
        const int saved = errno;
        ::close(listener_);
        errno = saved;
        throw systemError("cannot listen for GDB on " + name);
    }
    // Asking for port 0 lets the system choose one, so the real number is read back from the bound
    // socket.
    socklen_t length = sizeof where;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);

    sim_.emulator().setFaultCatch(true);
    sim_.emulator().requestDebugStop();  // the core waits at the reset vector
    halted_ = sim_.debugHalted.subscribe([this] { onHalted(); });
    polling_ = sim_.every(kPollInterval, [this] { serve(0); });
}

GdbServer::~GdbServer() {
    dropClient();
    ::close(listener_);
}

void GdbServer::onHalted() {
    Emulator& core = sim_.emulator();
    // After release() nobody is left to resume the core, so a later halt is undone at once instead
    // of waiting here.
    if (released_) {
        core.resumeFromDebug(false);
        return;
    }
    const std::optional<Emulator::DebugStop> stop = core.debugStop();
    // Only a client that resumed the core is owed a stop reply. One that has just attached has a
    // session that is not running, and learns the state by asking with '?'.
    if (stop && session_ && session_->running()) send(session_->stopped(stopEventOf(*stop)));
    // Either condition can change inside the loop: serve() may resume the core, and a handler of
    // waiting may call release().
    while (core.debugStop() && !released_) {
        serve(kWaitSliceMs);
        waiting.emit();
    }
}

void GdbServer::serve(int timeoutMs) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {client_, POLLIN, 0}};
    const nfds_t count = client_ >= 0 ? 2 : 1;
    if (::poll(fds, count, timeoutMs) <= 0) return;
    if (client_ < 0 && (fds[0].revents & POLLIN)) {
        accept();
        return;
    }
    if (client_ < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buffer[kReadChunk];
    const ssize_t got = ::recv(client_, buffer, sizeof buffer, 0);
    // Zero means the client closed the connection and a negative result means an error; both end
    // the session.
    if (got <= 0) {
        dropClient();  // gone: the core runs on without its breakpoints
        target_.release();
        return;
    }
    send(session_->receive(std::string_view(buffer, static_cast<std::size_t>(got))));
    // send() may have dropped the client and its session, hence the first test. A detach reply has
    // gone out by the time the connection closes here.
    if (session_ && session_->ended()) dropClient();
}

void GdbServer::accept() {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // client_ stays negative on failure, so a later serve() can try again.
    if (client_ < 0) return;
    const int on = 1;
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    session_ = std::make_unique<GdbSession>(target_);
    // A client arriving while the core runs finds it halted, as attaching to a board halts it.
    if (!sim_.emulator().debugStop()) sim_.emulator().requestDebugStop();
}

void GdbServer::send(const std::string& bytes) {
    std::size_t sent = 0;
    // The kernel may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns
    // a closed connection into an error return instead of a SIGPIPE that would end the process.
    while (client_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            dropClient();
            target_.release();
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Can be called twice in a row: the second call finds client_ at -1 and no session.
void GdbServer::dropClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    session_.reset();
}

void GdbServer::release() {
    released_ = true;
    target_.release();
}

void GdbServer::finish(int status) {
    if (session_) {
        StopEvent exited{StopEvent::Kind::Exited};
        exited.status = status;
        send(session_->stopped(exited));
    }
    dropClient();
}

}  // namespace sim::debug
