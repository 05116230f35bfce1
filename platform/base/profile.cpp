/*
 * Implements the Windows private-profile calls over INI files. Each call reads the whole file into
 * a Document of Lines, where each Line keeps its original text beside a parsed kind, name and
 * value, and then answers or edits from that copy. Reads take no lock, and a file that cannot be
 * opened reads as empty. Writes take an exclusive flock on the containing folder, re-read and edit
 * the Document, serialise it with the line ending found on read, and rename a temporary file over
 * the original. The A variants widen their UTF-8 arguments and go through the same paths as the W
 * variants.
 */
#include "base/profile.h"

#include "base/codepage.h"
#include "base/crt.h"
#include "base/file.h"
#include "base/path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// --- parsing -----------------------------------------------------------------

std::wstring trim(std::wstring_view s) {
    // Only space, tab, CR and LF count as blank; other whitespace is kept.
    const auto blank = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
    };
    // The two ends close in from both sides; for an all-blank string they meet and the result is
    // empty.
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return std::wstring(s.substr(b, e - b));
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// text is kept verbatim so serialise reproduces every untouched line exactly, comments and spacing
// included; kind, name and value are derived from it.
struct Line {
    std::wstring text; // without the line end
    enum Kind { other, section, entry } kind = other;
    std::wstring name; // section or key name, trimmed
    std::wstring value;
};

// A blank line or one starting with ';' is other. A leading '[' makes a section named up to the
// first ']', or the rest of the line when there is none, so "[ Main ] x" gives "Main". Otherwise
// the first '=' splits an entry, so "a = b = c" gives name "a" and value "b = c". A line with no
// '=' is other.
Line parse_line(std::wstring text) {
    Line line;
    line.text = std::move(text);
    const std::wstring t = trim(line.text);
    if (t.empty() || t[0] == L';')
        return line;
    if (t[0] == L'[') {
        const auto close = t.find(L']');
        line.kind = Line::section;
        // close - 1 is the length between the brackets; an npos length takes the rest of the line.
        line.name = trim(t.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
        return line;
    }
    const auto eq = t.find(L'=');
    if (eq == std::wstring::npos)
        return line;
    line.kind = Line::entry;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

struct Document {
    std::vector<Line> lines;
    // CRLF is the default, so a new file or one without any newline is written with CRLF.
    std::string eol = "\r\n";
    bool ends_with_eol = true;
};

// Retries after EINTR and stops at end of file or any other read error, returning what was read so
// far.
std::optional<std::string> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

Document parse(const std::string& data) {
    Document doc;
    std::string_view rest = data;
    // A UTF-8 byte order mark is dropped here and is not written back by serialise.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    // The first newline decides the line ending for the whole file: LF only when that newline has
    // no CR before it.
    const auto first_nl = rest.find('\n');
    if (first_nl != std::string_view::npos)
        doc.eol = (first_nl > 0 && rest[first_nl - 1] == '\r') ? "\r\n" : "\n";
    // Records whether the final line was terminated, so "a\r\nb" round-trips without gaining a
    // trailing CRLF; an empty file counts as terminated.
    doc.ends_with_eol = rest.empty() || rest.back() == '\n';
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        // An unterminated last segment still becomes a line, because the whole remainder is
        // consumed.
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        // The CR is stripped per line, so mixed endings parse, but all lines are written back with
        // doc.eol.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        doc.lines.push_back(parse_line(tv::utf8_to_wide(raw)));
    }
    return doc;
}

std::string serialise(const Document& doc) {
    std::string out;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        out += tv::wide_to_utf8(doc.lines[i].text);
        // A line ending goes after every line except the last when the file had no final newline;
        // an empty document serialises to an empty string.
        if (i + 1 < doc.lines.size() || doc.ends_with_eol)
            out += doc.eol;
    }
    return out;
}

