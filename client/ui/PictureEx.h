// CPictureEx: a static control showing a picture file, playing animated GIF
// files. A GIF of several frames is cut into one small GIF per frame, each
// decoded once; a worker thread then draws the frames one after another, with
// their delays and disposal methods, into an off-screen bitmap that the
// paint handler only copies. Other pictures (and one-frame GIFs) are still.
#pragma once

#include "framework/controls.h"
#include "web/picture.h"

#include <atomic>
#include <mutex>
#include <vector>

class CPictureEx : public CStatic {
public:
    CPictureEx();
    ~CPictureEx() override;

    BOOL LoadFromFile(LPCTSTR szFileName);
    BOOL LoadFromMemory(HGLOBAL hGlobal, DWORD dwSize);
    BOOL StartAnimation();
    void StopAnimation();
    void ClearPicture();

    // Frames of the last load (0 for a still picture), and the delay the
    // worker waits after frame `index`, in milliseconds.
    size_t GetFrameCount() const { return m_arrFrames.size(); }
    int GetFrameWait(size_t index) const;
    BOOL IsPlaying() const { return m_bIsPlaying; }
    SIZE GetSize() const { return SIZE{m_PictureSize.cx, m_PictureSize.cy}; }

protected:
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct TFrame {
        IPicture* m_pPicture = nullptr;
        SIZE m_frameSize{0, 0};
        SIZE m_frameOffset{0, 0};
        int m_nDelay = -1;   // hundredths of a second, -1 without a control extension
        int m_nDisposal = 0; // 0..7
    };

    static DWORD ThreadEntry(LPVOID pParam);
    void ThreadAnimation();
    BOOL PrepareDC(int nWidth, int nHeight);
    BOOL LoadStill(const BYTE* data, DWORD size);
    void Dispose(const TFrame& frame);
    void RenderFrame(const TFrame& frame);
    void FillArea(int x, int y, int cx, int cy);

    CRect m_PaintRect;
    SIZE m_PictureSize{0, 0};
    COLORREF m_clrBackground = RGB(255, 255, 255);
    size_t m_nCurrFrame = 0;
    DWORD m_nDataSize = 0;
    DWORD m_nCurrOffset = 0;
    DWORD m_nGlobalCTSize = 0;
    BOOL m_bIsGIF = FALSE;
    std::atomic<BOOL> m_bIsPlaying = FALSE; // shared with the worker thread
    std::atomic<BOOL> m_bExitThread = FALSE;
    HDC m_hMemDC = nullptr;
    HBITMAP m_hBitmap = nullptr, m_hOldBitmap = nullptr;
    HDC m_hDispMemDC = nullptr;
    HBITMAP m_hDispMemBM = nullptr, m_hDispOldBM = nullptr;
    HANDLE m_hThread = nullptr;
    HANDLE m_hExitEvent = nullptr;
    IPicture* m_pPicture = nullptr;
    BOOL m_bIsInitialized = FALSE;
    std::vector<TFrame> m_arrFrames;
    // The worker draws into the off-screen bitmap while the paint handler
    // copies it: one draws at a time.
    std::mutex m_drawLock;
};
