/*
 * Shows a picture in a static control, animating multi-frame GIFs. LoadFromFile reads a file into
 * memory and LoadFromMemory decodes it: other formats and one-frame GIFs decode once through OLE,
 * while a GIF of several frames is walked block by block and each frame is rebuilt as a GIF of its
 * own and decoded. PrepareDC sizes the control and makes an off-screen bitmap; StartAnimation
 * draws into it, once for a still or on a worker thread for frames. The thread and OnPaint share
 * that bitmap under m_drawLock, and ClearPicture stops the thread before freeing anything.
 */
#include "PictureEx.h"

#include "base/crt.h"
#include "base/sync.h"
#include "base/thread.h"
#include "gfx/gdi.h"
#include "win/dialog.h"
#include "win/shell_ui.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// StopAnimation waits this long for the thread, then closes its handle either way.
constexpr DWORD kStopWaitMs = 5000;
// The wait for a frame with a delay of 4 or less, or none.
constexpr int kShortestWaitMs = 100;

// --- Walking the blocks of a GIF ------------------------------------------------------

enum class Block { unknown, application, comment, control, plain_text, image, trailer };

// A read-only view of the GIF bytes; every position is an offset from its start.
struct Gif {
    const BYTE* data;
    DWORD size;

    // Past the end, or on a byte no case knows, the kind is unknown and the walk stops there.
    Block kind(DWORD pos) const {
        if (pos >= size)
            return Block::unknown;
        if (data[pos] == 0x2C)
            return Block::image;
        if (data[pos] == 0x3B)
            return Block::trailer;
        if (data[pos] != 0x21 || pos + 1 >= size)
            return Block::unknown;
        switch (data[pos + 1]) {
        case 0x01:
            return Block::plain_text;
        case 0xF9:
            return Block::control;
        case 0xFE:
            return Block::comment;
        case 0xFF:
            return Block::application;
        default:
            return Block::unknown;
        }
    }
    // Little-endian: bytes 44 and 1 give 44 + 256 = 300.
    WORD word(DWORD pos) const { return WORD(data[pos] | (data[pos + 1] << 8)); }

