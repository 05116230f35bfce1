// Windows of other processes of the same user. Every window handle is a file
// in the per-user directory $XDG_RUNTIME_DIR/tarnvale/windows/ (mode 0700),
// created with O_EXCL so handle values are unique among all of the user's
// processes; the file names the Unix socket of the owning process. A
// listener thread there hands incoming messages to the window's thread as sent
// messages and writes back the result.
#pragma once

#include <string>

namespace tv::win::ipc {

// The per-user windows directory, created on first use; empty when it cannot
// be made safe (then handles stay unique within the process only).
std::string windows_directory();

// Only the same user may reach a window.
bool is_allowed_peer(unsigned peer_uid, unsigned self_uid);

// Whether a message may cross processes: its parameters must be plain values.
bool is_plain_message(unsigned msg);

// A program's own message whose parameters carry pointers (a report with a
// heap pair, say) must not be accepted from another process: after this,
// such a message arriving from outside is refused (its sender gets 0).
void keep_message_in_process(unsigned msg);

} // namespace tv::win::ipc
