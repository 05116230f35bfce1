/*
 * Turns a dialog into a skinned window. OnInitDialog loads a theme XML from the Skins folder
 * beside the executable, removes WS_CAPTION and clips the window to a rounded region. OnNcCalcSize
 * then reserves the skin's border sizes as the frame. OnNcPaint draws that frame and the title bar
 * from the loaded images in memory, and takes the shared frame and panel colours from the title's
 * pixels. HitTestFrame maps points to hit-test codes, and the non-client mouse handlers keep
 * m_nHoverCode and m_nPressedCode, which decide how DrawButton draws each title button and which
 * button a release acts on; client mouse and timer messages go to the hosted CButtonUtility
 * controls.
 */
#include "NewSkinDlgEx.h"

#include "image_draw.h"
#include "button_host.h"
#include "mem_dc.h"
#include "skin_common.h"

#include "Hostkeep.h"
#include "base/codepage.h"
#include "base/crt.h"
#include "base/folders.h"

#include <cstdio>
#include <tinyxml.h>

using tv::controls::DarkShade;
using tv::controls::LightShade;

namespace {
// Button indexes used by ButtonWindowRect and DrawButton. They are not the Action numbers read
// from the skin file.
enum Button { kClose = 0, kMaximize = 1, kMinimize = 2 };

// Empty or non-numeric text gives 0, so a missing attribute reads as 0.
int ToInt(const CString& s) {
    return _wtoi(s.GetString());
}

// The stored rectangle of a title button: x measured leftwards from the
// window's right edge.
CRect StoredRect(int xCoord, int yCoord, const CImage& image) {
    // Button images hold three frames side by side, so a button is one third of the image width.
    return CRect(xCoord - image.GetWidth() / 3, yCoord, xCoord, yCoord + image.GetHeight());
}
} // namespace

BEGIN_MESSAGE_MAP(CNewSkinDlgEx, CDialog)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCMOUSEMOVE()
ON_WM_NCLBUTTONUP()
ON_WM_SYSCOMMAND()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_CTLCOLOR()
ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

CNewSkinDlgEx::CNewSkinDlgEx(UINT templateId, int useThemeColor, CWnd* parent)
    : CDialog(templateId, parent), m_bUseThemeColor(useThemeColor) {
    tv::controls::CreateSkinFont(m_fontBold, FW_BOLD);
    tv::controls::CreateSkinFont(m_fontNormal, FW_NORMAL);
}

CNewSkinDlgEx::~CNewSkinDlgEx() = default;

// ---- Theme file -----------------------------------------------------------------------

CString CNewSkinDlgEx::GetAttribute(TiXmlElement* element, const char* name) {
    // A missing element or attribute gives an empty string, so callers can read optional
    // attributes without checks.
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value)
        return CString();
    // Converts with the thread's ANSI code page; this first call only measures. n counts the
    // terminator, so n <= 1 means an empty value, and "a.png" gives n = 6 before the string is cut
    // back to 5.
    int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, value, -1, nullptr, 0);
    if (n <= 1)
        return CString();
    std::wstring wide(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, value, -1, wide.data(), n);
    wide.resize(size_t(n - 1));
    return CString(wide.c_str());
}

CString CNewSkinDlgEx::GetPathName(const wchar_t* path) {
    CString p = path ? path : L"";
    // Keeps the trailing backslash so file names can be appended directly. A path without a
    // backslash gives an empty folder.
    int slash = p.ReverseFind(L'\\');
    return slash < 0 ? CString() : p.Left(slash + 1);
}