    // A chain of (size, data) sub-blocks ended by a zero size: its whole
    // length, or 0 when it runs past the data.
    DWORD chain(DWORD pos) const {
        // Sizes 3 then 0 give n = 4, then 5: the three data bytes, their size byte and the closing
        // zero.
        DWORD n = 0;
        for (;;) {
            if (pos + n >= size)
                return 0;
            const BYTE b = data[pos + n];
            n += 1 + DWORD(b);
            if (b == 0)
                return n;
        }
    }
    // Length of the block at `pos`; 0 when it is unknown or runs past the data.
    DWORD length(DWORD pos) const {
        DWORD n = 0;
        switch (kind(pos)) {
        case Block::application:
            // The 14 bytes before the sub-blocks are the block's fixed part; a chain of 0 makes
            // the whole block 0.
            n = chain(pos + 14) ? 14 + chain(pos + 14) : 0;
            break;
        case Block::comment:
            n = chain(pos + 2) ? 2 + chain(pos + 2) : 0;
            break;
        case Block::control:
            n = 8;
            break;
        case Block::plain_text:
            n = chain(pos + 15) ? 15 + chain(pos + 15) : 0;
            break;
        case Block::image: {
            // The 10-byte descriptor must fit before its packed byte is read.
            if (pos + 10 > size)
                return 0;
            const BYTE packed = data[pos + 9];
            // With the top bit set and low bits 7 the local table is 3 × 256 = 768 bytes; without
            // that bit there is none.
            const DWORD table = (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
            const DWORD data_start = pos + 10 + table + 1; // the LZW code size byte
            // 11 counts the 10-byte descriptor and the code size byte.
            n = chain(data_start) ? 11 + table + chain(data_start) : 0;
            break;
        }
        case Block::trailer:
            n = 1;
            break;
        case Block::unknown:
            return 0;
        }
        // The block must end inside the data, else 0 stops the walk.
        return n && pos + n <= size ? n : 0;
    }

    // Delay stays -1 when the frame has no control block; GetFrameWait multiplies it by ten to get
    // milliseconds.
    struct Frame {
        DWORD start = 0, end = 0; // its blocks, control extension to image data
        DWORD image = 0;          // its image descriptor
        int delay = -1, disposal = 0;
        int left = 0, top = 0, width = 0, height = 0;
    };
    // The frame starting at `*pos`; false at the trailer or when a block
    // does not walk.
    bool next_frame(DWORD* pos, Frame* f) const {
        bool started = false;
        for (;;) {
            const Block k = kind(*pos);
            const DWORD n = length(*pos);
            if (k == Block::trailer || k == Block::unknown || n == 0)
                return false;
            // Comment and application blocks before a frame's first block are skipped, so they
            // stay out of its range; once it has begun they are copied with it.
            if ((k == Block::comment || k == Block::application) && !started) {
                *pos += n;
                continue;
            }
            if (!started) {
                f->start = *pos;
                started = true;
            }
            if (k == Block::control) {
                // The delay is the word at offset 4; the disposal is bits 2 to 4 of the byte at
                // offset 3.
                f->delay = word(*pos + 4);
                f->disposal = (data[*pos + 3] >> 2) & 7;
            } else if (k == Block::image) {
                f->image = *pos;
                f->left = word(*pos + 1);
                f->top = word(*pos + 3);
                f->width = word(*pos + 5);
                f->height = word(*pos + 7);
                *pos += n;
                f->end = *pos;
                return true;
            }
            *pos += n;
        }
    }
};

// A picture decoded from bytes; the stream frees their copy.
IPicture* decode(const BYTE* bytes, DWORD size) {
    // The copy belongs to the stream, made to free it on release, so the caller's bytes stay
    // untouched.
    HGLOBAL copy = ::GlobalAlloc(GMEM_FIXED, size);
    if (!copy)
        return nullptr;
    std::memcpy(::GlobalLock(copy), bytes, size);
    ::GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        ::GlobalFree(copy);
        return nullptr;
    }
    void* picture = nullptr;
    // picture starts null, so a load that writes nothing returns null.
    OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, &picture);
    stream->Release();
    return static_cast<IPicture*>(picture);
}

// A picture's HIMETRIC size.
SIZE himetric_size(IPicture* picture) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    return SIZE{w, h};
}

// The whole picture into (x, y, cx, cy), top row first.
HRESULT render_whole(IPicture* picture, HDC dc, int x, int y, int cx, int cy) {
    const SIZE hm = himetric_size(picture);
    // HIMETRIC rows run bottom-up, so the source starts at the bottom edge with a negative height
    // to draw the picture upright.
    return picture->Render(dc, x, y, cx, cy, 0, hm.cy, hm.cx, -hm.cy, nullptr);
}

} // namespace

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureEx::CPictureEx() : m_hExitEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CPictureEx::~CPictureEx() {
    ClearPicture();
    if (m_hExitEvent)
        ::CloseHandle(m_hExitEvent);
}

// A delay of 10 waits 100 ms and 50 waits 500 ms; out-of-range indexes give 0.
int CPictureEx::GetFrameWait(size_t index) const {
    if (index >= m_arrFrames.size())
        return 0;
    const int delay = m_arrFrames[index].m_nDelay;
    return delay > 4 ? delay * 10 : kShortestWaitMs;
}

BOOL CPictureEx::LoadFromFile(LPCTSTR szFileName) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(szFileName, L"rb"), &std::fclose);
    if (!file)
        return FALSE;
    std::fseek(file.get(), 0, SEEK_END);
    // The size comes from seeking to the end; an empty or unreadable file fails.
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    if (size <= 0)
        return FALSE;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size));
    if (!memory)
        return FALSE;
    void* bytes = ::GlobalLock(memory);
    const bool read = std::fread(bytes, 1, std::size_t(size), file.get()) == std::size_t(size);
    ::GlobalUnlock(memory);
    // The file is closed before decoding; decode copies what it needs, so the memory block can be
    // freed after.
    file.reset();
    const BOOL result = read ? LoadFromMemory(memory, DWORD(size)) : FALSE;
    ::GlobalFree(memory);
    return result;
}

