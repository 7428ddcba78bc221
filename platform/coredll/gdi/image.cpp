// Images from resources and files: LoadImageW, LoadIconW and LoadBitmapW, and the system icons.
#include "gdi.h"

#include "../client.h"
#include "../kernel/resource.h"

#include "gfx/Bmp.h"
#include "gfx/Ico.h"

#include <map>
#include <tuple>

using namespace coredll;
using namespace coredll::gdi;

namespace {

constexpr DWORD kMaxImageFile = 16u << 20;

// LR_SHARED images: one handle per module, name, type and size, never destroyed.
using SharedKey = std::tuple<uintptr_t, bool, uint16_t, std::u16string, UINT, int, int>;
std::map<SharedKey, HANDLE>& Shared()
{
    static auto* m = new std::map<SharedKey, HANDLE>;
    return *m;
}

SharedKey KeyOf(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy)
{
    bool ordinal = IS_INTRESOURCE(name);
    return {reinterpret_cast<uintptr_t>(module), ordinal,
            ordinal ? uint16_t(reinterpret_cast<uintptr_t>(name)) : uint16_t(0),
            ordinal || !name ? std::u16string() : std::u16string(name), type, cx, cy};
}

// Reads a file of the device's file system (a CE path).
std::optional<std::vector<uint8_t>> ReadDeviceFile(LPCWSTR path)
{
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD high = 0;
    DWORD size = GetFileSize(f, &high);
    std::optional<std::vector<uint8_t>> out;
    if (size != INVALID_FILE_SIZE && high == 0 && size <= kMaxImageFile) {
        std::vector<uint8_t> bytes(size);
        DWORD got = 0;
        if (ReadFile(f, bytes.data(), size, &got, nullptr) && got == size) out = std::move(bytes);
    }
    CloseHandle(f);
    if (!out) SetLastError(ERROR_INVALID_DATA);
    return out;
}

// Nearest-neighbour scaling of an icon to the size asked for.
gfx::Icon ScaleIcon(const gfx::Icon& in, int w, int h)
{
    if (w == in.width && h == in.height) return in;
    std::vector<uint32_t> colour(size_t(w) * h);
    std::vector<uint8_t> mask(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = int((int64_t(x) * 2 + 1) * in.width / (2 * int64_t(w)));
            int sy = int((int64_t(y) * 2 + 1) * in.height / (2 * int64_t(h)));
            colour[size_t(y) * w + x] = in.ColourAt(sx, sy);
            mask[size_t(y) * w + x] = in.MaskAt(sx, sy);
        }
    auto made = gfx::Icon::Create(w, h, std::move(colour), std::move(mask));
    return made ? std::move(*made) : in;
}

gfx::Bitmap ScaleBitmap(const gfx::Bitmap& in, int w, int h)
{
    if (w == in.Width() && h == in.Height()) return in;
    gfx::Bitmap out(w, h);
    gfx::StretchBlt(out.View(), out.View().Bounds(), in.View(), in.View().Bounds(),
                    gfx::kRopSrcCopy);
    return out;
}

// The device's own icons for IDI_APPLICATION and the message box symbols, drawn at the icon size.
HICON SystemIcon(LPCWSTR name, int size)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (!IS_INTRESOURCE(name) || id < 32512 || id > 32517) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // The colour image is the screen's kind of bitmap; the mask is monochrome, as a fresh
    // memory DC's compatible bitmap is.
    HBITMAP colour = CreateBitmap(size, size, 1, UINT(Process().bitsPerPixel), nullptr);
    HBITMAP mask = CreateCompatibleBitmap(dc, size, size);
    if (!dc || !colour || !mask) {
        DeleteDC(dc);
        DeleteObject(colour);
        DeleteObject(mask);
        return nullptr;
    }
    // The mask: white (keep the background) outside the symbol, black inside.
    HGDIOBJ old = SelectObject(dc, mask);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    int m = size / 16;
    if (id == 32512 || id == 32517) Rectangle(dc, m, 2 * m, size - m, size - 2 * m);
    else Ellipse(dc, m, m, size - m, size - m);
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (id == 32512 || id == 32517) {
        // A program: a window with a title bar.
        HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0)), title = CreateSolidBrush(RGB(0, 64, 160));
        RECT w{m, 2 * m, size - m, size - 2 * m};
        FillRect(dc, &w, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT t{m, 2 * m, size - m, 2 * m + size / 5};
        FillRect(dc, &t, title);
        FrameRect(dc, &w, frame);
        DeleteObject(frame);
        DeleteObject(title);
    } else {
        COLORREF fill = id == 32513   ? RGB(208, 0, 0)
                        : id == 32515 ? RGB(240, 200, 0)
                                      : RGB(0, 80, 200);
        const char16_t* glyph = id == 32513 ? u"X" : id == 32514 ? u"?" : id == 32515 ? u"!" : u"i";
        HBRUSH b = CreateSolidBrush(fill);
        SelectObject(dc, b);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, m, m, size - m + 1, size - m + 1);
        HFONT f = CreateFontW(-(size * 2 / 3), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                              0, u"Tahoma");
        HGDIOBJ of = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, id == 32515 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        RECT r = all;
        DrawTextW(dc, glyph, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, of);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(f);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteDC(dc);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

