// "Edit": single-line edit with horizontal scrolling, and multi-line edit
// with word wrap and a vertical scroll bar. Selection by mouse and
// Shift+keys, a blinking caret, clipboard keys through the display's
// clipboard, and typed text from WM_CHAR (the input method's committed text
// arrives the same way, one code point at a time).
#include "win/control_state.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/internal.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace tv::win {
namespace {

// Timer id that WM_SETFOCUS starts and WM_TIMER checks, so blink ticks are told apart from any
// other timer on the window.
constexpr UINT_PTR kCaretTimer = 0xFFFE5C02;
// Milliseconds between caret toggles; each tick flips caret_on and repaints.
constexpr UINT kCaretBlink = 530;
// Pixels kept empty on the left and right of the client area; text_area shrinks the rectangle by
// this amount on both sides.
constexpr int kMargin = 2;
// Length used when no limit is set; EM_LIMITTEXT falls back to it for zero, negative or larger
// requests.
constexpr int kNoLimit = 0x7FFFFFFE;

// One display line: the text range [start, start + length), never including the line break
// characters.
struct Line {
    int start = 0;
    int length = 0;
};

// Per-window state. caret and anchor are text indices and the selection lies between them, empty
// when they are equal. lines is rebuilt by layout after every change to the text, font or size,
// because line_of, hit and paint index it directly.
struct EditState {
    std::wstring text;
    int caret = 0;
    int anchor = 0;
    int scroll_x = 0; // single line: pixels hidden at the left
    int top_line = 0; // multi-line: first visible line
    // Maximum length in wchar_t units; replace_selection enforces it for every edit and WM_SETTEXT
    // cuts longer text to it.
    int limit = kNoLimit;
    // Drawn once per text character in place of the text when a single-line control has
    // ES_PASSWORD.
    wchar_t password = L'*';
    HFONT font = nullptr;
    bool focus = false;
    // Blink phase; paint draws the caret bar only while this and focus are both true.
    bool caret_on = false;
    // True from a button press until release, focus loss or capture loss; mouse moves then extend
    // the selection.
    bool selecting = false;
    // Set by every edit through replace_selection, cleared by WM_SETTEXT, and set either way by
    // EM_SETMODIFY.
    bool modified = false;
    std::vector<Line> lines;
    // Pixel height of one line, taken from the font's tmHeight and kept at least 1 so the
    // divisions by it cannot divide by zero.
    int line_height = 16;

    int sel_start() const { return std::min(caret, anchor); }
    int sel_end() const { return std::max(caret, anchor); }
};
// State keyed by window handle; edit_proc creates an entry on the first message and erases it on
// WM_NCDESTROY.
ControlStates<EditState> g_states;

// The style is read on each use rather than cached, so EM_SETREADONLY and other style changes take
// effect at once.
LONG style_of(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE);
}
bool multiline(HWND hwnd) {
    return (style_of(hwnd) & ES_MULTILINE) != 0;
}

// A DC with the control's font for measuring.
class MeasureDc {
public:
    // A screen-compatible memory DC used only to measure text with the control's font; nothing is
    // drawn on it.
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        old_ = SelectObject(dc_, control_font(font));
    }
    // Selects the original object back before deleting the DC, so the control's font is not left
    // selected in it.
    ~MeasureDc() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// What is shown for the text: the text itself or password characters.
std::wstring shown(HWND hwnd, const EditState& s, int start, int length) {
    // Masking applies only to single-line controls. The mask keeps the text's length, so a prefix
    // of n characters measures as n mask characters and indices still line up; "abc" is shown as
    // three copies of the password character.
    if ((style_of(hwnd) & ES_PASSWORD) && !multiline(hwnd))
        return std::wstring(std::size_t(length), s.password);
    return s.text.substr(std::size_t(start), std::size_t(length));
}

int text_width(HDC dc, const std::wstring& t, int n) {
    // Zero or negative counts give width 0 without a GDI call.
    if (n <= 0)
        return 0;
    SIZE sz{};
    GetTextExtentPoint32W(dc, t.c_str(), n, &sz);
    return sz.cx;
}