int CNewSkinDlgEx::LoadSkin(const wchar_t* path) {
    // Returns 1 only when the file parses and has Skin, SysButton and Colours elements. Images and
    // sizes read before a failure stay loaded.
    if (!path)
        return 0;
    // The file is opened through the platform so that its Windows-style
    // path (backslashes) reaches the file system translated.
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return 0;
    TiXmlDocument doc;
    // TIXML_ENCODING_UNKNOWN leaves the encoding to TinyXML's own detection. The file is closed
    // right away because the parsed tree holds everything.
    bool parsed = doc.LoadFile(file, TIXML_ENCODING_UNKNOWN);
    std::fclose(file);
    if (!parsed)
        return 0;
    TiXmlElement* root = doc.RootElement();
    TiXmlElement* skin = root ? root->FirstChildElement("Skin") : nullptr;
    if (!skin)
        return 0;

    const CString folder = GetPathName(path);
    // Each load first empties its image, so an attribute missing from this skin clears an image
    // left by an earlier one. File names are relative to the skin file's folder.
    auto load = [&](CImage& image, const CString& name) {
        image.Destroy();
        if (!name.IsEmpty())
            LoadImagePlain((folder + name).GetString(), image);
    };
    TiXmlElement* main = skin->FirstChildElement("Main");
    load(m_imgTop, GetAttribute(main, "Top"));
    load(m_imgLeft, GetAttribute(main, "Left"));
    load(m_imgRight, GetAttribute(main, "Right"));
    load(m_imgBottom, GetAttribute(main, "Bottom"));
    // Border sizes come from the images: heights for top and bottom, widths for left and right. A
    // missing image gives 0, and that side then takes no frame space.
    m_nTop = m_imgTop.IsNull() ? 0 : m_imgTop.GetHeight();
    m_nLeft = m_imgLeft.IsNull() ? 0 : m_imgLeft.GetWidth();
    m_nRight = m_imgRight.IsNull() ? 0 : m_imgRight.GetWidth();
    m_nBottom = m_imgBottom.IsNull() ? 0 : m_imgBottom.GetHeight();

    TiXmlElement* border = skin->FirstChildElement("Border");
    // The caps are the top and bottom parts of the side images that OnNcPaint keeps unstretched.
    m_nCapTop = ToInt(GetAttribute(border, "TopHeight"));
    m_nCapBottom = ToInt(GetAttribute(border, "BottomHeight"));
    TiXmlElement* title = skin->FirstChildElement("Title");
    m_nTextShift = ToInt(GetAttribute(title, "TextShift"));
    m_nTextShiftVert = ToInt(GetAttribute(title, "TextShiftVert"));

    // Buttons are looked up under the root, not under Skin.
    TiXmlElement* buttons = root->FirstChildElement("SysButton");
    if (!buttons)
        return 0;
    for (TiXmlElement* b = buttons->FirstChildElement(); b; b = b->NextSiblingElement()) {
        CString image = GetAttribute(b, "Image");
        int x = ToInt(GetAttribute(b, "XCoord"));
        int y = ToInt(GetAttribute(b, "YCoord"));
        // Action 0 is close, 1 maximize, 2 restore (the maximize slot while zoomed), 3 minimize,
        // and 7 an extra title button. Other values are ignored.
        switch (ToInt(GetAttribute(b, "Action"))) {
        case 0:
            load(m_imgClose, image);
            m_rcClose = StoredRect(x, y, m_imgClose);
            break;
        case 1:
            load(m_imgMax, image);
            m_rcMax = StoredRect(x, y, m_imgMax);
            break;
        case 2:
            load(m_imgRestore, image);
            m_rcRestore = StoredRect(x, y, m_imgRestore);
            break;
        case 3:
            load(m_imgMin, image);
            m_rcMin = StoredRect(x, y, m_imgMin);
            break;
        case 7: {
            SkinTitleButton button;
            button.strText = GetAttribute(b, "Text");
            button.nCommand = ToInt(GetAttribute(b, "Command"));
            // The image is held through unique_ptr, so the pointer ButtonWindowRect hands out
            // stays valid when the vector grows and moves the buttons.
            button.pImage = std::make_unique<CImage>();
            load(*button.pImage, image);
            button.rect = StoredRect(x, y, *button.pImage);
            // Extra buttons are numbered in file order: the first gets hit code kCustomHitBase,
            // the next kCustomHitBase + 1.
            m_titleButtons.push_back(std::move(button));
            break;
        }
        default:
            break;
        }
    }
    return root->FirstChildElement("Colours") ? 1 : 0;
}

// ---- Set-up ---------------------------------------------------------------------------

