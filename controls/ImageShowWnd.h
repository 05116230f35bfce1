// CImageShowWnd: a child window showing items as a scrollable grid of cells,
// each a picture with a one-line title, with hover and selection highlights
// and an optional "add" cell kept at the end.
#pragma once

#include "controls_export.h"
#include "framework/gdi_objects.h"
#include "framework/image.h"
#include "framework/wnd.h"
#include "image_draw.h"

#include <vector>

// One item of the grid, owned by the grid.
struct CONTROLS_API IMAGESHOW {
    CString strImagePath;
    CString strTitle;
    CString strFilePath;
    int nWidth = 0;
    int nHeight = 0;
    CImage* pImage = nullptr;
    int nIndex = 0;
    unsigned int nType = 0;
    HICON hIcon = nullptr;
    CString strExtraValue;
    BOOL bAppendItem = FALSE;
    // The picture is a thumbnail the grid made, so the grid deletes it.
    bool bOwnImage = false;
};

class CONTROLS_API CImageShowWnd : public CWnd {
public:
    static constexpr int kCellWidth = 105;
    static constexpr int kCellHeight = 95;
    static constexpr int kCellInset = 5;
    static constexpr int kMargin = 5;
    static constexpr int kThumbWidth = 95;
    static constexpr int kThumbHeight = 85;
    static constexpr UINT kEnableButtonsMessage = 6845;

    explicit CImageShowWnd(int hasAppendItem);
    ~CImageShowWnd() override;
    BOOL Create(CWnd* parent);

    // Adding; each returns the new item's position.
    int Append(const wchar_t* name, const wchar_t* path);
    int Append(const wchar_t* name, const wchar_t* path, CImage* image, const wchar_t* title);
    int Append(const wchar_t* title, const wchar_t* path, CImage* image, int type);
    int AppendX(const wchar_t* title, const wchar_t* path, HICON icon, int type);
    int AppendAddItem();

    // Changing.
    void Update(int index, const wchar_t* title, const wchar_t* path, HICON icon, int type);
    void ModifyItemInfo(unsigned index, const wchar_t* title, const wchar_t* path, CImage* image,
                        int type);
    void SetItemTitle(unsigned index, const wchar_t* title);
    void SetItemExtraValue(unsigned index, const wchar_t* value);
    void SetAppendIcon(const wchar_t* path);
    void SetImagePath(const wchar_t* folder) { m_strImagePath = folder ? folder : L""; }

    // Reading.
    int GetCount() const { return int(m_items.size()); }
    CString GetItemTitle(unsigned index) const;
    CString GetFilePath(int index) const;
    CString GetItemExtraValue(unsigned index) const;
    unsigned GetItemType(unsigned index) const;
    CRect GetItemRect(int index) const;
    int GetItemFromPoint(CPoint point) const;
    int HitTest(CPoint& point) const;
    int IsSelected(int) const { return 0; }
    int GetHoverItem() const { return m_nHoverItem; }

    // Removing.
    void Remove(unsigned index);
    void RemoveAll();
    void ResetContent();

    void EnableButtons();
    void StartWait() {}
    void StopWait() {}
    void ResetImage(int) {}

    // The library's premultiplying loader (image_draw.h), offered here too.
    static int LoadPngX(const wchar_t* path, CImage& image) { return ::LoadPngX(path, image); }

    virtual void OnItemClicked(int index);
    BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }

    // Paints the items onto `dc` (the grid font and colours already chosen by OnPaint).
    void Draw(CDC* dc);

    int m_bHasAppendItem = 0;
    int m_nHoverItem = -1;
    int m_nSelItem = -1;

protected:
    IMAGESHOW* LoadImageEx(const wchar_t* name);
    BOOL LoadImageEx2(IMAGESHOW* item);
    void RecalcVScroll();
    int GetVScrollPos() const { return m_nScrollPos; }
    void SetVscrollPos(int pos);
    int GetTotalHeight() const { return 0; }

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    int Columns() const;
    int Insert(IMAGESHOW* item);
    void InvalidateItem(int index, int grow = 0);
    static void FreeItem(IMAGESHOW* item);
    bool Valid(long long index) const { return index >= 0 && index < GetCount(); }

    std::vector<IMAGESHOW*> m_items;
    CImage* m_pAppendIcon = nullptr;
    CImage m_highlight;
    CFont m_font;
    CString m_strImagePath;
    int m_nScrollPos = 0;
};
