// How a control tells its parent window about an event: a message sent on
// the control's thread (never across processes) whose wParam is the control's
// id and whose lParam points to this. The framework's ON_EVENT entries take it.
#pragma once

#include "web/com.h"

#define WM_TV_CONTROL_EVENT 0x0391

struct AFX_CONTROL_EVENT {
    HWND control;
    DISPID dispid;
    DISPPARAMS* params; // arguments in reverse order, as Invoke takes them
};