BOOL CNewSkinDlgEx::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brushStatic.DeleteObject();
    // This is the brush OnCtlColor returns for static controls: the shared panel colour, or white.
    m_brushStatic.CreateSolidBrush(m_bUseThemeColor ? CHostkeep::Instance()->m_crPanelColor
                                                    : RGB(255, 255, 255));

    wchar_t exe[258] = {};
    ::GetModuleFileNameW(nullptr, exe, 258);
    CString path = exe;
    int slash = path.ReverseFind(L'\\');
    path = slash < 0 ? CString() : path.Left(slash + 1);
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'\\')
        path += L"\\";
    path += L"Skins\\";
    path += m_strThemeFile;
    // The return value is not checked, so a failed load leaves the frame sizes as they were.
    LoadSkin(path.GetString());

    DWORD style = GetStyle();
    // The frame styles are recorded before WS_CAPTION is removed. HitTestFrame and
    // ButtonWindowRect use these flags rather than the current style.
    m_bSizeBox = (style & WS_THICKFRAME) != 0;
    m_bMinBox = (style & WS_MINIMIZEBOX) != 0;
    m_bMaxBox = (style & WS_MAXIMIZEBOX) != 0;
    ModifyStyle(WS_CAPTION, 0);
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, so OnNcCalcSize applies the skin's
    // borders now.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // The region is made once here from the current size; OnSize does not rebuild it.
    CreateRegionFromBkgnd();
    return TRUE;
}

void CNewSkinDlgEx::AddControl(CButtonUtility* button) {
    if (!button)
        return;
    // Adding the same control twice is ignored, so it is not drawn or ticked twice.
    for (CButtonUtility* b : m_controls)
        if (b == button)
            return;
    m_controls.push_back(button);
}

int CNewSkinDlgEx::HitTestUtility(CPoint point) {
    for (CButtonUtility* b : m_controls)
        if (b->HitTest(point))
            return 1;
    return 0;
}

void CNewSkinDlgEx::CreateRegionFromBkgnd() {
    CRect r;
    GetWindowRect(&r);
    // One pixel extra on each side, since the region stops short of its right and bottom edges.
    // The system owns the region after SetWindowRgn, so it is not deleted here.
    HRGN rgn = ::CreateRoundRectRgn(0, 0, r.Width() + 1, r.Height() + 1, 4, 4);
    SetWindowRgn(rgn, TRUE);
}

void CNewSkinDlgEx::Draw3DLine(CDC* dc, CPoint from, CPoint to) {
    COLORREF main = CHostkeep::Instance()->m_crMainColor;
    CPen light(PS_SOLID, 1, LightShade(main));
    CPen dark(PS_SOLID, 1, DarkShade(main));
    CPen* old = dc->SelectObject(&light);
    dc->MoveTo(from.x, from.y - 1);
    dc->LineTo(to.x, to.y - 1);
    dc->SelectObject(&dark);
    dc->MoveTo(from.x, from.y - 2);
    dc->LineTo(to.x, to.y - 2);
    dc->SelectObject(old);
}

// ---- Frame drawing --------------------------------------------------------------------

void CNewSkinDlgEx::DrawColor(CDC* dc, CRect rect, COLORREF top, COLORREF bottom) {
    int h = rect.Height();
    if (h < 1)
        return;
    for (int i = 0; i < h; ++i) {
        // Each row blends linearly. With h = 4, row 2 is halfway, and the last row stops one step
        // short of bottom.
        auto mix = [&](int a, int b) { return int(a + (b - a) * double(i) / h); };
        COLORREF c =
            RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                mix(GetBValue(top), GetBValue(bottom)));
        CPen pen(PS_SOLID, 1, c);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(rect.left, rect.top + i);
        dc->LineTo(rect.right, rect.top + i);
        dc->SelectObject(old);
    }
}

// Returns the button's rectangle in window coordinates and, when asked, its image. An empty
// rectangle means no button: minimize or maximize without the style, an unknown custom code, or an
// image that did not load.
CRect CNewSkinDlgEx::ButtonWindowRect(int button, const CImage** image) {
    CRect window;
    GetWindowRect(&window);
    int w = window.Width();
    const CImage* img = nullptr;
    CRect stored;
    if (button == kClose) {
        img = &m_imgClose;
        stored = m_rcClose;
    } else if (button == kMinimize) {
        if (!m_bMinBox)
            return CRect();
        img = &m_imgMin;
        stored = m_rcMin;
    } else if (button == kMaximize) {
        if (!m_bMaxBox)
            return CRect();
        // While zoomed, the maximize slot shows the restore image and position if the skin has
        // them.
        bool restore = IsZoomed() && !m_imgRestore.IsNull();
        img = restore ? &m_imgRestore : &m_imgMax;
        stored = restore ? m_rcRestore : m_rcMax;
    } else {
        size_t index = size_t(button - kCustomHitBase);
        if (button < kCustomHitBase || index >= m_titleButtons.size())
            return CRect();
        img = m_titleButtons[index].pImage.get();
        stored = m_titleButtons[index].rect;
    }
    if (!img || img->IsNull())
        return CRect();
    if (image)
        *image = img;
    int xCoord = stored.right;
    // Only the stored right edge is used, as a distance from the window's right edge. A 400-wide
    // window, XCoord 30 and an 84-pixel image give left 370 and right 398.
    return CRect(w - xCoord, stored.top, w - xCoord + img->GetWidth() / 3, stored.bottom);
}

