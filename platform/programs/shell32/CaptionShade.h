// The caption look of the taskbar, by OS version: a flat caption colour before CE 5, from
// CE 5 a horizontal shade that is lightest at the screen's centre and darkest at its edges,
// and from CE 5.2 the same shade with a lit strip along the top.
//
// The shade is laid out on the screen, not on the window: windows laid over the taskbar that
// paint the same shade for their own slice join it without a seam. Its rows count from a band
// origin, which for the taskbar is where the windows laid over its caption begin.
#pragma once

#include <windows.h>

namespace shell {

// The colour the taskbar shades: below CE 5 the registry's caption colour (HKEY_LOCAL_MACHINE
// "Software\Microsoft\Color" value "8", 0x00BBGGRR), else the system caption colour.
COLORREF CaptionColour(int osVersion);

// Fills rect of dc with the caption look of colour. screenX is the screen x of the dc's x = 0;
// bandTop the dc's row where the top strip's bands start (rows above it take the top band).
void PaintCaption(HDC dc, const RECT& rect, COLORREF colour, int screenX, int bandTop,
                  int osVersion, int scale);

}  // namespace shell
