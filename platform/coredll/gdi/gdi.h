// GDI inside the client: the per-process objects behind pen, brush, font, bitmap, region, palette
// and DC handles, and the canvas a drawing call works on. Not an SDK header.
//
// Every GDI object of a process lives in one handle table guarded by one lock (GDI calls are
// short; the lock is never held while a window procedure runs or across a wait). Drawing happens
// here, into 32-bit pixels: a memory DC draws into its selected bitmap, a window DC into a buffer
// that starts as a copy of what the screen shows there and whose changed part is handed to the
// server at ReleaseDC, EndPaint or GdiFlush.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx/Blit.h"
#include "gfx/Draw.h"
#include "gfx/Font.h"
#include "gfx/Icon.h"
#include "gfx/Region.h"
#include "gfx/Surface.h"
#include "protocol.h"

namespace coredll::gdi {

std::recursive_mutex& Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

// ---- objects -----------------------------------------------------------------------------------

struct Object {
    DWORD type = 0;        // OBJ_PEN, OBJ_BRUSH, ...
    bool stock = false;    // stock objects are never deleted
    virtual ~Object() = default;
};

struct Pen : Object {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Brush : Object {
    UINT style = BS_SOLID;       // BS_SOLID, BS_NULL, BS_PATTERN, BS_DIBPATTERNPT
    COLORREF colour = 0;
    ULONG_PTR hatch = 0;
    std::shared_ptr<gfx::Bitmap> pattern;
};

struct Font : Object {
    LOGFONTW lf{};
    // Stock fonts are 9 points at the device's dpi, learnt when first used.
    int points = 0;
    mutable std::shared_ptr<const gfx::Font> font;   // opened on first use
    const LOGFONTW& logFont();
    const gfx::Font* get();
};

struct Bitmap : Object {
    int width = 0, height = 0;
    int bitsPixel = 32;          // what GetObject reports
    HDC selectedInto = nullptr;
    // Compatible and resource bitmaps keep 32-bit pixels here.
    gfx::Bitmap pixels;
    // A DIB section: the caller's view of the bits in their own format. 32-bit sections are drawn
    // on in place; other depths are drawn through `pixels` and written back after each call.
    bool dib = false;
    void* bits = nullptr;
    size_t bitsSize = 0;
    ptrdiff_t stride = 0;        // bytes from one row (top-down) to the next
    BITMAPINFOHEADER header{};
    DWORD masks[3] = {};
    std::vector<RGBQUAD> colours;
    ~Bitmap() override;

    gfx::Surface surface();
    bool direct() const
    {
        return !dib || (header.biBitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                        masks[2] == 0xFF);
    }
    void pull(const gfx::Rect& r);   // DIB bits -> pixels
    void push(const gfx::Rect& r);   // pixels -> DIB bits
    // A DIB section's bits of row y counted from the top, whichever way its rows are stored.
    uint8_t* rowBits(int y) const
    {
        ptrdiff_t first = stride < 0 ? ptrdiff_t(height - 1) * -stride : 0;
        return static_cast<uint8_t*>(bits) + first + ptrdiff_t(y) * stride;
    }
};

struct Region : Object {
    gfx::Region rgn;
};

struct Palette : Object {
    std::vector<PALETTEENTRY> entries;
};

enum class DCKind { Memory, Window };

struct DCState {
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr, palette = nullptr;
    COLORREF textColour = 0, bkColour = 0xFFFFFF;
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT pos{0, 0}, viewportOrg{0, 0}, brushOrg{0, 0};
    std::optional<gfx::Region> clip;   // SelectClipRgn & co, device coordinates
};

struct DC : Object {
    DCKind kind = DCKind::Memory;
    DCState s;
    std::vector<DCState> saved;