CRect CNewSkinDlgEx::GetButtonRect(int button) {
    return ButtonWindowRect(button, nullptr);
}

int CNewSkinDlgEx::DrawButton(CDC* dc, int button, int state) {
    const CImage* image = nullptr;
    CRect r = ButtonWindowRect(button, &image);
    if (!image)
        return 0;
    CHostkeep* host = CHostkeep::Instance();
    DrawColor(dc, CRect(r.left - 2, r.top, r.left - 3, r.bottom - 3),
              DarkShade(host->m_crMainColor), host->m_crFrameColor);
    bool maximize = button == kMaximize;
    // Pressed or hovered buttons other than maximize get a gradient behind them: red for close, a
    // light shade of the main colour otherwise.
    if (state != 0 && !maximize) {
        COLORREF from = button == kClose ? RGB(0xC8, 0x32, 0x32) : LightShade(host->m_crMainColor);
        DrawColor(dc, CRect(r.left - 2, r.top, r.right, r.bottom), from, host->m_crFrameColor);
    }
    // state is 0 normal, 1 pressed or 2 hover. Maximize picks that image frame; the other buttons
    // always show frame 0.
    int fw = image->GetWidth() / 3;
    int frame = maximize ? state : 0;
    CRect dst = r;
    // A pressed button's image moves 1 pixel right and down.
    if (state == 1)
        dst.OffsetRect(1, 1);
    DrawImageKeyed(*image, *dc, dst, CRect(frame * fw, 0, frame * fw + fw, image->GetHeight()));
    if (button >= kCustomHitBase) {
        const CString& text = m_titleButtons[size_t(button - kCustomHitBase)].strText;
        if (!text.IsEmpty()) {
            CFont* old = dc->SelectObject(&m_fontNormal);
            int mode = dc->SetBkMode(TRANSPARENT);
            COLORREF color = dc->SetTextColor(RGB(255, 255, 255));
            dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc->SetTextColor(color);
            dc->SetBkMode(mode);
            dc->SelectObject(old);
        }
    }
    return 1;
}

