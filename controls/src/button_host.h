// The windowless buttons a panel or a skinned dialog hosts in its list: the
// host's handlers hand paint, mouse and timer input to every button through
// these, and learn which buttons a release clicked.
#pragma once

#include "ButtonUtility.h"

#include <vector>

namespace tv::controls {

using HostedButtons = std::vector<CButtonUtility*>;

void DrawButtons(const HostedButtons& buttons, CDC* dc);
void PressButtons(const HostedButtons& buttons, UINT flags, CPoint point);
void MoveOverButtons(const HostedButtons& buttons, UINT flags, CPoint point);
void TickButtons(const HostedButtons& buttons, UINT id);

// Releases every button and calls `clicked` with each that was pressed and is
// released over itself while enabled and visible. The list is walked by
// index: a click handler may add buttons to it.
template <class Clicked>
void ReleaseButtons(const HostedButtons& buttons, UINT flags, CPoint point, Clicked clicked) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        CButtonUtility* b = buttons[i];
        b->OnLButtonUp(int(flags), point);
        if (b->IsWindowEnabled() && b->IsVisible() && b->GetRect().PtInRect(point) &&
            b->IsMouseDown())
            clicked(b);
    }
}

} // namespace tv::controls