HICON LoadIconImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags)
{
    int wantW = cx ? cx : GetSystemMetrics(SM_CXICON);
    int wantH = cy ? cy : GetSystemMetrics(SM_CYICON);
    int bpp = Process().bitsPerPixel;
    std::optional<gfx::Icon> icon;
    if (flags & LR_LOADFROMFILE) {
        auto file = ReadDeviceFile(name);
        if (!file) return nullptr;
        auto dir = gfx::ParseIconDir(*file);
        int i = dir ? gfx::ChooseIconEntry(*dir, wantW, wantH, bpp) : -1;
        if (i >= 0) icon = gfx::DecodeIconImage(gfx::IconEntryBytes(*file, (*dir)[size_t(i)]));
    } else {
        auto group = FindResourceData(module, name, RT_GROUP_ICON);
        if (!group) {
            if (!module) return SystemIcon(name, wantW);
            return nullptr;
        }
        auto entries = gfx::ParseIconGroup(*group);
        int i = entries ? gfx::ChooseIconEntry(*entries, wantW, wantH, bpp) : -1;
        if (i >= 0) {
            auto image = FindResourceData(module, MAKEINTRESOURCEW((*entries)[size_t(i)].id),
                                          RT_ICON);
            if (image) icon = gfx::DecodeIconImage(*image);
        }
    }
    if (!icon) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Without a size (and without LR_DEFAULTSIZE) the image keeps its own.
    bool ownSize = !(flags & LR_DEFAULTSIZE);
    int w = cx ? cx : (ownSize ? icon->width : wantW);
    int h = cy ? cy : (ownSize ? icon->height : wantH);
    return RegisterIcon(ScaleIcon(*icon, w, h));
}

HBITMAP LoadBitmapImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags)
{
    std::optional<gfx::Bitmap> bmp;
    if (flags & LR_LOADFROMFILE) {
        auto file = ReadDeviceFile(name);
        if (!file) return nullptr;
        bmp = gfx::DecodeBmp(*file);
    } else {
        auto data = FindResourceData(module, name, RT_BITMAP);
        if (!data) return nullptr;
        bmp = gfx::DecodeDib(*data);
    }
    if (!bmp) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The high byte of a decoded pixel is not colour here.
    for (int y = 0; y < bmp->Height(); ++y) {
        uint32_t* row = bmp->View().Row(y);
        for (int x = 0; x < bmp->Width(); ++x) row[x] &= 0x00FFFFFF;
    }
    int w = cx > 0 ? cx : bmp->Width(), h = cy > 0 ? cy : bmp->Height();
    if (!gfx::Bitmap::ValidSize(w, h)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateBitmapObject(ScaleBitmap(*bmp, w, h), Process().bitsPerPixel);
}

}  // namespace

extern "C" {

HANDLE WINAPI LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name || cx < 0 || cy < 0 || cx > gfx::kMaxIconSide * 16 || cy > gfx::kMaxIconSide * 16 ||
        (type != IMAGE_ICON && type != IMAGE_CURSOR && type != IMAGE_BITMAP) ||
        (type != IMAGE_BITMAP && (cx > gfx::kMaxIconSide || cy > gfx::kMaxIconSide))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if ((flags & LR_LOADFROMFILE) && IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool shared = (flags & LR_SHARED) && !(flags & LR_LOADFROMFILE);
    SharedKey key = KeyOf(module, name, type, cx, cy);
    if (shared) {
        Guard g(Lock());
        auto it = Shared().find(key);
        if (it != Shared().end()) return it->second;
    }
    HANDLE h = type == IMAGE_BITMAP ? HANDLE(LoadBitmapImage(module, name, cx, cy, flags))
                                    : HANDLE(LoadIconImage(module, name, cx, cy, flags));
    if (h && shared) {
        Guard g(Lock());
        Shared()[key] = h;
    }
    return h;
}

HICON WINAPI LoadIconW(HINSTANCE module, LPCWSTR name)
{
    return static_cast<HICON>(
        LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0));
}

}  // extern "C"
