// CFlatEditX: an edit box with a thin frame in the skin's frame colour
// (style 0) or only a coloured underline (other styles), on white.
#pragma once

#include "controls_export.h"
#include "framework/controls.h"

class CONTROLS_API CFlatEditX : public CEdit {
public:
    explicit CFlatEditX(UINT style);
    ~CFlatEditX() override;

    static constexpr COLORREF kFrameColor = 14864030; // 0xE2CE9E

protected:
    void OnNcPaint();
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nStyle = 0;
};
