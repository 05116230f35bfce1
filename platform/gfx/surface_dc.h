// Device contexts on a window's back surface. The window layer creates one for
// BeginPaint, GetDC and GetWindowDC: logical (0, 0) sits at `origin` on the
// surface and every drawing operation is clipped to `clip` (surface
// coordinates), so nothing a handler draws leaks outside its window's area.
#pragma once

#include "gfx/region.h"
#include "gfx/surface.h"

namespace tv::gfx {

HDC create_surface_dc(SurfacePtr surface, POINT origin, const Region& clip);
// Releases a DC made by create_surface_dc (objects selected into it are not
// deleted; they belong to whoever created them).
void destroy_surface_dc(HDC dc);

} // namespace tv::gfx
