/*
 * Builds what the share menu opens or copies. A window title plus a fixed tail is percent-encoded
 * by EncodeShareText, and the home site by EncodeAddress. ShareAddress puts both into the query of
 * one of four service paths, on the server that GetShareServer picks. FriendsShareText builds the
 * clipboard text from the same parts, with no encoding.
 */
#include "share.h"

#include "resource.h"
#include "server_config.h"

#include "base/codepage.h"

#include <cstdlib>
#include <cwctype>
#include <string>

namespace {

const wchar_t kShareTail[] = L" 太有意思了！还有好多其他好玩的游戏、精彩的影视、有趣的应用呢！"
                             L"都能搜到，尽在【Quillmere】！";
const wchar_t kFriendsTail[] =
    L" 太有意思了！还有好多其他好玩的游戏、精彩的影视、有趣的应用呢！都能搜到！下载地址:";

} // namespace

CString EncodeShareText(const CString& text) {
    const std::string utf8 = tv::wide_to_utf8(text.GetString());
    std::wstring out;
    // A byte below 0x7F keeps its character, upper-cased. 0x7F and every UTF-8 lead or
    // continuation byte become "%XX", so "aé" (61 C3 A9) comes out as "A%C3%A9".
    for (const unsigned char c : utf8) {
        if (c < 0x7F) {
            out += wchar_t(std::towupper(wint_t(c)));
        } else {
            wchar_t hex[4];
            // Four wide characters hold the three of "%XX" plus the terminator.
            std::swprintf(hex, 4, L"%%%02X", unsigned(c));
            out += hex;
        }
    }
    return CString(out.c_str());
}

CString EncodeAddress(const CString& address) {
    CString out = address;
    out.Replace(L":", L"%3A");
    out.Replace(L"/", L"%2F");
    return out;
}

CString GetShareServer() {
    // An unset or empty variable falls back to the API server.
    if (const char* v = std::getenv("TARNVALE_SHARE_SERVER"); v && *v)
        return CString(tv::utf8_to_wide(v).c_str());
    return GetApiServer();
}

CString ShareAddress(UINT command, const CString& windowText) {
    const CString text = EncodeShareText(windowText + kShareTail);
    const CString home = EncodeAddress(GetHomeSite());
    const CString server = GetShareServer();
    CString address;
    switch (command) {
    case ID_SHARE_SINA:
        address.Format(L"%s/share/share.php?url=%s&title=%s&appkey=", server.GetString(),
                       home.GetString(), text.GetString());
        break;
    case ID_SHARE_TENCENT:
        address.Format(L"%s/index.php?c=share&a=index&url=%s&appkey=appkey&site=&pic=&title=%s",
                       server.GetString(), home.GetString(), text.GetString());
        break;
    case ID_SHARE_RENREN:
        address.Format(L"%s/share/buttonshare.do?link=%s&title=%s", server.GetString(),
                       home.GetString(), text.GetString());
        break;
    // This service takes the title first and the address second, unlike the other three.
    case ID_SHARE_BAIDU:
        address.Format(L"%s/do/add?it=%s&iu=%s&fr=ien#nw=1", server.GetString(), text.GetString(),
                       home.GetString());
        break;
    // Any other command id leaves the address empty.
    default:
        break;
    }
    return address;
}

CString FriendsShareText(const CString& windowText) {
    return windowText + kFriendsTail + GetHomeSite() + L"/";
}
