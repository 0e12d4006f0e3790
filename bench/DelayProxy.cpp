// A TCP proxy that holds every chunk of data for a fixed time before passing
// it on, in both directions: a network round trip of twice that delay between
// a client and a server on loopback (the kernel's traffic shaping is not
// available on the machines the benchmarks run on).
//
// It also counts round trips: a round trip begins each time the client sends
// after the server last spoke (or first), which is what a client waits for.
// With COUNTER_FILE, the total of all connections is kept there as one
// native 64-bit integer, so that a benchmark can read it between its steps.
//
// Usage: delay_proxy LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS [COUNTER_FILE]
// Runs until killed; one pair of threads per connection.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<unsigned long long> localTrips{0};
std::atomic<unsigned long long> *trips = &localTrips;

// Who spoke last on a connection: a client chunk after the server's is a new trip.
struct Turns {
    std::atomic<int> last{0}; // 0 nobody yet, 1 client, 2 server
    std::atomic<unsigned long long> count{0};

    void spoke(bool client)
    {
        const int now = client ? 1 : 2;
        const int before = last.exchange(now);
        if (client && before != 1) {
            count.fetch_add(1);
            trips->fetch_add(1);
        }
    }
};

struct Chunk {
    Clock::time_point due;
    std::vector<char> data; // empty: the sender closed its side
};

// One direction of a connection: a reader stamps each chunk with the time it
// may leave, a writer sends it then. Chunks keep their order.
class Pipe {
public:
    Pipe(int from, int to, std::chrono::microseconds delay, Turns &turns, bool fromClient)
        : m_from(from), m_to(to), m_delay(delay), m_turns(turns), m_fromClient(fromClient)
    {
    }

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
            if (n > 0) {
                c.data.assign(buffer.begin(), buffer.begin() + n);
                m_turns.spoke(m_fromClient);
            }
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
    Turns &m_turns;
    bool m_fromClient;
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
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS [COUNTER_FILE]\n", argv[0]);
        return 2;
    }
    if (argc == 6) {
        const int fd = ::open(argv[5], O_RDWR | O_CREAT | O_TRUNC, 0644);
        void *map = MAP_FAILED;
        if (fd >= 0 && ::ftruncate(fd, sizeof(unsigned long long)) == 0)
            map = ::mmap(nullptr, sizeof(unsigned long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            std::perror("delay_proxy: counter file");
            return 1;
        }
        trips = new (map) std::atomic<unsigned long long>(0);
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
            Turns turns;
            Pipe up(client, target, delay, turns, true);
            Pipe down(target, client, delay, turns, false);
            std::thread t([&up] { up.run(); });
            down.run();
            t.join();
            std::fprintf(stderr, "delay_proxy: connection closed after %llu round trips\n", turns.count.load());
            ::close(client);
            ::close(target);
        }).detach();
    }
}