void CNewSkinDlgEx::OnNcPaint() {
    CRect window;
    GetWindowRect(&window);
    if (window.right < 0 || window.bottom < 0)
        return; // parked off-screen
    const int W = window.Width(), H = window.Height();
    const int T = m_nTop, L = m_nLeft, R = m_nRight, B = m_nBottom;
    if (W <= 0 || H <= 0)
        return;
    CHostkeep* host = CHostkeep::Instance();
    const COLORREF C = host->m_crMainColor;
    CWindowDC dc(this);
    // The client area is excluded, so only the frame is painted here.
    dc.ExcludeClipRect(L, T, W - R, H - B);

    // Side borders: the fixed caps unstretched, the middle stretched.
    auto side = [&](const CImage& image, int width, int x) {
        // Each side is drawn from m_nCapTop down; the part above is drawn later with the title
        // bar. The middle of the image is stretched between the caps, and the bottom cap keeps its
        // own height.
        if (width <= 0 || H <= m_nCapTop)
            return;
        CMemDC mem(width, H);
        mem.FillSolidRect(0, m_nCapTop, width, H - m_nCapTop, C);
        int ih = image.GetHeight();
        BlendImage(image, mem, CRect(0, m_nCapTop, width, H - m_nCapBottom),
                   CRect(0, m_nCapTop, width, ih - m_nCapBottom), 80);
        BlendImage(image, mem, CRect(0, H - m_nCapBottom, width, H),
                   CRect(0, ih - m_nCapBottom, width, ih), 80);
        dc.BitBlt(x, m_nCapTop, width, H - m_nCapTop, &mem, 0, m_nCapTop, SRCCOPY);
    };
    side(m_imgLeft, L, 0);
    side(m_imgRight, R, W - R);

    // The bottom edge is stretched across the gap between the side borders.
    if (B > 0 && W - L - R > 0) {
        CMemDC mem(W - L - R, B);
        mem.FillSolidRect(0, 0, W - L - R, B, C);
        BlendImage(m_imgBottom, mem, CRect(0, 0, W - L - R, B),
                   CRect(0, 0, m_imgBottom.GetWidth(), m_imgBottom.GetHeight()), 80);
        dc.BitBlt(L, H - B, W - L - R, B, &mem, 0, 0, SRCCOPY);
    }

    // Without a title bar there is nothing more to draw (and no colour to sample).
    if (T <= 0)
        return;
    // The title bar, including the top caps of the side images, is built in memory and copied in
    // one BitBlt at the end.
    CMemDC title(W, T);
    title.FillSolidRect(0, 0, W, T, C);
    if (!m_imgTitle.IsNull())
        DrawImageAlpha(m_imgTitle, title, CRect(0, 0, m_imgTitle.GetWidth(), T),
                       CRect(0, 0, m_imgTitle.GetWidth(), m_imgTitle.GetHeight()));
    BlendImage(m_imgTop, title, CRect(L, 0, W - R, T),
               CRect(0, 0, m_imgTop.GetWidth(), m_imgTop.GetHeight()), 80);
    BlendImage(m_imgLeft, title, CRect(0, 0, L, m_nCapTop), CRect(0, 0, L, m_nCapTop), 80);
    BlendImage(m_imgRight, title, CRect(W - R, 0, W, m_nCapTop), CRect(0, 0, R, m_nCapTop), 80);

    if (W > 5) {
        // The colour is sampled before buttons and text are drawn, so it is the title background.
        // When it changes it becomes the frame colour, and each panel channel is (c + 4·255) / 5,
        // one part sample to four parts white: 0 gives 204, 255 stays 255.
        COLORREF sample = title.GetPixel(5, T - 1);
        if (sample != host->m_crFrameColor) {
            host->m_crFrameColor = sample;
            auto panel = [](int c) { return (c + 1020) / 5; };
            host->m_crPanelColor =
                RGB(panel(GetRValue(sample)), panel(GetGValue(sample)), panel(GetBValue(sample)));
        }
    }

    // A pressed code wins over a hovered one. Both hold hit-test codes set by the non-client
    // handlers.
    auto state = [&](int code) {
        return code == m_nPressedCode ? 1 : code == m_nHoverCode ? 2 : 0;
    };
    DrawButton(&title, kClose, state(HTCLOSE));
    DrawButton(&title, kMinimize, state(HTMINBUTTON));
    DrawButton(&title, kMaximize, state(HTMAXBUTTON));
    for (size_t i = 0; i < m_titleButtons.size(); ++i)
        DrawButton(&title, kCustomHitBase + int(i), state(kCustomHitBase + int(i)));

    CString text;
    GetWindowText(text);
    CFont* old = title.SelectObject(&m_fontBold);
    title.SetBkMode(TRANSPARENT);
    title.SetTextColor(m_clrTitleText);
    CRect textRect(m_nTextShift, m_nTextShiftVert, W, T);
    title.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    title.SelectObject(old);

    // DrawNcOther gets the finished title bar before it is copied, so its drawing shows on top.
    DrawNcOther(&title);
    dc.BitBlt(0, 0, W, T, &title, 0, 0, SRCCOPY);
}

// ---- Non-client input -----------------------------------------------------------------

void CNewSkinDlgEx::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    // Without the rectangles to adjust, the default calculation runs.
    if (!calcValidRects || !params) {
        CDialog::OnNcCalcSize(calcValidRects, params);
        return;
    }
    // The skin is the whole frame: the default frame of the remaining styles
    // (a sizing border) would add a band that nobody paints.
    RECT& r = params->rgrc[0];
    r.left += m_nLeft;
    r.right -= m_nRight;
    r.top += m_nTop;
    r.bottom -= m_nBottom;
    // Clamping stops the client rectangle from inverting when the window is smaller than its
    // borders.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    params->rgrc[1] = r;
}

