/*
 * Builds the start-up report form from the host's MAC address, disk serial and system name, the
 * client version and a time. A worker thread posts it to the API server's message endpoint.
 */
#include "startup_report.h"

#include "Hostkeep.h"
#include "base/crt.h"
#include "net/afxinet.h"
#include "server_config.h"
#include "transfer.h"

CString BuildStartupReport(const CString& client_version, DWORD now) {
    CHostkeep* host = CHostkeep::Instance();
    const CString mac = host->GetMacAddr();
    const CString disk = host->GetHarddiskSerialNumber();
    const CString system = host->GetSystem();
    CString form;
    // The values go out as they are, without URL encoding.
    form.Format(L"fun=1&m=%s&hid=%s&sversion=%s&os=%s&sys=tarnvale_windows&time=%u",
                mac.GetString(), disk.GetString(), client_version.GetString(), system.GetString(),
                now);
    return form;
}

DWORD WINAPI StartupReportThread(LPVOID param) {
    const CString version = *static_cast<const CString*>(param);
    DWORD service = 0;
    CString server;
    CString object;
    INTERNET_PORT port = 0;
    // The base address plus path is split into service, host, object and port for PostForm; if
    // parsing fails, nothing is sent.
    if (!AfxParseURL(GetApiServer() + L"/api/client/message.php", service, server, object, port))
        return 0;
    const CString form = BuildStartupReport(version, static_cast<DWORD>(_time64(nullptr)));
    PostForm(server, object, port, form);
    return 0;
}
