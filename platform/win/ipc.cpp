/*
 * Lets windows be reached from other processes of the same user. A process that allocates a handle
 * creates a file named by that handle in a per-user directory, holding the path of the Unix socket
 * it listens on. A caller in another process reads that file, connects, writes a fixed-size
 * Request and waits for a Reply. On the serving side, one detached thread per connection decodes
 * each request and either answers at once or queues it to the window's thread, which answers
 * through the shared Connection. Both ends check that the peer runs as the same user, and only
 * messages that is_plain_message accepts cross over.
 */
#include "win/ipc.h"
#include "win/internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tv::win::ipc {

// One accepted connection, shared by its serving thread and by every SentMessage queued from it.
// The socket closes only when the last holder drops it, so an answer written later by a window's
// thread still has a descriptor. write_mu keeps replies from those threads whole.
struct Connection {
    int fd = -1;
    std::mutex write_mu;
    explicit Connection(int f) : fd(f) {}
    ~Connection() {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Wire format of one request, written and read whole as raw bytes: four 32-bit fields plus six
// 64-bit arguments, 64 bytes. hwnd carries the 32-bit handle, and args[0] and args[1] become
// wParam and lParam.
struct Request {
    std::uint32_t op;
    std::uint32_t hwnd;
    std::uint32_t msg;
    std::uint32_t reserved;
    std::int64_t args[6];
};
// Answer to one request, 16 bytes. ok 0 means the peer refused the request or could not run it.
struct Reply {
    std::int64_t result;
    std::uint32_t ok;
    std::uint32_t reserved;
};

// Loops over partial sends and EINTR. MSG_NOSIGNAL turns a vanished peer into a false return
// instead of SIGPIPE.
bool write_all(int fd, const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// A recv of 0 is the peer closing and counts as failure, so a partly read structure never returns
// true.
bool read_all(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// A directory of ours: created 0700 if missing, refused if someone else owns
// it, tightened if it is ours but open to others.
bool private_dir(const std::string& path) {
    // EEXIST is accepted because the checks below decide whether an existing path is usable.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a symbolic link at the path, so such a link fails the directory test.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Any group or other permission bit is removed, and failing to remove it rejects the
    // directory.
    if ((st.st_mode & 077) && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// Process-wide state guarded by mu: the shared directories, this process's listening socket and
// the handles it registered.
struct State {
    std::mutex mu;
    bool dir_done = false;
    std::string windows_dir;
    std::string sockets_dir;
    bool listening = false;
    std::string socket_path;
    int listen_fd = -1;
    std::set<std::uint32_t> handles; // entries this process created
    std::mt19937 rng{std::random_device{}()};
    // Last handle given out when no shared directory is usable; 0 until the first one.
    std::uint32_t local_next = 0;

    ~State() {
        // Leaving: take our entries and socket away so nobody waits on them.
        for (std::uint32_t h : handles)
            ::unlink((windows_dir + "/" + std::to_string(h)).c_str());
        if (!socket_path.empty())
            ::unlink(socket_path.c_str());
    }
};

State& st() {
    static State s;
    return s;
}

// Runs once per process even when it fails, because dir_done is set first. An empty windows_dir
// afterwards means there is no shared directory.
void ensure_dirs_locked() {
    State& s = st();
    if (s.dir_done)
        return;
    s.dir_done = true;
    // The runtime directory is used as given; only the fallback under /tmp is checked with
    // private_dir.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && *runtime) {
        base = runtime;
    } else {
        base = "/tmp/tarnvale-" + std::to_string(::geteuid());
        if (!private_dir(base))
            return;
    }
    std::string root = base + "/tarnvale";
    if (!private_dir(root) || !private_dir(root + "/windows") || !private_dir(root + "/sockets"))
        return;
    s.windows_dir = root + "/windows";
    s.sockets_dir = root + "/sockets";
}

// Serves one connection until the peer closes or a read falls short, and each request gets exactly
// one Reply. For the four queued operations the reply comes later from the window's thread, while
// this loop already reads the next request.
void serve(std::shared_ptr<Connection> conn) {
    Request req;
    while (read_all(conn->fd, &req, sizeof req)) {
        HWND hwnd = reinterpret_cast<HWND>(std::uintptr_t(req.hwnd));
        auto answer = [&](LRESULT r, bool ok) { reply(conn, r, ok); };
        switch (req.op) {
        case op_send:
        case op_show_window:
        case op_set_foreground:
        case op_set_window_pos: {
            // A non-plain send is refused with ok 0 before anything is queued.
            if (req.op == op_send && !is_plain_message(req.msg)) {
                answer(0, false);
                break;
            }
            auto m = std::make_shared<SentMessage>();
            m->op = req.op == op_send             ? SentOp::send
                    : req.op == op_show_window    ? SentOp::show_window
                    : req.op == op_set_foreground ? SentOp::set_foreground
                                                  : SentOp::set_window_pos;
            m->hwnd = hwnd;
            m->msg = req.msg;
            m->wp = WPARAM(req.args[0]);
            m->lp = LPARAM(req.args[1]);
            std::copy(req.args, req.args + 6, m->args);
            m->reply_conn = conn; // the window's thread writes the answer
            // No window thread will answer an operation that could not be queued, so the refusal
            // is written here.
            if (!queue_op(m))
                answer(0, false);
            break;
        }
        case op_post:
            // A post always replies with ok 1. Its result is 1 only when the message is plain and
            // post_to_window accepted it.
            answer(is_plain_message(req.msg) &&
                       post_to_window(hwnd, req.msg, WPARAM(req.args[0]), LPARAM(req.args[1])),
                   true);
            break;
        case op_is_window: {
            std::lock_guard lock(tree_mutex());
            answer(find_window(hwnd) ? 1 : 0, true);
            break;
        }
        default:
            answer(0, false);
            break;
        }
    }
}

// Runs for the life of the listener. EINTR and ECONNABORTED are retried, and any other accept
// error ends the loop. A peer running as another user is closed before any byte is read; every
// other peer gets its own serve thread.
void accept_loop(int listen_fd) {
    for (;;) {
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            !is_allowed_peer(unsigned(cred.uid), unsigned(::geteuid()))) {
            ::close(fd);
            continue;
        }
        std::thread(serve, std::make_shared<Connection>(fd)).detach();
    }
}

// Creates the listening socket once per process and needs sockets_dir, so ensure_dirs_locked must
// run first. For example, pid 4242 and a random value 0xbeef give the name "/4242-0000beef.sock".
bool ensure_listener_locked() {
    State& s = st();
    if (s.listening)
        return true;
    if (s.sockets_dir.empty())
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/%d-%08x.sock", int(::getpid()), unsigned(s.rng()));
    std::string path = s.sockets_dir + name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    // Any leftover file at this path was just unlinked, so bind does not fail on it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    s.listen_fd = fd;
    s.socket_path = path;
    s.listening = true;
    std::thread(accept_loop, fd).detach(); // lives as long as the process
    return true;
}

std::string entry_path(std::uint32_t h) {
    return st().windows_dir + "/" + std::to_string(h);
}

// Per-thread connections to other processes, by socket path.
struct ConnCache {
    // Thread-local, so these maps need no lock, and replies on a descriptor can only be for the
    // thread that sent on it.
    std::map<std::string, int> fds;
    std::map<std::uint32_t, std::string> owners; // handle -> socket, for handles that answered
    ~ConnCache() {
        for (auto& [path, fd] : fds)
            ::close(fd);
    }
    void drop(const std::string& path) {
        auto it = fds.find(path);
        if (it != fds.end()) {
            ::close(it->second);
            fds.erase(it);
        }
    }
};
thread_local ConnCache t_conns;

// Returns -1 with errno kept from connect, so callers can tell a dead owner (ECONNREFUSED, ENOENT)
// from other failures. A listener of another user gives EACCES.
int connect_to(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close may change errno, so it is saved and restored.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // The listener must be ours too: a socket of another user is never talked to.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        !is_allowed_peer(unsigned(cred.uid), unsigned(::geteuid()))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Returns the socket path in handle h's entry, or empty when there is no shared directory, no
// entry, or nothing readable. The state lock covers only building the path, not the file read. At
// most 511 bytes are read, cut at the first newline.
std::string read_entry(std::uint32_t h) {
    std::string path;
    {
        std::lock_guard lock(st().mu);
        ensure_dirs_locked();
        if (st().windows_dir.empty())
            return {};
        path = entry_path(h);
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[512];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return {};
    std::string s(buf, std::size_t(n));
    if (auto nl = s.find('\n'); nl != std::string::npos)
        s.resize(nl);
    return s;
}

// The owner is gone: remove its entry unless it was replaced meanwhile.
void remove_stale(std::uint32_t h, const std::string& socket) {
    // Re-reading first leaves the entry alone if another process has since claimed the handle with
    // its own socket.
    if (read_entry(h) != socket)
        return;
    std::lock_guard lock(st().mu);
    ::unlink(entry_path(h).c_str());
}

// Waits for the reply on `fd`, answering messages sent to this thread
// meanwhile, so two processes sending to each other do not deadlock.
bool wait_reply(int fd, Reply* out) {
    ThreadQueue& q = *current_queue();
    for (;;) {
        // The wake count is read before sent messages are answered, so a message arriving
        // meanwhile ends the sleep at once.
        const std::uint32_t seen = q.wakes.load(std::memory_order_acquire);
        process_sent_messages(q);
        pollfd p{fd, POLLIN, 0};
        q.sleep(seen, &p, -1);
        // Any event, hang-up included, goes to read_all, which fails on a closed peer instead of
        // looping.
        if (p.revents)
            return read_all(fd, out, sizeof *out);
    }
}

} // namespace

// Peers are accepted only under the caller's own effective uid.
bool is_allowed_peer(unsigned peer_uid, unsigned self_uid) {
    return peer_uid == self_uid;
}

namespace {
std::mutex g_local_mu;
// Message numbers registered through keep_message_in_process, guarded by g_local_mu.
std::set<unsigned>& local_only() {
    static std::set<unsigned> s;
    return s;
}
} // namespace

void keep_message_in_process(unsigned msg) {
    std::lock_guard lock(g_local_mu);
    local_only().insert(msg);
}

// At and above WM_USER a message crosses processes unless it was registered as in-process only.
// For example, WM_USER+5 passes until keep_message_in_process(WM_USER+5) is called. Below WM_USER
// only the listed messages pass.
bool is_plain_message(unsigned msg) {
    if (msg >= WM_USER) {
        std::lock_guard lock(g_local_mu);
        return !local_only().count(msg);
    }
    switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_HOTKEY:
    case WM_QUIT:
        return true;
    default:
        return false; // system messages with pointers or handles stay in their process
    }
}

// Empty when no shared directory could be set up.
std::string windows_directory() {
    std::lock_guard lock(st().mu);
    ensure_dirs_locked();
    return st().windows_dir;
}

// Claims a random handle by creating its entry with O_EXCL, so two processes never hold the same
// one. An EEXIST collision draws again, up to 1000 times, and any other open failure falls back to
// local handles.
bool allocate_handle(HWND* out, bool) {
    std::lock_guard lock(st().mu);
    State& s = st();
    ensure_dirs_locked();
    if (!s.windows_dir.empty() && ensure_listener_locked()) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            std::uint32_t h =
                (std::uniform_int_distribution<std::uint32_t>(0x20000, 0x7FFFFFFF)(s.rng)) & ~3u;
            int fd = ::open(entry_path(h).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            std::string line = s.socket_path + "\n";
            bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
            ::close(fd);
            // An entry without the whole socket line is removed rather than left for others to
            // read.
            if (!ok) {
                ::unlink(entry_path(h).c_str());
                break;
            }
            s.handles.insert(h);
            *out = reinterpret_cast<HWND>(std::uintptr_t(h));
            return true;
        }
    }
    // No usable per-user directory: handles stay unique within this process.
    if (!s.local_next)
        s.local_next = (s.rng() % 0x10000000u + 0x20000u) & ~3u;
    // Local handles step by 4 from a random start; for example, 0x20010 gives 0x20014, then
    // 0x20018. They have no entry, so remote_call in other processes finds nothing for them.
    s.local_next += 4;
    *out = reinterpret_cast<HWND>(std::uintptr_t(s.local_next));
    return true;
}

// Only handles in this process's set are unlinked. Erasing them keeps the State destructor from
// unlinking them again.
void release_handle(HWND hwnd) {
    auto h = std::uint32_t(reinterpret_cast<std::uintptr_t>(hwnd));
    std::lock_guard lock(st().mu);
    if (st().handles.erase(h))
        ::unlink(entry_path(h).c_str());
}

void reply(const std::shared_ptr<Connection>& conn, LRESULT result, bool ok) {
    Reply r{std::int64_t(result), ok ? 1u : 0u, 0};
    std::lock_guard lock(conn->write_mu);
    write_all(conn->fd, &r, sizeof r);
}

namespace {

// One request to the process behind `socket`; no value when it could not be
// asked or did not answer.
std::optional<Reply> call_owner(std::uint32_t h, const std::string& socket, const Request& req) {
    // Makes at most two passes. The second runs only after a write fails on a kept connection,
    // whose owner may have restarted. ECONNREFUSED or ENOENT on connect means nobody listens, so
    // the handle's entry is removed as stale.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool cached = t_conns.fds.count(socket);
        int fd;
        if (cached) {
            fd = t_conns.fds[socket];
        } else {
            fd = connect_to(socket);
            if (fd < 0) {
                if (errno == ECONNREFUSED || errno == ENOENT)
                    remove_stale(h, socket);
                return std::nullopt;
            }
            // Kept for later calls from this thread.
            t_conns.fds[socket] = fd;
        }
        if (!write_all(fd, &req, sizeof req)) {
            t_conns.drop(socket);
            if (cached)
                continue; // the process behind a kept connection may have gone: try afresh once
            return std::nullopt;
        }
        Reply r{};
        if (!wait_reply(fd, &r)) {
            t_conns.drop(socket);
            // A fresh connect after a failed wait tells a dead owner, whose entry is removed, from
            // a live one that only dropped this connection.
            int probe = connect_to(socket);
            if (probe >= 0)
                ::close(probe);
            else if (errno == ECONNREFUSED || errno == ENOENT)
                remove_stale(h, socket);
            return std::nullopt;
        }
        return r;
    }
    return std::nullopt;
}

} // namespace

// Zero and values above 32 bits cannot name an entry, so they return with handled false. A foreign
// handle whose call failed or was refused returns 0 with handled true.
LRESULT remote_call(HWND hwnd, int op, UINT msg, const LONG_PTR args[6], bool* handled) {
    *handled = false;
    auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    if (!value || value > 0xFFFFFFFFu)
        return 0;
    auto h = std::uint32_t(value);
    if (op == op_send && !is_plain_message(msg)) {
        *handled = !read_entry(h).empty();
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Request req{std::uint32_t(op), h, msg, 0, {}};
    std::copy(args, args + 6, req.args);
    // A handle that answered before is asked again without reading its entry;
    // any failure forgets it and reads the entry afresh.
    auto known = t_conns.owners.find(h);
    if (known != t_conns.owners.end()) {
        std::optional<Reply> r = call_owner(h, known->second, req);
        // For op_is_window a 0 answer counts as failure, so a handle that stopped being a window
        // is looked up in its entry again.
        if (r && r->ok && (op != op_is_window || r->result)) {
            *handled = true;
            return LRESULT(r->result);
        }
        t_conns.owners.erase(h);
    }
    std::string socket = read_entry(h);
    if (socket.empty())
        return 0;
    *handled = true;
    {
        std::lock_guard lock(st().mu);
        if (socket == st().socket_path)
            return 0; // ours, and no longer a window
    }
    std::optional<Reply> r = call_owner(h, socket, req);
    if (!r || !r->ok)
        return 0;
    // Only a handle that is still a window is remembered, so later calls skip reading its entry.
    if (op != op_is_window || r->result)
        t_conns.owners[h] = socket;
    return LRESULT(r->result);
}

} // namespace tv::win::ipc
