// The per-user private folder for things that live only while processes
// run: named-object locks, and whatever else processes of one user share.
#pragma once

#include <string>

namespace tv {

// $XDG_RUNTIME_DIR/tarnvale, else /tmp/tarnvale-<uid>; created with mode
// 0700 and accepted only when it is a real folder owned by this user, so
// another user cannot plant it in /tmp. Empty when neither is usable.
std::string user_runtime_folder();

} // namespace tv