int CNewSkinDlgEx::HitTestFrame(CPoint p) {
    CRect window;
    GetWindowRect(&window);
    const int W = window.Width(), H = window.Height();
    const int T = m_nTop, L = m_nLeft, R = m_nRight, B = m_nBottom;
    // Buttons are tested first, so they win over the caption and sizing zones they lie in.
    if (GetButtonRect(kClose).PtInRect(p))
        return HTCLOSE;
    if (GetButtonRect(kMinimize).PtInRect(p))
        return HTMINBUTTON;
    if (GetButtonRect(kMaximize).PtInRect(p))
        return HTMAXBUTTON;
    for (size_t i = 0; i < m_titleButtons.size(); ++i)
        if (GetButtonRect(kCustomHitBase + int(i)).PtInRect(p))
            return kCustomHitBase + int(i);
    // The small-icon square at the left of the title, 5 px down, opens the system menu.
    if (CRect(L, 5, L + ::GetSystemMetrics(SM_CXSMICON), 5 + ::GetSystemMetrics(SM_CYSMICON))
            .PtInRect(p))
        return HTSYSMENU;
    // Sizing zones exist only for a resizable window that is not maximized. Corners come before
    // edges, so a corner point gets the diagonal code.
    if (m_bSizeBox && !IsZoomed()) {
        struct Zone {
            CRect r;
            int code;
        } zones[] = {
            {{0, 0, L, T}, HTTOPLEFT},        {{W - R, 0, W, T}, HTTOPRIGHT},
            {{0, H - B, L, H}, HTBOTTOMLEFT}, {{W - R, H - B, W, H}, HTBOTTOMRIGHT},
            {{0, T, L, H - B}, HTLEFT},       {{W - R, T, W, H - B}, HTRIGHT},
            {{L, H - B, W - R, H}, HTBOTTOM}, {{L, 0, W - R, B}, HTTOP},
        };
        for (const Zone& z : zones)
            if (z.r.PtInRect(p))
                return z.code;
    }
    // The caption starts 5 px down, so points above it that no other zone claims fall through to
    // HTCLIENT.
    if (CRect(L, 5, W - R, T).PtInRect(p))
        return HTCAPTION;
    return HTCLIENT;
}

LRESULT CNewSkinDlgEx::OnNcHitTest(CPoint point) {
    CRect window;
    GetWindowRect(&window);
    // WM_NCHITTEST gives screen coordinates, but HitTestFrame works in window coordinates.
    return HitTestFrame(CPoint(point.x - window.left, point.y - window.top));
}

bool CNewSkinDlgEx::IsBorderOrCaption(UINT hit) const {
    // Only these codes reach the default handler, which runs the move and size loops. A zoomed
    // window is neither moved nor sized this way.
    return ((hit >= HTLEFT && hit <= HTBOTTOMRIGHT) || hit == HTCAPTION) && !IsZoomed();
}

void CNewSkinDlgEx::OnNcMouseMove(UINT hit, CPoint point) {
    m_nHoverCode = int(hit);
    // Moving clears the pressed state, so buttons show hover. The frame repaints only when the
    // code changes, and the timer then watches for the pointer leaving.
    m_nPressedCode = 0;
    if (int(hit) != m_nLastHover) {
        OnNcPaint();
        m_nLastHover = int(hit);
        SetTimer(kHoverTimer, 200);
    }
    CDialog::OnNcMouseMove(hit, point);
}

void CNewSkinDlgEx::OnNcLButtonDown(UINT hit, CPoint point) {
    m_nPressedCode = m_nHoverCode = int(hit);
    OnNcPaint();
    // Presses outside the client start the timer, which clears the state once the pointer leaves
    // the window.
    if (hit != HTCLIENT)
        SetTimer(kHoverTimer, 1000);
    if (IsBorderOrCaption(hit))
        CDialog::OnNcLButtonDown(hit, point);
}