BOOL CPictureEx::LoadStill(const BYTE* data, DWORD size) {
    m_pPicture = decode(data, size);
    if (!m_pPicture)
        return FALSE;
    const SIZE hm = himetric_size(m_pPicture);
    HDC dc = ::GetDC(m_hWnd);
    // 2540 HIMETRIC units make an inch: 2646 at 96 dots per inch gives 100 pixels.
    m_PictureSize.cx = ::MulDiv(hm.cx, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
    m_PictureSize.cy = ::MulDiv(hm.cy, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
    ::ReleaseDC(m_hWnd, dc);
    return PrepareDC(m_PictureSize.cx, m_PictureSize.cy);
}

BOOL CPictureEx::LoadFromMemory(HGLOBAL hGlobal, DWORD dwSize) {
    // Stops any playing thread and frees the last picture before anything new is read.
    ClearPicture();
    if (!hGlobal || dwSize == 0 || ::GlobalSize(hGlobal) < dwSize)
        return FALSE;
    const auto* data = static_cast<const BYTE*>(::GlobalLock(hGlobal));
    m_nDataSize = dwSize;
    BOOL result = FALSE;
    // Fewer than 13 bytes, the header's size, or no GIF signature loads the data as a still
    // picture.
    if (dwSize < 13 || std::memcmp(data, "GIF", 3) != 0) {
        result = LoadStill(data, dwSize);
        ::GlobalUnlock(hGlobal);
        return result;
    }
    m_bIsGIF = TRUE;
    const Gif gif{data, dwSize};
    m_PictureSize.cx = gif.word(6);
    m_PictureSize.cy = gif.word(8);
    const BYTE packed = data[10];
    // The same table formula as for a frame's local table.
    m_nGlobalCTSize = (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
    if (m_nGlobalCTSize && 13 + m_nGlobalCTSize <= dwSize) {
        const BYTE* entry = data + 13 + 3 * data[11];
        m_clrBackground = RGB(entry[0], entry[1], entry[2]);
    }
    // Frames start after the header and global table.
    const DWORD first = 13 + m_nGlobalCTSize;
    std::vector<Gif::Frame> frames;
    Gif::Frame f;
    // The walk ends at the trailer or at the first block that does not walk; frames found before
    // it are kept.
    for (m_nCurrOffset = first; gif.next_frame(&m_nCurrOffset, &f); f = Gif::Frame())
        frames.push_back(f);

    // No frames leaves result FALSE, and everything is cleared below.
    if (frames.size() == 1) {
        result = LoadStill(data, dwSize);
    } else if (frames.size() > 1) {
        // Each frame becomes a GIF of its own, its logical screen the frame's
        // size and the frame at its corner, so it decodes to exactly its pixels.
        for (const Gif::Frame& fr : frames) {
            std::vector<BYTE> one(data, data + first);
            one[6] = BYTE(fr.width), one[7] = BYTE(fr.width >> 8);
            one[8] = BYTE(fr.height), one[9] = BYTE(fr.height >> 8);
            one.insert(one.end(), data + fr.start, data + fr.end);
            // With first at 781 (13 + 768) and an 8-byte control block leading the frame, the
            // descriptor sits at 789 and bytes 790 to 793 are zeroed.
            const std::size_t image = first + (fr.image - fr.start);
            std::fill(one.begin() + std::ptrdiff_t(image) + 1,
                      one.begin() + std::ptrdiff_t(image) + 5, 0);
            // Closes the rebuilt GIF with the trailer byte the walk stops at.
            one.push_back(0x3B);
            IPicture* picture = decode(one.data(), DWORD(one.size()));
            if (!picture)
                continue; // a frame that does not decode is left out
            m_arrFrames.push_back(TFrame{picture, SIZE{fr.width, fr.height}, SIZE{fr.left, fr.top},
                                         fr.delay, fr.disposal});
        }
        // The canvas takes the logical screen size, so every frame's offset falls inside it.
        result = !m_arrFrames.empty() && PrepareDC(m_PictureSize.cx, m_PictureSize.cy);
    }
    ::GlobalUnlock(hGlobal);
    if (!result)
        ClearPicture();
    return result;
}

BOOL CPictureEx::PrepareDC(int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    // The control takes the picture's size, keeping its place and z-order.
    SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return FALSE;
    m_hMemDC = ::CreateCompatibleDC(dc);
    m_hBitmap = ::CreateCompatibleBitmap(dc, nWidth, nHeight);
    ::ReleaseDC(m_hWnd, dc);
    // On failure the half-made objects stay in their fields for ClearPicture to free.
    if (!m_hMemDC || !m_hBitmap)
        return FALSE;
    m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hMemDC, m_hBitmap));
    // One colour for the first fill and for clearing frame areas later.
    m_clrBackground = ::GetSysColor(COLOR_BTNFACE);
    FillArea(0, 0, nWidth, nHeight);
    m_bIsInitialized = TRUE;
    return TRUE;
}

void CPictureEx::FillArea(int x, int y, int cx, int cy) {
    // A brush per call, deleted at once, so no brush outlives the fill.
    HBRUSH brush = ::CreateSolidBrush(m_clrBackground);
    RECT r{x, y, x + cx, y + cy};
    ::FillRect(m_hMemDC, &r, brush);
    ::DeleteObject(brush);
}

void CPictureEx::RenderFrame(const TFrame& frame) {
    // Only a drawn frame invalidates; FALSE leaves the background unerased, since OnPaint copies
    // the whole area.
    if (SUCCEEDED(render_whole(frame.m_pPicture, m_hMemDC, frame.m_frameOffset.cx,
                               frame.m_frameOffset.cy, frame.m_frameSize.cx, frame.m_frameSize.cy)))
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPictureEx::Dispose(const TFrame& frame) {
    // Disposal 2 clears the frame's area to the background; 3 puts back what the thread saved
    // before drawing it and frees the save; other values leave the frame in place.
    if (frame.m_nDisposal == 2) {
        FillArea(frame.m_frameOffset.cx, frame.m_frameOffset.cy, frame.m_frameSize.cx,
                 frame.m_frameSize.cy);
    } else if (frame.m_nDisposal == 3 && m_hDispMemDC) {
        ::BitBlt(m_hMemDC, frame.m_frameOffset.cx, frame.m_frameOffset.cy, frame.m_frameSize.cx,
                 frame.m_frameSize.cy, m_hDispMemDC, 0, 0, SRCCOPY);
        ::SelectObject(m_hDispMemDC, m_hDispOldBM);
        ::DeleteObject(m_hDispMemBM);
        ::DeleteDC(m_hDispMemDC);
        m_hDispMemDC = nullptr;
        m_hDispMemBM = m_hDispOldBM = nullptr;
    }
}

BOOL CPictureEx::StartAnimation() {
    // PrepareDC must have succeeded, so there is a canvas to draw on.
    if (!m_bIsInitialized)
        return FALSE;
    if (m_bIsGIF && m_arrFrames.size() > 1) {
        if (m_hThread)
            return TRUE; // already playing
        DWORD id = 0;
        m_hThread =
            ::CreateThread(nullptr, 0, &CPictureEx::ThreadEntry, this, CREATE_SUSPENDED, &id);
        if (!m_hThread)
            return FALSE;
        ::ResumeThread(m_hThread);
        return TRUE;
    }
    // A still picture is drawn once, under the lock OnPaint also takes.
    if (!m_pPicture)
        return FALSE;
    std::lock_guard lock(m_drawLock);
    if (FAILED(render_whole(m_pPicture, m_hMemDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy)))
        return FALSE;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
}

// Static entry for CreateThread; the parameter is the control itself.
DWORD CPictureEx::ThreadEntry(LPVOID pParam) {
    static_cast<CPictureEx*>(pParam)->ThreadAnimation();
    return 0;
}

void CPictureEx::ThreadAnimation() {
    m_bIsPlaying = TRUE;
    {
        // A stop left the current frame drawn: undo it once before going on.
        std::lock_guard lock(m_drawLock);
        Dispose(m_arrFrames[m_nCurrFrame]);
    }
    while (!m_bExitThread) {
        const TFrame& frame = m_arrFrames[m_nCurrFrame];
        {
            std::lock_guard lock(m_drawLock);
            // Saves the area a disposal-3 frame covers so Dispose can put it back after its wait.
            if (frame.m_nDisposal == 3) {
                m_hDispMemDC = ::CreateCompatibleDC(m_hMemDC);
                m_hDispMemBM =
                    ::CreateCompatibleBitmap(m_hMemDC, frame.m_frameSize.cx, frame.m_frameSize.cy);
                m_hDispOldBM = static_cast<HBITMAP>(::SelectObject(m_hDispMemDC, m_hDispMemBM));
                ::BitBlt(m_hDispMemDC, 0, 0, frame.m_frameSize.cx, frame.m_frameSize.cy, m_hMemDC,
                         frame.m_frameOffset.cx, frame.m_frameOffset.cy, SRCCOPY);
            }
            RenderFrame(frame);
        }
        if (m_bExitThread)
            break;
        ::WaitForSingleObject(m_hExitEvent, DWORD(GetFrameWait(m_nCurrFrame)));
        if (m_bExitThread)
            break;
        std::lock_guard lock(m_drawLock);
        Dispose(frame);
        // After the last frame the whole canvas is cleared, so the loop restarts from an empty
        // picture.
        if (++m_nCurrFrame >= m_arrFrames.size()) {
            m_nCurrFrame = 0;
            FillArea(0, 0, m_PictureSize.cx, m_PictureSize.cy);
        }
    }
    m_bIsPlaying = FALSE;
}

// The thread's handle is closed here only: the thread itself leaves it alone.
void CPictureEx::StopAnimation() {
    m_bIsPlaying = FALSE;
    // The flag is set before the event, so the woken thread sees it and leaves.
    m_bExitThread = TRUE;
    if (m_hExitEvent)
        ::SetEvent(m_hExitEvent);
    if (m_hThread) {
        ::WaitForSingleObject(m_hThread, kStopWaitMs);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    // Resetting the event and flag lets a later StartAnimation play again.
    if (m_hExitEvent)
        ::ResetEvent(m_hExitEvent);
    m_bExitThread = FALSE;
}

void CPictureEx::ClearPicture() {
    // Stopping first keeps the thread from drawing into objects about to be deleted.
    StopAnimation();
    if (m_pPicture)
        m_pPicture->Release();
    m_pPicture = nullptr;
    for (TFrame& f : m_arrFrames)
        if (f.m_pPicture)
            f.m_pPicture->Release();
    m_arrFrames.clear();
    if (m_hMemDC) {
        ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hMemDC);
    }
    if (m_hDispMemDC) {
        ::SelectObject(m_hDispMemDC, m_hDispOldBM);
        ::DeleteObject(m_hDispMemBM);
        ::DeleteDC(m_hDispMemDC);
    }
    m_hMemDC = m_hDispMemDC = nullptr;
    m_hBitmap = m_hOldBitmap = m_hDispMemBM = m_hDispOldBM = nullptr;
    m_PaintRect.SetRectEmpty();
    m_PictureSize = SIZE{0, 0};
    // Every field goes back to its empty state, so a following load starts from nothing.
    m_clrBackground = RGB(255, 255, 255);
    m_nCurrFrame = 0;
    m_nDataSize = m_nCurrOffset = m_nGlobalCTSize = 0;
    m_bIsGIF = m_bIsInitialized = FALSE;
    m_bIsPlaying = FALSE;
    m_bExitThread = FALSE;
}

void CPictureEx::OnPaint() {
    CPaintDC dc(this);
    // The lock keeps the thread from drawing while the canvas is copied.
    std::lock_guard lock(m_drawLock);
    if (!m_hMemDC)
        return;
    // An empty m_PaintRect copies the whole picture from the corner; otherwise only that rectangle
    // is copied.
    if (m_PaintRect.IsRectEmpty())
        ::BitBlt(dc.m_hDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_hMemDC, 0, 0, SRCCOPY);
    else
        ::BitBlt(dc.m_hDC, m_PaintRect.left, m_PaintRect.top, m_PaintRect.Width(),
                 m_PaintRect.Height(), m_hMemDC, m_PaintRect.left, m_PaintRect.top, SRCCOPY);
}

void CPictureEx::OnDestroy() {
    // The thread invalidates this window, so it is stopped before the window goes.
    StopAnimation();
    CStatic::OnDestroy();
}
