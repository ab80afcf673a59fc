// vextorm-board: the score board that counts a round only once its own verifier
// has played the round's replay again (docs/board.md, docs/board-protocol.md).
#include <arpa/inet.h>
#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "http.h"
#include "queue.h"
#include "service.h"
#include "storage.h"
#include "util.h"

using namespace board;

namespace {

const char usage[] =
    "usage: vextorm-board [--listen HOST:PORT] [--data DIR | --db postgresql://...] [--web DIR]\n"
    "                     [--allow-origin ORIGIN]... [--tls-cert FILE --tls-key FILE] [--workers N]\n"
    "       vextorm-board --worker [--db ...] [--workers N]\n"
    "       vextorm-board --hide ROUND | --unhide ROUND | --stats   [--data DIR | --db ...]\n"
    "Limits: --tickets-per-hour N (a token), --network-tickets-per-hour N (a /24 or /48),\n"
    "        --requests-per-second N (0: none), --connections-per-ip N, --bodies-mib N (all bodies at once),\n"
    "        --idle-seconds S (a silent connection is closed), --verify-seconds S, --lease-seconds S\n"
    "Tests only: --test-clock FILE, --test-seeds S1,S2,..., --test-verifier PATH\n";

struct Options {
    std::string listen = "127.0.0.1:8080", data, db, web, tls_cert, tls_key, hide, unhide, test_verifier;
    std::vector<std::string> origins;
    std::vector<uint32_t> seeds;
    bool worker = false, stats = false;
    // -1 means --workers was not given and main takes 1; 0 is a real answer, a process that
    // verifies nothing itself.
    int workers = -1;
    long tickets_per_hour = 30, network_tickets_per_hour = 600;
    double rps = 30, verify_seconds = 20, lease_seconds = 60;
    unsigned per_ip = 32;
    double bodies_mib = 64;
    unsigned idle_seconds = 10;
};

// Ends the process with status 1. Callers count on it not returning and go on as if the failed
// step had worked.
[[noreturn]] void fail(const std::string &line)
{
    std::fprintf(stderr, "vextorm-board: %s\n", line.c_str());
    std::exit(1);
}

bool read_file(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string own_dir()
{
    char path[PATH_MAX];
    // readlink writes no terminating NUL, hence the byte kept free for it.
    // /opt/board/vextorm-board gives /opt/board, where main looks for the verifier.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string p = path;
    return p.substr(0, p.rfind('/'));
}

// Where the SQLite file lives: --data, else $XDG_DATA_HOME/vextorm-board, else ~/.local/share.
std::string data_dir(const Options &o)
{
    if (!o.data.empty()) return o.data;
    const char *xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, so it cannot make the place depend on the directory
    // the board was started from.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vextorm-board";
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') fail("no data directory: give --data DIR (neither XDG_DATA_HOME nor HOME is set)");
    return std::string(home) + "/.local/share/vextorm-board";
}

void make_dirs(const std::string &dir)
{
    // Makes each parent in turn, as mkdir makes only one level. /a/b gives /a at i = 2 and /a/b at
    // i = 4; starting at 1 skips the leading slash, so no empty name is tried. A directory that is
    // already there is fine, as is one another process makes at the same moment.
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + part + ": " + std::strerror(errno));
    }
}

std::string storage_place(const Options &o)
{
    if (!o.db.empty()) return o.db;
    const std::string dir = data_dir(o);
    make_dirs(dir);
    return dir + "/board.db";
}

// The listening socket, bound here so a busy port is refused in one line.
int bind_listen(const std::string &where, std::string &shown)
{
    std::string host = where, port;
    // The last colon splits host from port, since an IPv6 host has colons of its own: [::1]:8080
    // gives [::1] and 8080, and the brackets come off below because getaddrinfo does not take
    // them.
    const size_t colon = where.rfind(':');
    if (colon == std::string::npos) fail("--listen takes HOST:PORT, e.g. 127.0.0.1:8080");
    host = where.substr(0, colon);
    port = where.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    // With AI_PASSIVE a null host means the wildcard address, so :8080 listens on all interfaces.
    // AI_NUMERICSERV refuses a service name such as http as the port.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        fail("--listen " + where + ": not an address and port");
    // Only the first address found is tried. SOCK_CLOEXEC keeps the socket out of programs the
    // board execs, which would otherwise hold the port open.
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0) {
        // Kept before freeaddrinfo, which may change errno.
        const int e = errno;
        freeaddrinfo(found);
        if (e == EADDRINUSE) fail("port " + port + " on " + host + " is in use; choose another");
        fail("cannot listen on " + where + ": " + std::strerror(e));
    }
    freeaddrinfo(found);
    if (listen(fd, 256) != 0) fail(std::string("listen: ") + std::strerror(errno));
    // The address is read back from the socket rather than taken from the option: with port 0 the
    // kernel picks the port, and shown must name the one it picked.
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    char text[INET6_ADDRSTRLEN] = "?";
    int bound = 0;
    if (a.ss_family == AF_INET) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        bound = ntohs(v4->sin_port);
        shown = std::string(text) + ":" + std::to_string(bound);
    } else {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        bound = ntohs(v6->sin6_port);
        shown = "[" + std::string(text) + "]:" + std::to_string(bound);
    }
    return fd;
}