void CNewSkinDlgEx::OnNcLButtonUp(UINT hit, CPoint point) {
    // A button acts only when it was pressed too: a press elsewhere that is
    // released over a button is no click.
    bool pressedHere = int(hit) == m_nPressedCode;
    int custom = int(hit) - kCustomHitBase;
    if (hit == HTCLOSE) {
        if (pressedHere)
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (hit == HTMINBUTTON) {
        if (pressedHere)
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (hit == HTMAXBUTTON) {
        if (pressedHere)
            SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
    } else if (custom >= 0 && size_t(custom) < m_titleButtons.size()) {
        if (pressedHere)
            SendMessage(kTitleButtonMessage, WPARAM(m_titleButtons[size_t(custom)].nCommand),
                        LPARAM(custom));
    } else {
        // A release that is not on a title button changes nothing here and skips the default
        // handler.
        return;
    }
    if (!GetSafeHwnd())
        return; // the command ended the window
    m_nPressedCode = m_nHoverCode = 0;
    OnNcPaint();
    KillTimer(kHoverTimer);
    CDialog::OnNcLButtonUp(hit, point);
}

void CNewSkinDlgEx::OnSysCommand(UINT id, LPARAM lParam) {
    CDialog::OnSysCommand(id, lParam);
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if ((id & 0xFFF0) == SC_MOVE && GetSafeHwnd())
        PostMessage(WM_NCLBUTTONUP, HTCAPTION, 0);
}

void CNewSkinDlgEx::OnTimer(UINT_PTR id) {
    if (id == kHoverTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        // When the pointer is outside the window, the hover and press states clear and the frame
        // repaints.
        if (!window.PtInRect(cursor)) {
            m_nHoverCode = m_nPressedCode = m_nLastHover = 0;
            KillTimer(kHoverTimer);
            OnNcPaint();
        }
    } else {
        // Any other timer belongs to the hosted buttons.
        tv::controls::TickButtons(m_controls, UINT(id));
    }
    CDialog::OnTimer(id);
}

void CNewSkinDlgEx::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
}

BOOL CNewSkinDlgEx::OnNcActivate(BOOL active) {
    OnNcPaint();
    return CDialog::OnNcActivate(active);
}

// ---- Client area ----------------------------------------------------------------------

void CNewSkinDlgEx::OnPaint() {
    CPaintDC paint(this);
    // mem is declared after paint, so it is destroyed first and copies its buffer onto the paint
    // DC while that DC is still valid.
    CMemDC1 mem(&paint);
    CRect client;
    GetClientRect(&client);
    // The background is the shared panel colour when the theme colour is in use, otherwise
    // m_clrBkgnd.
    mem.FillSolidRect(&client,
                      m_bUseThemeColor ? CHostkeep::Instance()->m_crPanelColor : m_clrBkgnd);
    // DrawOther runs before the hosted buttons are drawn, so the buttons stay on top.
    DrawOther(&mem);
    tv::controls::DrawButtons(m_controls, &mem);
}

void CNewSkinDlgEx::OnLButtonDown(UINT flags, CPoint point) {
    tv::controls::PressButtons(m_controls, flags, point);
    CDialog::OnLButtonDown(flags, point);
}

// A quick second click arrives as a double click; the hosted buttons take it
// as the press it is, or every other click on them would be lost.
void CNewSkinDlgEx::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
}

void CNewSkinDlgEx::OnMouseMove(UINT flags, CPoint point) {
    tv::controls::MoveOverButtons(m_controls, flags, point);
    CDialog::OnMouseMove(flags, point);
}

void CNewSkinDlgEx::OnLButtonUp(UINT flags, CPoint point) {
    CDialog::OnLButtonUp(flags, point);
    // The release goes to the buttons after the default handler. OnButtonClicked runs for any
    // button that ReleaseButtons reports as clicked.
    tv::controls::ReleaseButtons(m_controls, flags, point,
                                 [this](CButtonUtility* b) { OnButtonClicked(b); });
}

BOOL CNewSkinDlgEx::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The hand cursor shows over the hit area of any hosted control.
    if (HitTestUtility(cursor)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(wnd, hitTest, message);
}

HBRUSH CNewSkinDlgEx::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // Static controls draw transparently and get m_brushStatic as their background brush. Edit
    // controls get a white background.
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(m_clrBkgnd);
        return m_brushStatic;
    }
    if (ctlColor == CTLCOLOR_EDIT) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(RGB(255, 255, 255));
        return tv::controls::WhiteBrush();
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}
