// The DCs that come from the window layer. Kept apart from dc.cpp so that
// only programs linking the window layer pull in BeginPaint and GetDC.
#include "framework/dc.h"

CPaintDC::CPaintDC(CWnd* window) : CPaintDC(tv::framework::window_handle(window)) {}

CPaintDC::CPaintDC(HWND window) : m_hWnd(window) {
    HDC dc = ::BeginPaint(window, &m_ps);
    if (dc)
        Attach(dc);
}

CPaintDC::~CPaintDC() {
    if (m_hDC) {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

CClientDC::CClientDC(CWnd* window) : CClientDC(tv::framework::window_handle(window)) {}

CClientDC::CClientDC(HWND window) : m_hWnd(window) {
    HDC dc = ::GetDC(window);
    if (dc)
        Attach(dc);
}

CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* window) : CWindowDC(tv::framework::window_handle(window)) {}

CWindowDC::CWindowDC(HWND window) : m_hWnd(window) {
    HDC dc = ::GetWindowDC(window);
    if (dc)
        Attach(dc);
}

CWindowDC::~CWindowDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
