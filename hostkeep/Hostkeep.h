// Hostkeep: the process-wide colour and behaviour settings and the machine's
// identity. The client and the controls library read and write the members
// directly; their order is part of the library's interface.
#pragma once

#include "base/cstring.h"
#include "base/types.h"
#include "palette.h"

#define HOSTKEEP_API __attribute__((visibility("default")))

class HOSTKEEP_API CHostkeep {
public:
    // The one object; on first use the flags and the main colour are read
    // from Data\Settings.ini in the user data folder.
    static CHostkeep* Instance();

    // Persists a palette index 0..83 as [General] color; other values are
    // ignored. The caller has already stored the main colour itself.
    void SaveMaskColor(int index);

    // The client's start-up entry (the same one Runhelm writes).
    BOOL IsAutoRun();
    BOOL MakeAutoRun();
    BOOL DeleteAutoRun();

    // Writes a desktop shortcut: `link` names the file (its ".lnk" ending
    // becomes ".desktop"), starting `target` with `arguments`.
    BOOL CreateShortcut(const CString& target, const CString& arguments, const CString& link,
                        const CString& icon);

    CString GetMacAddr();
    CString GetHarddiskSerialNumber();
    CString GetSystem();
    CString GetSoftwareVersion();

    COLORREF m_crMainColor;
    COLORREF m_crPanelColor;
    DWORD m_dwReserved1;
    COLORREF m_crFrameColor;
    DWORD m_dwReserved2;
    CString m_strReserved;
    BOOL m_bUpgrade;
    BOOL m_bTopmost;
    BOOL m_bAutoRun;
    BOOL m_bMinimized;

private:
    CHostkeep();
    CHostkeep(const CHostkeep&) = delete;
    CHostkeep& operator=(const CHostkeep&) = delete;
    void LoadSettings();
};
