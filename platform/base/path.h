// Paths keep their Windows spelling inside the programs. At the boundary to
// the file system, backslashes become slashes and repeated separators fold.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// "C:\\x\\\\y" style input is not expected; a Windows path here is an absolute
// Unix path written with backslashes ("\home\ann\Data\\x.bin").
std::string native_path(std::wstring_view windows_path);
std::string native_path(std::string_view windows_path);
// The reverse: a Unix path spelled with backslashes, as the programs keep it.
std::wstring windows_path(std::string_view native);
// A name ending in .exe or .dll that does not exist is looked up without that
// ending ("Skiffrun.exe" finds "Skiffrun").
std::string resolve_program_file(const std::string& native);

} // namespace tv
