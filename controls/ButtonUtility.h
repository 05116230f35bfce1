// CButtonUtility: a button without a window of its own. The parent draws it
// from its paint code and feeds it mouse and timer messages; the host reads
// IsMouseDown() after a button-up to decide that a click happened.
#pragma once

#include "controls_export.h"
#include "framework/gdi_objects.h"
#include "framework/image.h"
#include "framework/wnd.h"
#include "image_draw.h"

// Copying is deleted because an instance may own the images its pointers refer to.
class CONTROLS_API CButtonUtility {
public:
    // Stored in m_nStyle; SetPushButtonStyle returns to kPush.
    enum Style { kPush = 0, kCheckBox = 1, kRadio = 2, kTextLink = 3, kTextLabel = 4 };
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };
    // The host forwards its timer messages to OnTimer, so its own timer ids should differ from
    // this one.
    static constexpr UINT kTimerId = 1279;

    // hoverOnly is kept as m_bHoverOnly.
    CButtonUtility(CWnd* parent, int hoverOnly);
    CButtonUtility(const CButtonUtility&) = delete;
    CButtonUtility& operator=(const CButtonUtility&) = delete;
    virtual ~CButtonUtility();

    // Geometry, in the parent's client coordinates.
    void MoveWnd(int x, int y, int cx, int cy);
    void MoveWnd(CRect rect);
    CRect GetRect() const { return m_rect; }
    BOOL HitTest(CPoint point) const;
    int CalcOccWidth() const;

    // Style.
    void SetPushButtonStyle() { m_nStyle = kPush; }
    void SetCheckStyle(int style) { m_nCheckStyle = style; }
    void SetCheckButtonStyle();
    void SetRadioButtonStyle();
    void SetTextLinkStyle(const wchar_t* iconPath);
    void SetTextLabelStyle(const wchar_t* iconPath);

    // Images: a strip of four frames (normal, hover, pressed, disabled).
    // Images passed by pointer stay the caller's.
    void LoadButtonImage(CImage* image, int plain);
    void LoadButtonImage(const wchar_t* path, int plain);
    void LoadCheckImage(CImage* image, int plain);
    void LoadCheckImage(const wchar_t* path, int plain);
    void LoadDefaultCheckImage();
    void LoadDefaultRadioImage();
    void SetButtonIcon(int position, const wchar_t* path);

    // Text and colour.
    void SetTitle(const wchar_t* title);
    const CString& GetTitle() const { return m_strTitle; }
    // Sets both colours, so call SetCheckedTextColor afterwards for a different checked colour.
    void SetTextColor(COLORREF color) { m_crText = m_crCheckedText = color; }
    void SetCheckedTextColor(COLORREF color) { m_crCheckedText = color; }
    void SetStrongText(BOOL strong);
    void SetChangeColor(COLORREF color, BOOL change);
    void SetButtonBkColor(COLORREF color, BOOL use);
    COLORREF GetButtonBkColor() const { return m_crBkgnd; }

    // State.
    void EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const { return m_bEnabled; }
    void SetVisible(BOOL visible);
    BOOL IsVisible() const { return m_bVisible; }
    void SetCheck(int check);
    int GetCheck() const { return m_nCheck; }
    // True between a button-down and the matching button-up handling; the host reads it after
    // OnLButtonUp.
    BOOL IsMouseDown() const { return m_bMouseDown; }
    void SetGroupId(int id) { m_nGroupId = id; }
    int GetGroupId() const { return m_nGroupId; }
    int GetImageWidth() const { return m_nFrameWidth; }
    int GetImageHeight() const { return m_nFrameHeight; }
    int GetState() const { return m_nState; }

    // The library's premultiplying loader (image_draw.h), offered here too.
    static int LoadPngX(const wchar_t* path, CImage& image) { return ::LoadPngX(path, image); }

    // Called by the host.
    void Draw(CDC* dc);
    void OnMouseMove(int flags, CPoint point);
    void OnLButtonDown(int flags, CPoint point);
    void OnLButtonUp(int flags, CPoint point);
    void OnTimer(UINT id);
    void DrawButton(CDC* dc, CRect rect);
    void DrawCheckBox(CDC* dc, CRect rect);
    void DrawTextLink(CDC* dc, CRect rect);

private:
    void CreateFonts();
    void Invalidate();
    void StartTimer();
    void StopTimer();
    bool ReactsToMouse() const;
    void SetButtonImage(CImage* image, bool owned);
    void SetCheckImage(CImage* image, bool owned);
    void SetIcon(const wchar_t* path);

    BOOL m_bStrongText = FALSE;
    BOOL m_bChangeColor = FALSE;
    COLORREF m_crChangeColor = 0;
    BOOL m_bMouseDown = FALSE;
    BOOL m_bUseBkColor = FALSE;
    COLORREF m_crBkgnd = 0;
    BOOL m_bEnabled = TRUE;
    CWnd* m_pParent = nullptr;
    CRect m_rect;
    CImage* m_pButtonImage = nullptr;
    // Set only when the button loaded the image itself.
    bool m_bOwnButtonImage = false;
    CImage* m_pCheckImage = nullptr;
    bool m_bOwnCheckImage = false;
    CImage* m_pIcon = nullptr;
    int m_nState = kNormal;
    int m_nCheck = 0;
    int m_nCheckStyle = 0;
    int m_nIconPos = 0;
    BOOL m_bTimerRunning = FALSE;
    BOOL m_bVisible = TRUE;
    CFont m_fontUnderline;
    CFont m_font;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    int m_nStyle = kPush;
    COLORREF m_crText = 0;
    COLORREF m_crCheckedText = 0;
    CString m_strTitle;
    // -1 until SetGroupId is called.
    int m_nGroupId = -1;
    int m_bHoverOnly = 0;
};
