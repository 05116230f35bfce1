/*
 * Turns a Windows-style shortcut request into a desktop entry. The .lnk ending becomes .desktop,
 * the file name becomes the entry's name, and the target resolves to a program file. The
 * arguments, and the icon when given, are added before write_desktop_entry writes the file.
 */
#include "Hostkeep.h"

#include "base/desktop_entry.h"
#include "base/path.h"

#include <sys/stat.h>

BOOL CHostkeep::CreateShortcut(const CString& target, const CString& arguments, const CString& link,
                               const CString& icon) {
    std::string path = tv::native_path(link.GetString());
    if (path.size() > 4 && (path.ends_with(".lnk") || path.ends_with(".LNK")))
        path.resize(path.size() - 4);
    const auto slash = path.rfind('/');
    tv::DesktopEntry entry;
    entry.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // A link ending in a slash gives an empty name, and no file is written.
    if (entry.name.empty())
        return FALSE;
    path += ".desktop";

    std::string program = tv::resolve_program_file(tv::native_path(target.GetString()));
    struct stat st {};
    // A missing target ending in .exe loses that suffix, so \opt\tv\Skiffrun.exe becomes
    // /opt/tv/Skiffrun.
    if (::stat(program.c_str(), &st) != 0 && program.ends_with(".exe"))
        program.resize(program.size() - 4);
    entry.exec.push_back(program);
    // The arguments travel as one argument, so the program reads them back
    // exactly as they were given.
    if (!arguments.IsEmpty())
        entry.exec.push_back(tv::to_narrow(arguments.GetString()));
    if (!icon.IsEmpty())
        entry.icon = tv::native_path(icon.GetString());
    return tv::write_desktop_entry(path, entry, true) ? TRUE : FALSE;
}
