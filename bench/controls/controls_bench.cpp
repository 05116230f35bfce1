// Repaint costs of the skinned controls next to a plain fill of the same area.
#include "Hostkeep.h"
#include "ImageShowWnd.h"
#include "NewSkinDlgEx.h"
#include "image_draw.h"
#include "mem_dc.h"

#include "drivers/headless/headless.h"
#include "win/dialog.h"
#include "win/driver_select.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 650;

// The static is set up once, on the first call; each benchmark then reuses the cached result, and
// XDG_RUNTIME_DIR points at a fresh temporary folder before the driver is chosen.
bool UseHeadless() {
    static const bool ready = [] {
        char tmpl[] = "/tmp/tv-controls-bench-XXXXXX";
        ::setenv("XDG_RUNTIME_DIR", ::mkdtemp(tmpl), 1);
        return tv::win::use_driver(tv::headless::driver());
    }();
    return ready;
}

// Widening byte by byte only turns ASCII paths into correct wide strings.
std::wstring Source(const char* relative) {
    std::string s = std::string(TV_SOURCE_DIR) + "/" + relative;
    return std::wstring(s.begin(), s.end());
}

class CBenchGrid : public CImageShowWnd {
public:
    CBenchGrid() : CImageShowWnd(1) {}
    // Filling the panel colour first means each iteration pays for the background as well as the
    // items, as a full repaint would.
    void Paint(CDC* dc) {
        dc->FillSolidRect(0, 0, kWidth, kHeight, CHostkeep::Instance()->m_crPanelColor);
        Draw(dc);
    }
};

void BM_GridRepaint(benchmark::State& state) {
    if (!UseHeadless()) {
        state.SkipWithError("no headless driver");
        return;
    }
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                  nullptr, nullptr);
    CBenchGrid grid;
    grid.Create(&host);
    grid.MoveWindow(0, 0, kWidth, kHeight);
    CImage icon;
    LoadPngX(Source("skins/folder.png").c_str(), icon);
    // 5000 items with distinct CJK labels all share one icon, so the timing is dominated by text
    // and layout over a large list.
    for (int i = 0; i < 5000; ++i)
        grid.Append((L"应用 " + std::to_wstring(i)).c_str(), L"", &icon, i);
    grid.SetAppendIcon(Source("skins/AppendIcon.png").c_str());
    grid.m_nHoverItem = 3;
    // The grid paints into an off-screen memory DC, so nothing is presented and the cost is
    // drawing alone.
    CMemDC mem(kWidth, kHeight);
    for (auto _ : state)
        grid.Paint(&mem);
    grid.DestroyWindow();
    host.DestroyWindow();
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

// The same id is used by the template, the CNewSkinDlgEx constructor and Create, so the dialog is
// built from kTemplate through g_dialogs.
constexpr int kDialogId = 3201;
const DLGTEMPLATEW kTemplate{kDialogId, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                             0,         L"Tarnvale",
                             0,         0,
                             300,       200,
                             nullptr,   0,
                             nullptr,   0};
const tv::win::DialogTable g_dialogs{&kTemplate, 1};

class CBenchDlg : public CNewSkinDlgEx {
public:
    CBenchDlg() : CNewSkinDlgEx(kDialogId, 1) {}
};

// Frame and client area of a 900 x 650 skinned dialog, painted and presented.
void BM_SkinnedFrameRepaint(benchmark::State& state) {
    if (!UseHeadless()) {
        state.SkipWithError("no headless driver");
        return;
    }
    // The main colour is set before the dialog is created, so it is in place for the first paint.
    CHostkeep::Instance()->m_crMainColor = RGB(0, 0x74, 0xAA);
    CBenchDlg dlg;
    dlg.Create(kDialogId);
    dlg.SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE);
    dlg.ShowWindow(SW_SHOW);
    // A zero top inset is taken to mean no theme was loaded; the run is skipped rather than timing
    // an unskinned frame.
    if (dlg.GetFrameInsets().top == 0) {
        state.SkipWithError("theme.xml not found in Skins/ beside the program");
        dlg.DestroyWindow();
        return;
    }
    // RDW_UPDATENOW paints inside the call, so each iteration includes the whole frame and client
    // paint, not just the invalidation.
    for (auto _ : state)
        dlg.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    dlg.DestroyWindow();
}
BENCHMARK(BM_SkinnedFrameRepaint)->Unit(benchmark::kMillisecond);

// Baseline: one solid fill of the same 900 x 650 area, with no controls involved.
void BM_PlainFill(benchmark::State& state) {
    CMemDC mem(kWidth, kHeight);
    for (auto _ : state)
        mem.FillSolidRect(0, 0, kWidth, kHeight, RGB(220, 230, 240));
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