// Range of a section's lines: [header, end) where end is the next header.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// Only the first section with a matching name counts; keys under later duplicates are invisible to
// reads and writes. end stops at the next header of any name or at the end of the document.
std::optional<SectionRange> find_section(const Document& doc, const std::wstring& name) {
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind != Line::section || !same_name(doc.lines[i].name, name))
            continue;
        std::size_t end = i + 1;
        while (end < doc.lines.size() && doc.lines[end].kind != Line::section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::wstring unquote(const std::wstring& v) {
    // Needs at least two characters with the same quote at both ends, so "\"" stays as it is and
    // "''" becomes empty.
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// --- reading -----------------------------------------------------------------

// Copies a zero-separated list and its final double zero, cut to the buffer
// the way Windows does (the list ends in two zeros even when cut).
DWORD copy_list(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size) {
    // With room for fewer than two characters nothing fits; a one-character buffer still gets its
    // terminator.
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return 0;
    }
    std::wstring joined;
    for (const auto& n : names) {
        joined += n;
        joined.push_back(0);
    }
    // Example: names "a" and "bc" join to "a\0bc\0", five characters, which fit when size is at
    // least 6; the count returned, 5, includes each name's zero but not the final one. An empty
    // list writes a single zero and returns 0.
    if (joined.size() + 1 <= size) {
        std::wmemcpy(buffer, joined.data(), joined.size());
        buffer[joined.size()] = 0;
        return static_cast<DWORD>(joined.empty() ? 0 : joined.size());
    }
    // When cut, size - 2 characters are copied and the last two slots are zeroed, which may split
    // a name. With size 4 and the list above, "a\0" is kept and 2 is returned.
    std::wmemcpy(buffer, joined.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// Truncates to size - 1 characters and returns the count copied; "hello" into a size-4 buffer
// gives "hel" and 3.
DWORD copy_value(const std::wstring& value, LPWSTR buffer, DWORD size) {
    if (size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::wmemcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Returns the first matching key of the first matching section, with one pair of quotes removed.
std::optional<std::wstring> lookup(const Document& doc, const std::wstring& section,
                                   const std::wstring& key) {
    const auto range = find_section(doc, section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (doc.lines[i].kind == Line::entry && same_name(doc.lines[i].name, key))
            return unquote(doc.lines[i].value);
    return std::nullopt;
}

// --- writing -----------------------------------------------------------------

bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero counts as failure so the loop cannot spin.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Serialises writers of every profile file in one folder: the lock sits on
// the folder itself, which survives the rename that replaces the file.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // Blocks until the exclusive lock is granted, retrying only when a signal interrupts the
        // wait.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// "a.ini" gives ".", "/x.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the new contents beside the file and renames it into place, so a
// reader sees either the old or the new file, never a part of one.
bool replace_file(const std::string& path, const std::string& contents) {
    // The process id suffix keeps the temporary names of different processes apart.
    const std::string temp = path + ".~" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        tv::set_last_error_from_errno(errno);
        return false;
    }
    // fsync comes before the rename so the file that takes the original's name already has its
    // data on disk.
    bool ok = write_all(fd, contents) && ::fsync(fd) == 0;
    // errno is saved here because close may overwrite it.
    const int err = errno;
    if (::close(fd) != 0)
        ok = false;
    // On any failure the temporary file is removed, and the error reported is the rename's when
    // writing succeeded and otherwise the one saved after write or fsync.
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    tv::set_last_error_from_errno(ok ? errno : err);
    return false;
}

BOOL write_profile(const std::wstring* section, const std::wstring* key, const std::wstring* value,
                   const std::string& path) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The lock is taken before reading, so the read, edit and rename form one step for every
    // writer that goes through this lock. A missing file reads as an empty document and is created
    // by the write.
    FolderLock lock(folder_of(path));
    if (!lock.held()) {
        tv::set_last_error_from_errno(errno);
        return FALSE;
    }
    Document doc;
    if (auto data = read_file(path))
        doc = parse(*data);
    const std::wstring sec = trim(*section);
    auto range = find_section(doc, sec);

    if (!key) { // delete the section
        // Deleting a section that does not exist succeeds without touching the file.
        if (!range)
            return TRUE;
        // Erases the header and everything up to the next header, including comments and blank
        // lines inside the section.
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        return replace_file(path, serialise(doc));
    }
    const std::wstring k = trim(*key);
    std::optional<std::size_t> at;
    if (range)
        for (std::size_t i = range->header + 1; i < range->end; ++i)
            if (doc.lines[i].kind == Line::entry && same_name(doc.lines[i].name, k)) {
                at = i;
                break;
            }
    if (!value) { // delete the key
        if (!at)
            return TRUE;
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*at));
        return replace_file(path, serialise(doc));
    }
    // The entry is rebuilt through parse_line so its text and parsed fields agree: key "k" and
    // value " v " give the text "k= v " and the value "v".
    Line entry = parse_line(k + L"=" + *value);
    if (at) {
        // The whole old line is replaced, so its former spacing is not kept.
        doc.lines[*at] = std::move(entry);
    } else if (range) {
        // New keys go after the section's last entry, before trailing blanks.
        std::size_t pos = range->end;
        // Backs up over blank lines only; with a header, "a=1", two blank lines and then the next
        // header, the new key goes right after "a=1". A comment line stops the backing up.
        while (pos > range->header + 1 && trim(doc.lines[pos - 1].text).empty())
            --pos;
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
    } else {
        // Terminates the file's last line so the new header starts on a line of its own.
        if (!doc.lines.empty() && !doc.ends_with_eol)
            doc.ends_with_eol = true;
        doc.lines.push_back(parse_line(L"[" + sec + L"]"));
        doc.lines.push_back(std::move(entry));
        doc.ends_with_eol = true;
    }
    return replace_file(path, serialise(doc));
}

std::wstring widen(LPCSTR s) {
    return tv::utf8_to_wide(s);
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer,
                               DWORD size, LPCWSTR file) {
    // Returns 0 without writing when the buffer, its size or the file is missing.
    if (!buffer || size == 0 || !file)
        return 0;
    Document doc;
    if (auto data = read_file(tv::native_path(file)))
        doc = parse(*data);
    if (!section) {
        // Section names are listed in file order, duplicates included.
        std::vector<std::wstring> names;
        for (const auto& l : doc.lines)
            if (l.kind == Line::section)
                names.push_back(l.name);
        return copy_list(names, buffer, size);
    }
    if (!key) {
        std::vector<std::wstring> names;
        // Keys of the first matching section are listed; a missing section gives an empty list.
        if (const auto range = find_section(doc, trim(section)))
            for (std::size_t i = range->header + 1; i < range->end; ++i)
                if (doc.lines[i].kind == Line::entry)
                    names.push_back(doc.lines[i].name);
        return copy_list(names, buffer, size);
    }
    if (auto value = lookup(doc, trim(section), trim(key)))
        return copy_value(*value, buffer, size);
    // The default loses its trailing blanks, as Windows does.
    std::wstring def = default_value ? default_value : L"";
    // Only spaces are removed here, not tabs.
    while (!def.empty() && def.back() == L' ')
        def.pop_back();
    return copy_value(def, buffer, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                               DWORD size, LPCSTR file) {
    if (!buffer || size == 0 || !file)
        return 0;
    const std::wstring s = section ? widen(section) : L"";
    const std::wstring k = key ? widen(key) : L"";
    const std::wstring d = default_value ? widen(default_value) : L"";
    const std::wstring f = widen(file);
    std::vector<wchar_t> wide(static_cast<std::size_t>(size) * 4 + 2);
    const DWORD n = GetPrivateProfileStringW(section ? s.c_str() : nullptr,
                                             key ? k.c_str() : nullptr, d.c_str(), wide.data(),
                                             static_cast<DWORD>(wide.size()), f.c_str());
    // Lists hold zeros inside; convert the whole run and cut by bytes.
    std::string narrow = tv::wide_to_utf8(std::wstring_view(wide.data(), n));
    const bool list = !section || !key;
    // A list keeps two bytes for its terminating zeros and a value keeps one; with size 10 a list
    // gets 8 bytes of names followed by zeros at positions 8 and 9.
    const std::size_t room = list ? (size >= 2 ? size - 2 : 0) : size - 1;
    if (narrow.size() > room)
        narrow.resize(room);
    std::memcpy(buffer, narrow.data(), narrow.size());
    buffer[narrow.size()] = 0;
    if (list && size >= 2)
        buffer[narrow.size() + 1] = 0;
    return static_cast<DWORD>(narrow.size());
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file) {
    if (!section || !key || !file)
        return static_cast<UINT>(default_value);
    Document doc;
    if (auto data = read_file(tv::native_path(file)))
        doc = parse(*data);
    const auto value = lookup(doc, trim(section), trim(key));
    if (!value)
        return static_cast<UINT>(default_value);
    // The parsed int is returned as UINT, so "-1" comes back as 0xFFFFFFFF.
    return static_cast<UINT>(_wtoi(value->c_str()));
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
    // Checked before widening, because widen is only given non-null strings.
    if (!section || !key || !file)
        return static_cast<UINT>(default_value);
    return GetPrivateProfileIntW(widen(section).c_str(), widen(key).c_str(), default_value,
                                 widen(file).c_str());
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The optionals carry null through, so write_profile can tell deleting a key or section apart
    // from writing an empty string; a null section is rejected there.
    std::optional<std::wstring> s, k, v;
    if (section)
        s = section;
    if (key)
        k = key;
    if (value)
        v = value;
    return write_profile(s ? &*s : nullptr, k ? &*k : nullptr, v ? &*v : nullptr,
                         tv::native_path(file));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::optional<std::wstring> s, k, v;
    if (section)
        s = widen(section);
    if (key)
        k = widen(key);
    if (value)
        v = widen(value);
    return write_profile(s ? &*s : nullptr, k ? &*k : nullptr, v ? &*v : nullptr,
                         tv::native_path(std::string_view(file)));
}