// Reads the options left to right. A repeated option replaces the earlier value, except
// --allow-origin and --test-seeds, which add up. Checks that need two options wait until the loop
// is over, since the two may come in either order.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Moves i on to the value, so a branch may call it just once or it would eat the next
        // option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " takes a value");
            return argv[++i];
        };
        // The whole text must be a number: 5x leaves end at the x and fails. The range test is
        // written as a negation so that nan, for which both comparisons are false, is refused too.
        // Callers cast to whole numbers, so --workers 2.5 means 2.
        auto number = [&](double lo, double hi) {
            const std::string v = value();
            char *end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !(d >= lo && d <= hi)) fail(a + " takes a number from " +
                                                                          std::to_string(lo) + " to " + std::to_string(hi));
            return d;
        };
        if (a == "--help") {
            std::fputs(usage, stdout);
            std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
        } else if (a == "--version") {
            std::printf("vextorm-board %s\n", VEXTORM_VERSION);
            std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
        } else if (a == "--listen") o.listen = value();
        else if (a == "--data") o.data = value();
        else if (a == "--db") o.db = value();
        else if (a == "--web") o.web = value();
        else if (a == "--allow-origin") o.origins.push_back(value());
        else if (a == "--tls-cert") o.tls_cert = value();
        else if (a == "--tls-key") o.tls_key = value();
        else if (a == "--workers") o.workers = int(number(0, 64));
        else if (a == "--worker") o.worker = true;
        else if (a == "--hide") o.hide = value();
        else if (a == "--unhide") o.unhide = value();
        else if (a == "--stats") o.stats = true;
        else if (a == "--tickets-per-hour") o.tickets_per_hour = long(number(1, 1e9));
        else if (a == "--network-tickets-per-hour") o.network_tickets_per_hour = long(number(1, 1e9));
        else if (a == "--requests-per-second") o.rps = number(0, 1e9);
        else if (a == "--connections-per-ip") o.per_ip = unsigned(number(1, 100000));
        else if (a == "--bodies-mib") o.bodies_mib = number(1, 65536);
        else if (a == "--idle-seconds") o.idle_seconds = unsigned(number(1, 3600));
        else if (a == "--verify-seconds") o.verify_seconds = number(0.1, 3600);
        else if (a == "--lease-seconds") o.lease_seconds = number(1, 86400);
        else if (a == "--test-clock") set_test_clock(value());
        else if (a == "--test-verifier") o.test_verifier = value();
        else if (a == "--test-seeds") {
            std::stringstream list(value());
            for (std::string s; std::getline(list, s, ',');) o.seeds.push_back(uint32_t(std::stoul(s)));
            if (o.seeds.empty()) fail("--test-seeds takes numbers, e.g. 11,22,33");
        } else fail("unknown option " + a + "\n" + usage);
    }
    if (o.tls_cert.empty() != o.tls_key.empty()) fail("--tls-cert and --tls-key go together");
    if (!o.data.empty() && !o.db.empty()) fail("--data and --db are two places: give one");
    // A lease must outlast the longest verification, or a slow one would be taken twice.
    if (o.lease_seconds < o.verify_seconds + 1) o.lease_seconds = o.verify_seconds + 1;
    return o;
}

// sigwait takes signals that are held back by the thread's mask, so main must have blocked both
// with pthread_sigmask first; unblocked, they would end the process by their default action.
int wait_for_stop()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    int sig = 0;
    sigwait(&set, &sig);
    return sig;
}

}  // namespace