    // Window DCs: device coordinates are the area's (client, whole window or screen).
    HWND hwnd = nullptr;
    proto::PaintArea area = proto::PaintArea::Client;
    bool paint = false;                   // from BeginPaint
    DWORD threadId = 0;
    int areaWidth = 0, areaHeight = 0;
    gfx::Point areaOrigin;                // the area's top-left on the screen, when made
    gfx::Surface buffer;                  // covers bufferRect: shared memory, or ownBuffer
    gfx::Bitmap ownBuffer;
    size_t arenaOffset = SIZE_MAX;
    gfx::Rect bufferRect;                 // device coordinates
    bool pixelsPending = false;           // the buffer is made when first drawn on (LoadPixels)
    gfx::Region sysClip;                  // the paint region, or the whole area
    std::vector<proto::Rect> paintRegion;
    gfx::Rect dirty;                      // device coordinates
    ~DC() override;
};

// The handle table.
HGDIOBJ Insert(std::unique_ptr<Object> object);
Object* Find(HGDIOBJ handle);
template <class T> T* FindAs(HGDIOBJ handle, DWORD type)
{
    Object* o = Find(handle);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
DC* FindDC(HDC hdc);   // memory or window DC
// FindDC for an API call: a bad handle also sets ERROR_INVALID_HANDLE.
DC* LookupDC(HDC hdc);
void Erase(HGDIOBJ handle);
// Takes the object out of the table without destroying it (null for a bad handle).
std::unique_ptr<Object> Detach(HGDIOBJ handle);

// What the calls that read or set one attribute of a DC share: the DC is looked up under the
// lock (ERROR_INVALID_HANDLE when there is none), then one field of its state is read or
// replaced. The field's value (the previous one when replacing) comes back, or nothing for a
// bad handle or, when `valid` is false, a bad value (ERROR_INVALID_PARAMETER, state unchanged).
template <class T> std::optional<T> ReadState(HDC hdc, T DCState::*field)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return std::nullopt;
    return dc->s.*field;
}
template <class T>
std::optional<T> ExchangeState(HDC hdc, T DCState::*field, std::type_identity_t<T> value,
                               bool valid = true)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return std::nullopt;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return std::exchange(dc->s.*field, value);
}
// The ...OrgEx and MoveToEx form: the previous point goes to `old` when asked for.
inline BOOL ExchangePoint(HDC hdc, POINT DCState::*field, int x, int y, LPPOINT old)
{
    std::optional<POINT> was = ExchangeState(hdc, field, POINT{x, y});
    if (was && old) *old = *was;
    return was.has_value();
}

// Stock objects (created on first use) and the default 1x1 bitmap of a memory DC.
HGDIOBJ Stock(int index);
HGDIOBJ DefaultBitmap();
// The brush a system colour index (with or without SYS_COLOR_INDEX_FLAG) stands for.
HBRUSH SysColorBrush(int index);

// ---- drawing -----------------------------------------------------------------------------------

// Where a drawing call on a DC lands: pixels, the shift from logical coordinates to them, and
// the clip in the pixels' coordinates. Touch records what changed; the destructor writes a DIB
// section's changes back to its bits.
class Canvas {
public:
    explicit Canvas(DC* dc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return !surface.Empty(); }
    gfx::Rect map(const RECT& r) const
    {
        return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    gfx::Rect map(int l, int t, int r, int b) const { return {l + dx, t + dy, r + dx, b + dy}; }
    gfx::Point map(int x, int y) const { return {x + dx, y + dy}; }
    gfx::Clip clip() const { return clipAll ? gfx::Clip::All() : clipRgn.AsClip(); }
    // Whatever may have changed, in the canvas's coordinates.
    void touch(const gfx::Rect& r);

    DC* dc;
    gfx::Surface surface;
    int ox = 0, oy = 0;       // device coordinates -> surface
    int dx = 0, dy = 0;       // logical coordinates -> surface
    gfx::Surface pattern;     // the pattern of a brush in use
    gfx::Region clipRgn;
    bool clipAll = true;

private:
    Bitmap* bitmap_ = nullptr;
    gfx::Rect touched_;
};

// A brush as gfx draws it; false for a null brush or a bad handle. FillRect's
// (HBRUSH)(COLOR_x + 1) form is accepted.
bool ResolveBrush(HBRUSH brush, Canvas& canvas, gfx::Brush& out);
std::optional<gfx::Pen> ResolvePen(DC* dc);
// The font a DC draws with: the system font (made when first asked for) until one is selected.
HGDIOBJ SelectedFont(const DC* dc);
const gfx::Font* DCFont(DC* dc);

inline gfx::Colour Colour(COLORREF c) { return gfx::FromColorRef(c & 0x00FFFFFF); }

// ---- window DCs (dc.cpp) ---------------------------------------------------------------------

// A DC on a window's client area, the whole window or (hwnd null) the screen, its buffer
// starting as the screen shows it. With a paint region it clips to it (BeginPaint).
HDC CreateWindowDC(HWND hwnd, proto::PaintArea area, const proto::Rect& screenArea,
                   const proto::Rect& visible, const std::vector<proto::Rect>* paintRegion);
// Hands what changed to the server.
void FlushWindowDC(DC* dc);
// Flushes and frees a window DC; false when hdc is not one.
bool ReleaseWindowDC(HDC hdc);
// Makes a window DC's buffer and copies the screen's pixels under it into it.
void LoadPixels(DC* dc);

// ---- the screen (screen.cpp) ------------------------------------------------------------------

// Copies the screen's pixels under rect (screen coordinates) into dst (black where there is no
// screen, or while it is off).
void ReadScreen(const gfx::Rect& rect, const gfx::Surface& dst);
// A window DC's buffer, in the process's shared pixel memory when it can be.
bool AllocateBuffer(DC* dc, int width, int height);
void FreeBuffer(DC* dc);
// Hands the server the pixels of rect (the DC's device coordinates) of a window DC.
bool SendPixels(DC* dc, const gfx::Rect& rect, const std::vector<proto::Rect>* region);

// ---- icons (icon.cpp) -------------------------------------------------------------------------

// The pixels of an icon handle (fetched from the server once), or null.
std::shared_ptr<const gfx::Icon> IconPixels(HICON icon);
// Makes a global icon of these pixels.
HICON RegisterIcon(gfx::Icon icon);

// Pixels of a bitmap handle as a surface (32-bit), or empty.
gfx::Surface BitmapSurface(HBITMAP bitmap);
HBITMAP CreateBitmapObject(gfx::Bitmap pixels, int bitsPixel);

}  // namespace coredll::gdi
