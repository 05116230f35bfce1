#include "button_host.h"

namespace tv::controls {

// By index throughout: a button's handler may add buttons to the list.

void DrawButtons(const HostedButtons& buttons, CDC* dc) {
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->Draw(dc);
}

void PressButtons(const HostedButtons& buttons, UINT flags, CPoint point) {
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->OnLButtonDown(int(flags), point);
}

void MoveOverButtons(const HostedButtons& buttons, UINT flags, CPoint point) {
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->OnMouseMove(int(flags), point);
}

void TickButtons(const HostedButtons& buttons, UINT id) {
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->OnTimer(id);
}

} // namespace tv::controls
