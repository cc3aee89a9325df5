#include "sim/debug/gdb_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/debug/packet_framing.h"

namespace sim::debug {

namespace {

using HostClock = std::chrono::steady_clock;

constexpr int kWaitSliceMs = 20;  // host time between two looks at the front end's keys while halted
constexpr std::size_t kReadChunk = 4096;
// The client's bytes go to the session this many at a time, so that the replies to one piece
// overshoot the output limit by little.
constexpr std::size_t kFeedSlice = 256;
// How long the last replies (to a detach, the exit) may take to leave before the client goes.
constexpr int kLastWordsMs = 500;
// A refused client's socket stays open this long, each of its packets answered with the
// refusal, which GDB shows as the remote's failure reply.
constexpr std::chrono::seconds kRefusalLinger{1};
constexpr std::string_view kRefusal = "E.boardsim serves one GDB client at a time, and another one is connected";

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Answers every packet a refused client has sent with the refusal; false once it has closed.
bool answerRefused(int fd, PacketReader& reader) {
    static const std::string refusal = "+" + framePacket(kRefusal);
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        for (ssize_t i = 0; i < got; ++i) {
            const std::optional<Received> r = reader.feed(buffer[i]);
            if (r && r->kind != Received::Kind::Ack && r->kind != Received::Kind::Nack &&
                r->kind != Received::Kind::Interrupt)
                ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
}

}  // namespace

GdbServer::GdbServer(Simulation& sim, const ListenAddress& address, std::ostream& notices)
    : sim_(sim), notices_(notices), target_(sim) {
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
        const int saved = errno;
        ::close(listener_);
        errno = saved;
        throw systemError("cannot listen for GDB on " + name);
    }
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
    for (const Refused& r : refused_) ::close(r.fd);
    ::close(listener_);
}

void GdbServer::onHalted() {
    Emulator& core = sim_.emulator();
    if (released_) {
        core.resumeFromDebug(false);
        return;
    }
    const std::optional<Emulator::DebugStop> stop = core.debugStop();
    if (stop && session_ && session_->running()) send(session_->stopped(stopEventOf(*stop)));
    while (core.debugStop() && !released_) {
        serve(kWaitSliceMs);
        // A resume and the interrupt read together: the core halted again before it ran on.
        if (core.debugStop() && session_ && session_->running())
            send(session_->stopped(stopEventOf(*core.debugStop())));
        waiting.emit();
    }
}

void GdbServer::serve(int timeoutMs) {
    process();
    pollfd fds[2] = {{listener_, POLLIN, 0}, {client_, 0, 0}};
    if (client_ >= 0) {
        if (input_.empty() && output_.size() < kOutputLimit) fds[1].events |= POLLIN;
        if (!output_.empty()) fds[1].events |= POLLOUT;
    }
    const nfds_t count = client_ >= 0 ? 2 : 1;
    // A resume in the bytes just handed over lets the run go on at once.
    const int wait = sim_.emulator().debugStop() ? timeoutMs : 0;
    if (::poll(fds, count, wait) > 0) {
        if (fds[0].revents & POLLIN) {
            if (client_ < 0)
                accept();
            else
                refuse();
        }
        if (count == 2 && client_ >= 0 && (fds[1].revents & POLLOUT)) flush();
        if (count == 2 && client_ >= 0 && (fds[1].events & POLLIN) && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[kReadChunk];
            const ssize_t got = ::recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                input_.append(buffer, static_cast<std::size_t>(got));
                process();
            } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                letGo({});  // gone: the core runs on without its breakpoints
            }
        }
    }
    if (fullSince_ && HostClock::now() - *fullSince_ >= kStallLimit)
        letGo("GDB client disconnected: it left " + std::to_string(output_.size() / 1024) +
              " KB of replies unread for " + std::to_string(kStallLimit.count()) + " s");
    std::erase_if(refused_, [](Refused& r) {
        if (answerRefused(r.fd, r.reader) && HostClock::now() - r.since < kRefusalLinger) return false;
        ::close(r.fd);
        return true;
    });
}

void GdbServer::process() {
    std::size_t taken = 0;
    while (session_ && taken < input_.size() && output_.size() < kOutputLimit) {
        const std::size_t n = std::min(kFeedSlice, input_.size() - taken);
        send(session_->receive(std::string_view(input_).substr(taken, n)));
        taken += n;
        if (session_ && session_->ended()) {
            flushWithin(kLastWordsMs);
            dropClient();
        }
    }
    if (session_)
        input_.erase(0, taken);
    else
        input_.clear();
}

void GdbServer::accept() {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client_ < 0) return;
    const int on = 1;
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    session_ = std::make_unique<GdbSession>(target_);
    // A client arriving while the core runs finds it halted, as attaching to a board halts it.
    if (!sim_.emulator().debugStop()) sim_.emulator().requestDebugStop();
}

void GdbServer::refuse() {
    const int other = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (other < 0) return;
    refused_.push_back({other, HostClock::now(), PacketReader(GdbSession::kPacketSize)});
    notices_ << "boardsim: refused a second GDB client: one is connected" << std::endl;
}

void GdbServer::send(const std::string& bytes) {
    if (client_ < 0 || bytes.empty()) return;
    output_ += bytes;
    flush();
}

void GdbServer::flush() {
    while (client_ >= 0 && !output_.empty()) {
        const ssize_t n = ::send(client_, output_.data(), output_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return letGo({});
        output_.erase(0, static_cast<std::size_t>(n));
    }
    if (output_.size() < kOutputLimit)
        fullSince_.reset();
    else if (!fullSince_)
        fullSince_ = HostClock::now();
}

void GdbServer::flushWithin(int timeoutMs) {
    const auto until = HostClock::now() + std::chrono::milliseconds(timeoutMs);
    while (client_ >= 0 && !output_.empty() && HostClock::now() < until) {
        pollfd p{client_, POLLOUT, 0};
        if (::poll(&p, 1, kWaitSliceMs) > 0) flush();
    }
}

void GdbServer::dropClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    session_.reset();
    input_.clear();
    output_.clear();
    fullSince_.reset();
}

void GdbServer::letGo(const std::string& why) {
    if (!why.empty()) notices_ << "boardsim: " << why << std::endl;
    dropClient();
    target_.release();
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
        flushWithin(kLastWordsMs);
    }
    dropClient();
}

}  // namespace sim::debug