// Runs in one of three ways: a single storage command (--hide, --unhide, --stats) that exits, a
// worker process without HTTP, or the whole board. The storage is opened first for all of them.
// The objects are declared so that each outlives those that refer to it: storage and workers, then
// the service, then the server.
int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    const std::string place = storage_place(o);

    std::unique_ptr<Storage> storage;
    try {
        storage = open_storage(place);
    } catch (const std::exception &e) {
        fail(e.what());
    }
    if (!o.hide.empty() || !o.unhide.empty()) {
        const bool hide = !o.hide.empty();
        const long n = storage->set_listed(hide ? o.hide : o.unhide, !hide);
        if (n == 0) fail("no round " + (hide ? o.hide : o.unhide));
        std::printf("%s %ld round%s\n", hide ? "hidden" : "shown", n, n == 1 ? "" : "s");
        return 0;
    }
    if (o.stats) {
        const Stats s = storage->stats();
        std::printf("submissions:");
        if (s.by_state.empty()) std::printf(" none");
        for (size_t i = 0; i < s.by_state.size(); i++)
            std::printf("%s %s %ld", i ? "," : "", s.by_state[i].first.c_str(), s.by_state[i].second);
        std::printf("\nqueue: %ld pending, %ld being verified\n", s.queue, s.leased);
        std::printf("verifier: %ld runs, %.0f ms on average, %.0f ms at most\n", s.verified_runs, s.verify_ms_mean,
                    s.verify_ms_max);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    QueueConfig qc;
    const std::string verifier = o.test_verifier.empty() ? own_dir() + "/vextorm-verify" : o.test_verifier;
    if (access(verifier.c_str(), X_OK) != 0) fail("no verifier at " + verifier);
    qc.games[VEXTORM_VERSION] = verifier;
    qc.limits.wall_seconds = o.verify_seconds;
    qc.lease_ms = int64_t(o.lease_seconds * 1000);

    // The signals that stop the board go to the thread that waits for them alone.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // New threads inherit this mask, so it has to be set before the workers and the server start
    // theirs. The constructor of Workers starts none.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    // Called by each worker thread for a storage of its own, and again after an error there; place
    // is copied into it.
    Workers workers(qc, [place] { return open_storage(place); });
    const int worker_count = o.workers >= 0 ? o.workers : 1;
    if (o.worker) {
        workers.start(worker_count);
        // Only a SQLite path is logged by name; a --db address can hold a password.
        log_line("%d worker%s on %s", worker_count, worker_count == 1 ? "" : "s",
                 o.db.empty() ? place.c_str() : "PostgreSQL");
        wait_for_stop();
        workers.stop();
        return 0;
    }

    Config config;
    config.board_version = VEXTORM_VERSION;
    config.games = qc.games;
    config.test_seeds = o.seeds;
    config.tickets_per_token_hour = o.tickets_per_hour;
    config.tickets_per_prefix_hour = o.network_tickets_per_hour;
    config.allow_origins = o.origins;
    config.web_dir = o.web;
    // Gives the service a way to rouse an idle worker before idle_ms is out. It holds a reference,
    // so workers must live longer than service.
    Service service(config, *storage, [&workers] { workers.wake(); });

    HttpConfig hc;
    std::string shown;
    hc.listen_fd = bind_listen(o.listen, shown);
    hc.requests_per_second = o.rps;
    hc.connections_per_ip = o.per_ip;
    hc.bodies_most = size_t(o.bodies_mib * (1 << 20));
    hc.timeout_seconds = o.idle_seconds;
    hc.allow_origins = o.origins;
    if (!o.tls_cert.empty() && (!read_file(o.tls_cert, hc.tls_cert) || !read_file(o.tls_key, hc.tls_key)))
        fail("cannot read --tls-cert or --tls-key");
    HttpServer server(hc, service);
    std::string why;
    if (!server.start(why)) fail(why);
    workers.start(worker_count);
    // Printed once the server is up, and flushed, so a script reading a pipe can wait for this
    // line and learn the port.
    std::printf("%s://%s/\n", o.tls_cert.empty() ? "http" : "https", shown.c_str());
    std::fflush(stdout);

    const int sig = wait_for_stop();
    log_line("%s: finishing the requests in flight", sig == SIGTERM ? "SIGTERM" : "SIGINT");
    // The server goes first, with up to 10 seconds for its requests, which may still use the
    // storage and wake workers; stopping the workers then kills running verifiers and releases
    // their leases.
    server.stop(10000);
    workers.stop();
    return 0;
}
