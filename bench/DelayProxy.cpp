// A TCP proxy that holds every chunk of data for a fixed time before passing
// it on, in both directions: a network round trip of twice that delay between
// a client and a server on loopback (the kernel's traffic shaping is not
// available on the machines the benchmarks run on).
//
// Usage: delay_proxy LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS
// Runs until killed; one pair of threads per connection.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::vector<char> data; // empty: the sender closed its side
};

// One direction of a connection: a reader stamps each chunk with the time it
// may leave, a writer sends it then. Chunks keep their order.
class Pipe {
public:
    Pipe(int from, int to, std::chrono::microseconds delay) : m_from(from), m_to(to), m_delay(delay) {}

    void run()
    {
        std::thread writer([this] { write(); });
        read();
        writer.join();
    }

private:
    void read()
    {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::recv(m_from, buffer.data(), buffer.size(), 0);
            Chunk c{Clock::now() + m_delay, {}};
            if (n > 0)
                c.data.assign(buffer.begin(), buffer.begin() + n);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.push_back(std::move(c));
            }
            m_ready.notify_one();
            if (n <= 0)
                return;
        }
    }

    void write()
    {
        for (;;) {
            Chunk c;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty(); });
                c = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::this_thread::sleep_until(c.due);
            if (c.data.empty()) {
                ::shutdown(m_to, SHUT_WR);
                return;
            }
            size_t sent = 0;
            while (sent < c.data.size()) {
                const ssize_t n = ::send(m_to, c.data.data() + sent, c.data.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    ::shutdown(m_from, SHUT_RD);
                    return;
                }
                sent += size_t(n);
            }
        }
    }

    int m_from, m_to;
    std::chrono::microseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk> m_queue;
};

int connectTo(const char *host, const char *port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (::getaddrinfo(host, port, &hints, &res) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = res; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(res);
    return fd;
}

void noDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS\n", argv[0]);
        return 2;
    }
    const int listenPort = std::atoi(argv[1]);
    const char *targetHost = argv[2];
    const char *targetPort = argv[3];
    const auto delay = std::chrono::microseconds(long(std::atof(argv[4]) * 1000));

    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(listenPort));
    if (::bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(server, 16) != 0) {
        std::perror("delay_proxy: listen");
        return 1;
    }
    std::fprintf(stderr, "delay_proxy: 127.0.0.1:%d -> %s:%s, %.3f ms each way\n", listenPort, targetHost, targetPort,
                 delay.count() / 1000.0);
    for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        const int target = connectTo(targetHost, targetPort);
        if (target < 0) {
            ::close(client);
            continue;
        }
        noDelay(client);
        noDelay(target);
        std::thread([client, target, delay] {
            Pipe up(client, target, delay);
            Pipe down(target, client, delay);
            std::thread t([&up] { up.run(); });
            down.run();
            t.join();
            ::close(client);
            ::close(target);
        }).detach();
    }
}
