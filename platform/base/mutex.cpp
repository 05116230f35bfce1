#include "base/mutex.h"

#include "base/codepage.h"
#include "base/runtime.h"
#include "base/thread.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// The cross-process side of a name: an open lock file under the user's
// runtime folder. Every process that holds the name keeps a shared
// open-file-description lock on it; the kernel drops the lock when the last
// descriptor closes, also when the process dies, so no stale name remains.
// The descriptor is close-on-exec: a child started while we hold the name
// must not keep it alive after we end.
class NameLock {
public:
    NameLock() = default;
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;
    ~NameLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // On success tells whether another process already held the name.
    bool take(const std::string& path, bool* existed) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return false;
        // Whoever gets the exclusive lock is first; it then turns it into a
        // shared one, which POSIX record locks do atomically. Everyone else
        // waits for that and joins with a shared lock.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        *existed = ::fcntl(fd_, F_OFD_SETLK, &lock) != 0;
        if (*existed && errno != EAGAIN && errno != EACCES)
            return false;
        lock.l_type = F_RDLCK;
        int rc;
        do
            rc = ::fcntl(fd_, *existed ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
        while (rc != 0 && errno == EINTR);
        return rc == 0;
    }

private:
    int fd_ = -1;
};

// Letters, digits, '-', '_' and '.' stay; other bytes become %XX. Very long
// names are replaced by a hash so the file name stays within limits.
std::string lock_file_name(const std::wstring& name) {
    const std::string utf8 = tv::wide_to_utf8(name);
    std::string out = "mutex-";
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() <= 200)
        return out;
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : utf8)
        hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "mutex-#" + std::string(hex);
}

class MutexObject;

// Named mutexes of this process, so that a second CreateMutexW of a name
// this process holds finds the same object.
struct NameRegistry {
    std::mutex mutex;
    std::condition_variable gone;
    std::map<std::wstring, std::weak_ptr<MutexObject>> names;
};

NameRegistry& registry() {
    static NameRegistry* r = new NameRegistry;
    return *r;
}

class MutexObject : public tv::KernelObject {
public:
    explicit MutexObject(std::wstring object_name = {}) : name(std::move(object_name)) {}
    ~MutexObject() override {
        if (name.empty())
            return;
        auto& r = registry();
        std::lock_guard<std::mutex> guard(r.mutex);
        name_lock.reset();
        auto it = r.names.find(name);
        if (it != r.names.end() && it->second.expired())
            r.names.erase(it);
        r.gone.notify_all();
    }

    bool is_signaled(DWORD thread) const override { return count == 0 || owner == thread; }
    void on_acquired(DWORD thread) override {
        owner = thread;
        ++count;
    }

    const std::wstring name;
    std::unique_ptr<NameLock> name_lock;
    // Guarded by the signal lock.
    DWORD owner = 0;
    unsigned count = 0;
};

std::shared_ptr<MutexObject> open_named(const std::wstring& name, bool* existed) {
    auto& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    // A name whose last handle is closing right now is gone once its
    // destructor has run; wait for that instead of joining a dying object.
    r.gone.wait(lock, [&] {
        auto it = r.names.find(name);
        return it == r.names.end() || !it->second.expired();
    });
    if (auto it = r.names.find(name); it != r.names.end()) {
        *existed = true;
        return it->second.lock();
    }
    const std::string folder = tv::user_runtime_folder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto name_lock = std::make_unique<NameLock>();
    if (!name_lock->take(folder + "/" + lock_file_name(name), existed)) {
        tv::set_last_error_from_errno(errno);
        return nullptr;
    }
    auto object = std::make_shared<MutexObject>(name);
    object->name_lock = std::move(name_lock);
    r.names[name] = object;
    return object;
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
    std::shared_ptr<MutexObject> object;
    bool existed = false;
    if (name && *name) {
        if (std::wcslen(name) > MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
        object = open_named(name, &existed);
        if (!object)
            return nullptr;
    } else {
        object = std::make_shared<MutexObject>();
    }
    if (initial_owner && !existed) {
        auto lock = tv::signal_lock();
        object->on_acquired(GetCurrentThreadId());
    }
    HANDLE handle = tv::make_handle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name) {
    if (!name)
        return CreateMutexW(sa, initial_owner, nullptr);
    return CreateMutexW(sa, initial_owner, tv::utf8_to_wide(name).c_str());
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = tv::handle_object_as<MutexObject>(mutex);
    if (!object)
        return FALSE;
    auto lock = tv::signal_lock();
    if (object->count == 0 || object->owner != GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--object->count == 0) {
        object->owner = 0;
        tv::signal_changed();
    }
    return TRUE;
}