RECT text_area(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    InflateRect(&r, -kMargin, 0);
    // A control narrower than both margins gets a zero-width area rather than a negative one.
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

// A single line covers the whole text. Multi-line text is split at every break and, unless
// ES_AUTOHSCROLL is set, each paragraph is wrapped to the area width. Empty text or a trailing
// break still yields an empty last line, so lines is never empty and a caret after a final break
// has a line of its own.
void layout(HWND hwnd, EditState& s) {
    MeasureDc m(s.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(m.dc(), &tm);
    s.line_height = std::max<int>(1, tm.tmHeight);
    s.lines.clear();
    if (!multiline(hwnd)) {
        s.lines.push_back({0, int(s.text.size())});
        return;
    }
    RECT area = text_area(hwnd);
    int width = area.right - area.left;
    bool wrap = !(style_of(hwnd) & ES_AUTOHSCROLL);
    int i = 0, n = int(s.text.size());
    for (;;) {
        int end = i;
        while (end < n && s.text[std::size_t(end)] != L'\r' && s.text[std::size_t(end)] != L'\n')
            ++end;
        // Wrap the paragraph [i, end) greedily, preferring to break after a blank.
        int start = i;
        while (wrap && width > 0 && start < end) {
            std::wstring para = s.text.substr(std::size_t(start), std::size_t(end - start));
            // Counts the leading characters that fit by measuring prefixes that grow one character
            // at a time.
            int fit = 0;
            while (fit < int(para.size()) && text_width(m.dc(), para, fit + 1) <= width)
                ++fit;
            // The rest of the paragraph fits, so it is left for the push after the loop.
            if (fit >= int(para.size()))
                break;
            // At least one character per piece, even one wider than the area, so start always
            // advances and the loop ends.
            fit = std::max(fit, 1);
            // Breaks after the last blank inside the fitting prefix, keeping the blank on this
            // line, and cuts mid-word when there is none. For "ab cd" with 4 characters fitting,
            // para[2] is the blank, so brk is 3, giving "ab " and then "cd".
            int brk = fit;
            for (int k = fit; k > 0; --k)
                if (para[std::size_t(k - 1)] == L' ') {
                    brk = k;
                    break;
                }
            s.lines.push_back({start, brk});
            start += brk;
        }
        // The last or only piece of the paragraph; empty for an empty paragraph.
        s.lines.push_back({start, end - start});
        if (end >= n)
            break;
        // One line break: "\r\n", "\n" or a lone "\r".
        i = end + 1;
        if (s.text[std::size_t(end)] == L'\r' && i < n && s.text[std::size_t(i)] == L'\n')
            ++i;
    }
}

int visible_lines(HWND hwnd, const EditState& s) {
    RECT r;
    GetClientRect(hwnd, &r);
    // At least 1, so paging always moves.
    return std::max(1, int(r.bottom - r.top) / s.line_height);
}

int line_of(const EditState& s, int index) {
    // Searching from the end returns the later line when a wrap point is both one line's end and
    // the next line's start, so a caret at a wrap point appears at the start of the next line.
    for (int i = int(s.lines.size()) - 1; i >= 0; --i)
        if (s.lines[std::size_t(i)].start <= index)
            return i;
    return 0;
}

void update_scroll_bar(HWND hwnd, EditState& s) {
    if (!multiline(hwnd))
        return;
    int page = visible_lines(hwnd, s);
    // Keeps the last page full where possible; with 30 lines and 10 visible, top_line is kept
    // between 0 and 20.
    int max_top = std::max(0, int(s.lines.size()) - page);
    s.top_line = std::clamp(s.top_line, 0, max_top);
    if (style_of(hwnd) & WS_VSCROLL) {
        // Range 0 to lines minus 1 with a page of visible lines; SIF_DISABLENOSCROLL keeps the bar
        // visible but disabled when all lines fit.
        SCROLLINFO si{sizeof si,  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                      0,          int(s.lines.size()) - 1,
                      UINT(page), s.top_line,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
}

// Client x of a text index on its line (before horizontal scrolling).
int x_of(HWND hwnd, const EditState& s, int index) {
    // Measures within the index's own line using the shown string, so masked text is measured by
    // its mask characters.
    const Line& l = s.lines[std::size_t(line_of(s, index))];
    MeasureDc m(s.font);
    std::wstring t = shown(hwnd, s, l.start, l.length);
    return text_width(m.dc(), t, index - l.start);
}

int line_y(HWND hwnd, const EditState& s, int line) {
    // Multi-line rows count down from top_line and are negative above it; a single line is centred
    // vertically and never placed above the top.
    if (multiline(hwnd))
        return (line - s.top_line) * s.line_height;
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(0, (int(r.bottom) - s.line_height) / 2);
}

void ensure_caret_visible(HWND hwnd, EditState& s) {
    RECT area = text_area(hwnd);
    int width = area.right - area.left;
    // Multi-line text scrolls by whole lines; a single line scrolls by pixels through scroll_x.
    if (multiline(hwnd)) {
        int line = line_of(s, s.caret);
        int page = visible_lines(hwnd, s);
        if (line < s.top_line)
            s.top_line = line;
        else if (line >= s.top_line + page)
            s.top_line = line - page + 1;
        update_scroll_bar(hwnd, s);
        return;
    }
    int x = x_of(hwnd, s, s.caret);
    // Past the right edge the view jumps so the caret lands a quarter width inside: with width 100
    // and caret x 250, scroll_x becomes 176 and the caret sits 74 pixels into the area.
    if (x - s.scroll_x > width - 1)
        s.scroll_x = x - width + 1 + width / 4;
    // Left of the view the caret is placed a quarter width from the left edge, but scroll_x never
    // goes below 0.
    if (x < s.scroll_x)
        s.scroll_x = std::max(0, x - width / 4);
    int full = x_of(hwnd, s, int(s.text.size()));
    // Do not leave blank room on the right when the text would fill it.
    s.scroll_x = std::clamp(s.scroll_x, 0, std::max(0, std::max(full - width + 1, x - width + 1)));
}

// The text index nearest to a client point.
int hit(HWND hwnd, const EditState& s, POINT p) {
    int line = 0;
    if (multiline(hwnd)) {
        // A point above the client area maps to the line above top_line; the clamp keeps the
        // result within lines.
        line = s.top_line + (p.y >= 0 ? p.y / s.line_height : -1);
        line = std::clamp(line, 0, int(s.lines.size()) - 1);
    }
    const Line& l = s.lines[std::size_t(line)];
    RECT area = text_area(hwnd);
    // Converts the point to unscrolled text coordinates; only single-line controls scroll
    // horizontally.
    int x = p.x - area.left + (multiline(hwnd) ? 0 : s.scroll_x);
    MeasureDc m(s.font);
    std::wstring t = shown(hwnd, s, l.start, l.length);
    int best = 0, prev = 0;
    // The caret goes past character k only if x reaches the midpoint between the widths of the k-1
    // and k prefixes. With prefix widths 8 and 16, x = 5 passes the first midpoint 4 but not the
    // second midpoint 12, giving index 1.
    for (int k = 1; k <= l.length; ++k) {
        int w = text_width(m.dc(), t, k);
        if (x < (prev + w) / 2)
            break;
        best = k;
        prev = w;
    }
    return l.start + best;
}

// Shared tail of caret and text changes: optional relayout, scrolling to the caret, then a full
// repaint.
void refresh(HWND hwnd, EditState& s, bool relayout) {
    if (relayout)
        layout(hwnd, s);
    ensure_caret_visible(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void sync_window_text(HWND hwnd, const EditState& s) {
    // Keeps the default window text in step with s.text; calling DefWindowProcW directly keeps
    // edit_proc's WM_SETTEXT handler from running again.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

// Replaces the selection; `user` edits obey the limit and read-only state.
bool replace_selection(HWND hwnd, EditState& s, std::wstring insert, bool user) {
    if (user && (style_of(hwnd) & ES_READONLY))
        return false;
    if (!multiline(hwnd)) // a single line keeps what comes before the first break
        insert = insert.substr(0, insert.find_first_of(L"\r\n"));
    int start = s.sel_start(), end = s.sel_end();
    // Room left once the selection is removed: with limit 10, 8 characters and 2 selected, room is
    // 4, so a 6-character insert keeps 4 and sets truncated.
    int room = s.limit - (int(s.text.size()) - (end - start));
    bool truncated = false;
    if (int(insert.size()) > std::max(room, 0)) {
        insert.resize(std::size_t(std::max(room, 0)));
        truncated = true;
    }
    // At the limit with no selection and nothing left to insert, only EN_MAXTEXT is sent; with a
    // selection, the deletion still goes ahead.
    if (truncated && insert.empty() && start == end) {
        notify_parent(hwnd, EN_MAXTEXT);
        return false;
    }
    s.text.replace(std::size_t(start), std::size_t(end - start), insert);
    // The caret and anchor both move to the end of the inserted text.
    s.caret = s.anchor = start + int(insert.size());
    s.modified = true;
    sync_window_text(hwnd, s);
    // Relayout comes before the notifications, so a parent reading the control in EN_CHANGE sees
    // the new lines and caret.
    refresh(hwnd, s, true);
    notify_parent(hwnd, EN_UPDATE);
    notify_parent(hwnd, EN_CHANGE);
    if (truncated)
        notify_parent(hwnd, EN_MAXTEXT);
    return true;
}

void move_caret(HWND hwnd, EditState& s, int to, bool extend) {
    // extend keeps the anchor so the selection grows or shrinks; the caret is shown at once
    // instead of waiting for the blink.
    s.caret = std::clamp(to, 0, int(s.text.size()));
    if (!extend)
        s.anchor = s.caret;
    s.caret_on = true;
    refresh(hwnd, s, false);
}

bool is_word_char(wchar_t c) {
    // Used by the Ctrl+arrow moves and double-click word selection.
    return std::iswalnum(wint_t(c)) || c == L'_' || c > 0x2E80; // CJK runs count as words
}

// Ctrl+arrows: to the start of this or the previous word, or past the next one.
int word_left(const std::wstring& t, int i) {
    // Skips separators to the left, then the word itself: in "foo  bar" from index 5, the first
    // loop stops at 3 and the second at 0.
    while (i > 0 && !is_word_char(t[std::size_t(i - 1)]))
        --i;
    while (i > 0 && is_word_char(t[std::size_t(i - 1)]))
        --i;
    return i;
}

int word_right(const std::wstring& t, int i) {
    int n = int(t.size());
    // Skips the rest of the current word, then the separators after it: in "foo bar" from index 1,
    // it stops at 3 and then at 4.
    while (i < n && is_word_char(t[std::size_t(i)]))
        ++i;
    while (i < n && !is_word_char(t[std::size_t(i)]))
        ++i;
    return i;
}

void copy_selection(HWND hwnd, const EditState& s) {
    if (s.sel_start() == s.sel_end() || (style_of(hwnd) & ES_PASSWORD))
        return; // a password never leaves the box
    std::wstring t =
        s.text.substr(std::size_t(s.sel_start()), std::size_t(s.sel_end() - s.sel_start()));
    // The clipboard goes through the driver's hooks; with no hook, copying does nothing.
    if (const auto& d = driver(); d.set_clipboard_text)
        d.set_clipboard_text(t.c_str());
}

std::wstring clipboard_text() {
    const auto& d = driver();
    if (!d.get_clipboard_text)
        return {};
    // The first call with no buffer asks for the length; the second fills a buffer with one extra
    // slot for the terminator, which is then trimmed off.
    int n = d.get_clipboard_text(nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring t(std::size_t(n) + 1, L'\0');
    d.get_clipboard_text(t.data(), n + 1);
    t.resize(std::size_t(n));
    return t;
}

void on_key(HWND hwnd, EditState& s, UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = multiline(hwnd);
    // l is the caret's line before the key; the vertical moves measure the column against it.
    int line = line_of(s, s.caret);
    const Line& l = s.lines[std::size_t(line)];
    switch (vk) {
    case VK_LEFT:
        if (ctrl)
            move_caret(hwnd, s, word_left(s.text, s.caret), shift);
        else if (!shift && s.caret != s.anchor)
            move_caret(hwnd, s, s.sel_start(), false);
        else
            move_caret(hwnd, s, s.caret - 1, shift);
        break;
    case VK_RIGHT:
        if (ctrl)
            move_caret(hwnd, s, word_right(s.text, s.caret), shift);
        else if (!shift && s.caret != s.anchor)
            move_caret(hwnd, s, s.sel_end(), false);
        else
            move_caret(hwnd, s, s.caret + 1, shift);
        break;
    case VK_HOME:
        // In multi-line controls Home and End use the display line; Ctrl, or a single-line
        // control, uses the whole text.
        move_caret(hwnd, s, ctrl || !multi ? 0 : l.start, shift);
        break;
    case VK_END:
        move_caret(hwnd, s, ctrl || !multi ? int(s.text.size()) : l.start + l.length, shift);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multi)
            break;
        // Up and Down move one line. Page keys move one page and shift top_line by the same
        // amount, so the caret keeps its row on screen.
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : visible_lines(hwnd, s);
        int target = line + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
        target = std::clamp(target, 0, int(s.lines.size()) - 1);
        if (vk == VK_PRIOR || vk == VK_NEXT)
            s.top_line += target - line;
        // Aims at the caret's current x on the target line, so hit can pick the nearest index
        // there.
        POINT p{text_area(hwnd).left + x_of(hwnd, s, s.caret),
                line_y(hwnd, s, target) + s.line_height / 2};
        // hit finds the line from y relative to top_line, which maps back to target only when
        // target is on screen; otherwise the caret keeps its character offset, capped by the
        // target line's length.
        if (target < s.top_line || target >= s.top_line + visible_lines(hwnd, s)) {
            const Line& tl = s.lines[std::size_t(target)];
            move_caret(hwnd, s, tl.start + std::min(s.caret - l.start, tl.length), shift);
        } else {
            move_caret(hwnd, s, hit(hwnd, s, p), shift);
        }
        break;
    }
    case VK_DELETE:
        // With no selection, Delete selects the next character, or the whole "\r\n" pair, so a
        // line break goes in one press.
        if (s.caret == s.anchor) {
            if (shift) // Shift+Delete cuts, as it always has
                break;
            s.anchor = std::min(int(s.text.size()), s.caret + 1);
            if (s.anchor < int(s.text.size()) && s.text[std::size_t(s.caret)] == L'\r' &&
                s.text[std::size_t(s.anchor)] == L'\n')
                ++s.anchor;
        } else if (shift) {
            // Shift+Delete with a selection copies it first; the delete below then removes it.
            copy_selection(hwnd, s);
        }
        replace_selection(hwnd, s, L"", true);
        break;
    case VK_BACK:
        if (s.caret == s.anchor) {
            // With no selection, Backspace selects the previous character, widened to the whole
            // "\r\n" pair when the caret sits just after one.
            s.anchor = std::max(0, s.caret - 1);
            if (s.anchor > 0 && s.text[std::size_t(s.anchor)] == L'\n' &&
                s.text[std::size_t(s.anchor - 1)] == L'\r')
                --s.anchor;
        }
        replace_selection(hwnd, s, L"", true);
        break;
    case VK_RETURN:
        // Enter inserts a break only in a multi-line control with ES_WANTRETURN; otherwise the key
        // does nothing here.
        if (multi && (style_of(hwnd) & ES_WANTRETURN))
            replace_selection(hwnd, s, L"\r\n", true);
        break;
    case 'A':
        if (ctrl) {
            // Anchor at 0 and caret at the end selects all.
            s.anchor = 0;
            move_caret(hwnd, s, int(s.text.size()), true);
        }
        break;
    case 'C':
    case VK_INSERT:
        // Ctrl+C and Ctrl+Insert copy; Shift+Insert pastes.
        if (ctrl)
            copy_selection(hwnd, s);
        else if (vk == VK_INSERT && shift)
            replace_selection(hwnd, s, clipboard_text(), true);
        break;
    case 'X':
        // On a read-only control, cut is refused as a whole, so nothing is copied either.
        if (ctrl && !(style_of(hwnd) & ES_READONLY)) {
            copy_selection(hwnd, s);
            replace_selection(hwnd, s, L"", true);
        }
        break;
    case 'V':
        if (ctrl)
            replace_selection(hwnd, s, clipboard_text(), true);
        break;
    default:
        break;
    }
}

void scroll_lines(HWND hwnd, EditState& s, int top) {
    // update_scroll_bar clamps the new value, and the repaint and EN_VSCROLL happen only if the
    // clamped top line differs from the old one.
    int old = s.top_line;
    s.top_line = top;
    update_scroll_bar(hwnd, s);
    if (s.top_line != old) {
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, EN_VSCROLL);
    }
}

void on_vscroll(HWND hwnd, EditState& s, UINT code, int pos) {
    int page = visible_lines(hwnd, s);
    switch (code) {
    case SB_LINEUP:
        scroll_lines(hwnd, s, s.top_line - 1);
        break;
    case SB_LINEDOWN:
        scroll_lines(hwnd, s, s.top_line + 1);
        break;
    case SB_PAGEUP:
        scroll_lines(hwnd, s, s.top_line - page);
        break;
    case SB_PAGEDOWN:
        scroll_lines(hwnd, s, s.top_line + page);
        break;
    case SB_TOP:
        scroll_lines(hwnd, s, 0);
        break;
    case SB_BOTTOM:
        // The line count is past every valid top; scroll_lines clamps it to the last full page.
        scroll_lines(hwnd, s, int(s.lines.size()));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 16-bit position of the message is not enough for long texts.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        // Without WS_VSCROLL there is no track position to read, so the message's own position is
        // used.
        scroll_lines(hwnd, s, (style_of(hwnd) & WS_VSCROLL) ? si.nTrackPos : pos);
        break;
    }
    default:
        break;
    }
}

// Fills the background, draws each visible line, redraws the selected part over a selection fill,
// draws the caret bar, and finally reports the caret rectangle.
void paint(HWND hwnd, EditState& s) {
    PaintScope paint(hwnd);
    HDC dc = paint.dc();
    RECT rc;
    GetClientRect(hwnd, &rc);
    LONG style = style_of(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    // Read-only and disabled edits take the colours of static text, as on Windows.
    UINT ctl = (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH bg = control_colors(hwnd, dc, ctl);
    FillRect(dc, &rc, bg);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF text_colour = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectScope font(dc, control_font(s.font));
    RECT area = text_area(hwnd);
    int dx = area.left - (multiline(hwnd) ? 0 : s.scroll_x);
    bool show_sel = s.focus || (style & ES_NOHIDESEL);
    int first = multiline(hwnd) ? s.top_line : 0;
    // One extra line past the page, so a partly visible bottom row is drawn as well.
    int last =
        multiline(hwnd) ? std::min(int(s.lines.size()), first + visible_lines(hwnd, s) + 1) : 1;
    SaveDC(dc);
    // Clipping to the text area keeps scrolled or overlong text out of the margins; RestoreDC at
    // the end undoes it.
    IntersectClipRect(dc, area.left, rc.top, area.right, rc.bottom);
    for (int i = first; i < last; ++i) {
        const Line& l = s.lines[std::size_t(i)];
        std::wstring t = shown(hwnd, s, l.start, l.length);
        int y = line_y(hwnd, s, i);
        TextOutW(dc, dx, y, t.c_str(), int(t.size()));
        // The selection clipped to this line, as text indices.
        int a = std::max(s.sel_start(), l.start), b = std::min(s.sel_end(), l.start + l.length);
        if (show_sel && a < b) {
            int x0 = text_width(dc, t, a - l.start), x1 = text_width(dc, t, b - l.start);
            RECT sel{dx + x0, y, dx + x1, y + s.line_height};
            fill_solid(dc, sel, kSelection);
            // Selected text is drawn in white over the fill, then the saved colour is restored for
            // later lines and the caret.
            SetTextColor(dc, 0x00FFFFFF);
            std::wstring part = t.substr(std::size_t(a - l.start), std::size_t(b - a));
            TextOutW(dc, dx + x0, y, part.c_str(), int(part.size()));
            SetTextColor(dc, text_colour);
        }
    }
    // The caret bar is drawn only in the blink's on phase and only if its line was drawn.
    if (s.focus && s.caret_on) {
        int line = line_of(s, s.caret);
        if (line >= first && line < last) {
            int x = dx + x_of(hwnd, s, s.caret);
            int y = line_y(hwnd, s, line);
            RECT caret{x, y, x + 1, y + s.line_height};
            fill_solid(dc, caret, text_colour);
        }
    }
    // Reported on every focused paint, whatever the blink phase, so the position given to
    // set_text_caret follows the caret.
    if (s.focus) {
        int line = line_of(s, s.caret);
        int x = dx + x_of(hwnd, s, s.caret);
        int y = line_y(hwnd, s, line);
        set_text_caret(hwnd, RECT{x, y, x + 1, y + s.line_height});
    }
    RestoreDC(dc, -1);
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // State is fetched or created before any dispatch, so even messages that arrive before
    // WM_NCCREATE find an entry; non-client scroll bar messages are handled first.
    auto s = g_states.get_or_create(hwnd);
    if (LRESULT r = 0; scrollbar_nc_message(hwnd, msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        if (cs && cs->lpszName)
            s->text = cs->lpszName;
        layout(hwnd, *s);
        break;
    }
    case WM_CREATE:
        // Laid out again once the client size is known, and the scroll bar is set to match.
        layout(hwnd, *s);
        update_scroll_bar(hwnd, *s);
        return 0;
    case WM_NCDESTROY:
        // Breaks rather than returning, so DefWindowProcW still sees WM_NCDESTROY after the state
        // is dropped.
        g_states.erase(hwnd);
        break;
    case WM_SIZE:
        refresh(hwnd, *s, true);
        return 0;
    case WM_GETDLGCODE: {
        // Enter is claimed only for a multi-line ES_WANTRETURN control, so in other cases the
        // dialog can still use Enter itself.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && multiline(hwnd) &&
            (style_of(hwnd) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased; paint fills it itself.
        return 1;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        s->caret_on = true;
        // The caret shows at once and blinking starts; setting the same id again replaces the
        // timer.
        SetTimer(hwnd, kCaretTimer, kCaretBlink, nullptr);
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        // Losing focus also ends a drag selection.
        s->selecting = false;
        KillTimer(hwnd, kCaretTimer);
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (wp != kCaretTimer)
            break;
        s->caret_on = !s->caret_on;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        // Taking focus on a click makes later keys come here.
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        int at = hit(hwnd, *s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Shift+click extends the selection from the existing anchor.
        move_caret(hwnd, *s, at, (wp & MK_SHIFT) != 0);
        s->selecting = true;
        // Capture makes moves and the release reach the control even outside it.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->selecting)
            move_caret(hwnd, *s, hit(hwnd, *s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
        return 0;
    case WM_LBUTTONUP:
        if (s->selecting) {
            s->selecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken elsewhere ends the drag without calling ReleaseCapture.
        s->selecting = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        int at = hit(hwnd, *s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Grows left and right from the hit index over word characters; between two non-word
        // characters the selection stays empty.
        int a = at, b = at;
        while (a > 0 && is_word_char(s->text[std::size_t(a - 1)]))
            --a;
        while (b < int(s->text.size()) && is_word_char(s->text[std::size_t(b)]))
            ++b;
        s->anchor = a;
        move_caret(hwnd, *s, b, true);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (multiline(hwnd))
            scroll_lines(hwnd, *s, s->top_line - 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL:
        if (multiline(hwnd))
            on_vscroll(hwnd, *s, LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_KEYDOWN:
        on_key(hwnd, *s, UINT(wp));
        return 0;
    case WM_CHAR: {
        wchar_t c = wchar_t(wp);
        if (c < 0x20 || c == 0x7F)
            return 0; // control keys did their work as key presses
        // With ES_NUMBER only ASCII digits are accepted; anything else is dropped silently.
        if ((style_of(hwnd) & ES_NUMBER) && (c < L'0' || c > L'9'))
            return 0;
        // Each character is one edit, so the limit and read-only rules apply and the notifications
        // fire once per character.
        replace_selection(hwnd, *s, std::wstring(1, c), true);
        return 0;
    }
    case WM_SETTEXT: {
        // A null pointer gives empty text. The caret, scroll position and modify flag are reset
        // even when the text is cut to the limit.
        s->text = lp ? reinterpret_cast<LPCWSTR>(lp) : L"";
        if (int(s->text.size()) > s->limit)
            s->text.resize(std::size_t(s->limit));
        s->caret = s->anchor = 0;
        s->scroll_x = 0;
        s->top_line = 0;
        s->modified = false;
        sync_window_text(hwnd, *s);
        refresh(hwnd, *s, true);
        notify_parent(hwnd, EN_UPDATE);
        notify_parent(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lp);
        if (!out || wp == 0)
            return 0;
        // wp is the buffer size including the terminator; at most wp minus 1 characters are
        // copied, and the count copied is returned.
        int n = std::min(int(s->text.size()), int(wp) - 1);
        s->text.copy(out, std::size_t(n));
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        refresh(hwnd, *s, true);
        return 0;
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_COPY:
        copy_selection(hwnd, *s);
        return 0;
    case WM_CUT:
        copy_selection(hwnd, *s);
        replace_selection(hwnd, *s, L"", true);
        return 0;
    case WM_PASTE:
        replace_selection(hwnd, *s, clipboard_text(), true);
        return 0;
    case WM_CLEAR:
        replace_selection(hwnd, *s, L"", true);
        return 0;
    case EM_GETSEL:
        if (wp)
            *reinterpret_cast<DWORD*>(wp) = DWORD(s->sel_start());
        if (lp)
            *reinterpret_cast<DWORD*>(lp) = DWORD(s->sel_end());
        // The out pointers get full values, but the return packs both ends, each capped at 0xFFFF.
        return MAKELONG(std::min(s->sel_start(), 0xFFFF), std::min(s->sel_end(), 0xFFFF));
    case EM_SETSEL: {
        int n = int(s->text.size());
        int a = int(wp), b = int(lp);
        if (a == -1) { // no selection: the caret stays where it is
            s->anchor = s->caret;
        } else {
            // Any other out-of-range end means the end of the text. The caret goes to lp, so
            // EM_SETSEL(0, -1) on 5 characters selects 0 to 5 with the caret at 5.
            a = a < 0 || a > n ? n : a;
            b = b < 0 || b > n ? n : b;
            s->anchor = a;
            s->caret = b;
        }
        // Multi-line controls do not scroll here; EM_SCROLLCARET does that.
        if (!multiline(hwnd))
            ensure_caret_visible(hwnd, *s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL:
        // Program edits ignore read-only but still obey the limit.
        replace_selection(hwnd, *s, lp ? reinterpret_cast<LPCWSTR>(lp) : L"", false);
        return 0;
    case EM_SCROLLCARET:
        refresh(hwnd, *s, false);
        return TRUE;
    case EM_LIMITTEXT:
        // Zero or out-of-range requests restore the default; existing longer text is not cut.
        s->limit = wp == 0 || int(wp) > kNoLimit || int(wp) < 0 ? kNoLimit : int(wp);
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETREADONLY: {
        LONG style = style_of(hwnd);
        // Only the style bit changes; paint and replace_selection read it each time they run.
        SetWindowLongW(hwnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        s->password = wchar_t(wp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case EM_GETLINECOUNT:
        return LRESULT(s->lines.size());
    case EM_GETFIRSTVISIBLELINE:
        return s->top_line;
    case EM_LINESCROLL:
        if (multiline(hwnd))
            scroll_lines(hwnd, *s, s->top_line + int(lp));
        return TRUE;
    case EM_SCROLL: {
        int before = s->top_line;
        on_vscroll(hwnd, *s, UINT(wp), 0);
        // The low word is the number of lines actually scrolled after clamping, and the high word
        // is 1.
        return MAKELONG(s->top_line - before, 1);
    }
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wp != 0;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace tv::win
