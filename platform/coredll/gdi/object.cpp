// GDI objects: the handle table, stock objects, SelectObject, DeleteObject and GetObjectW.
#include "gdi.h"

#include "../client.h"

#include <unordered_map>

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

namespace {

// Handles are small numbers apart from window, kernel and icon handles; a deleted handle's value
// is not given out again until the counter wraps, so a stale handle finds nothing.
constexpr uint32_t kFirstHandle = 0x00100000, kLastHandle = 0x3FFFFFFC;

struct Table {
    using Objects = std::unordered_map<uint32_t, std::unique_ptr<Object>>;
    Objects objects;
    // Nodes of erased entries, kept for the next objects: a program that makes and deletes the
    // same few objects at every poll allocates no table nodes.
    std::vector<Objects::node_type> spare;
    uint32_t next = kFirstHandle;
    HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ defaultBitmap = nullptr;
};

Table& table()
{
    static Table* t = new Table;   // outlives every static destructor that might still draw
    return *t;
}

uint32_t Key(HGDIOBJ h) { return uint32_t(reinterpret_cast<uintptr_t>(h)); }

// An object deleted while still selected into a DC goes when the last DC lets it go.
bool InUse(HGDIOBJ h)
{
    for (auto& [key, o] : table().objects) {
        if (o->type != OBJ_DC && o->type != OBJ_MEMDC) continue;
        auto* dc = static_cast<DC*>(o.get());
        auto uses = [&](const DCState& s) {
            return s.pen == h || s.brush == h || s.font == h || s.bitmap == h || s.palette == h;
        };
        if (uses(dc->s)) return true;
        for (const DCState& s : dc->saved)
            if (uses(s)) return true;
    }
    return false;
}

std::vector<uint32_t>& Zombies()
{
    static auto* z = new std::vector<uint32_t>;
    return *z;
}

HGDIOBJ MakeStock(int index)
{
    auto brush = [](UINT style, COLORREF c) {
        auto b = std::make_unique<Brush>();
        b->type = OBJ_BRUSH;
        b->style = style;
        b->colour = c;
        return b;
    };
    auto pen = [](int style, COLORREF c) {
        auto p = std::make_unique<Pen>();
        p->type = OBJ_PEN;
        p->style = style;
        p->colour = c;
        return p;
    };
    std::unique_ptr<Object> o;
    switch (index) {
    case WHITE_BRUSH: o = brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: o = brush(BS_NULL, 0); break;
    case WHITE_PEN: o = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: o = pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: o = pen(PS_NULL, 0); break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT: {
        // The device's system font is Tahoma at 9 points.
        auto f = std::make_unique<Font>();
        f->type = OBJ_FONT;
        f->points = 9;
        f->lf.lfWeight = FW_NORMAL;
        f->lf.lfCharSet = DEFAULT_CHARSET;
        bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT ||
                     index == SYSTEM_FIXED_FONT;
        const char16_t* face = fixed ? u"Courier New" : u"Tahoma";
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
        f->lf.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
        o = std::move(f);
        break;
    }
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<Palette>();
        p->type = OBJ_PAL;
        // The 20 static colours.
        static const uint8_t rgb[20][3] = {
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
            {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto& c : rgb) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        o = std::move(p);
        break;
    }
    default: return nullptr;
    }
    o->stock = true;
    return Insert(std::move(o));
}

}  // namespace

std::recursive_mutex& Lock()
{
    static auto* m = new std::recursive_mutex;
    return *m;
}

HGDIOBJ Insert(std::unique_ptr<Object> object)
{
    Table& t = table();
    for (;;) {
        uint32_t key = t.next;
        t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 4;
        if (t.objects.count(key)) continue;
        if (t.spare.empty()) {
            t.objects.emplace(key, std::move(object));
        } else {
            Table::Objects::node_type node = std::move(t.spare.back());
            t.spare.pop_back();
            node.key() = key;
            node.mapped() = std::move(object);
            t.objects.insert(std::move(node));
        }
        return reinterpret_cast<HGDIOBJ>(uintptr_t(key));
    }
}

Object* Find(HGDIOBJ handle)
{
    auto& objects = table().objects;
    auto it = objects.find(Key(handle));
    return it == objects.end() ? nullptr : it->second.get();
}

DC* FindDC(HDC hdc)
{
    Object* o = Find(hdc);
    return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<DC*>(o) : nullptr;
}

DC* LookupDC(HDC hdc)
{
    DC* dc = FindDC(hdc);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

namespace {

constexpr size_t kSpareNodes = 16;

// Takes the entry out of the table, keeping its node for a later object.
std::unique_ptr<Object> Extract(uint32_t key)
{
    Table& t = table();
    Table::Objects::node_type node = t.objects.extract(key);
    if (node.empty()) return nullptr;
    std::unique_ptr<Object> object = std::move(node.mapped());
    if (t.spare.size() < kSpareNodes) t.spare.push_back(std::move(node));
    return object;
}

// Objects deleted while selected may be free now.
void FreeZombies()
{
    auto& z = Zombies();
    for (size_t i = 0; i < z.size();) {
        HGDIOBJ h = reinterpret_cast<HGDIOBJ>(uintptr_t(z[i]));
        if (!InUse(h)) {
            Extract(z[i]);
            z[i] = z.back();
            z.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace

void Erase(HGDIOBJ handle)
{
    Extract(Key(handle));
    FreeZombies();
}

std::unique_ptr<Object> Detach(HGDIOBJ handle)
{
    std::unique_ptr<Object> object = Extract(Key(handle));
    FreeZombies();
    return object;
}

HGDIOBJ Stock(int index)
{
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    Table& t = table();
    if (!t.stock[index]) t.stock[index] = MakeStock(index);
    return t.stock[index];
}

HGDIOBJ DefaultBitmap()
{
    Table& t = table();
    if (!t.defaultBitmap) {
        auto b = std::make_unique<Bitmap>();
        b->type = OBJ_BITMAP;
        b->stock = true;
        b->width = b->height = 1;
        b->bitsPixel = 1;
        b->pixels = gfx::Bitmap(1, 1, 0);
        t.defaultBitmap = Insert(std::move(b));
    }
    return t.defaultBitmap;
}

// Called by SelectObject when a DC lets go of an object.
static void Released(HGDIOBJ old)
{
    auto& z = Zombies();
    for (size_t i = 0; i < z.size(); ++i) {
        if (z[i] != Key(old)) continue;
        if (!InUse(old)) {
            table().objects.erase(z[i]);
            z[i] = z.back();
            z.pop_back();
        }
        return;
    }
}

}  // namespace coredll::gdi

extern "C" {

HGDIOBJ WINAPI GetStockObject(int index)
{
    Guard g(Lock());
    HGDIOBJ h = Stock(index);
    if (!h) SetLastError(ERROR_INVALID_PARAMETER);
    return h;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    Guard g(Lock());
    Object* o = Find(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->type;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    Object* o = Find(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->type) {
    case OBJ_PEN: old = dc->s.pen; dc->s.pen = h; break;
    case OBJ_BRUSH: old = dc->s.brush; dc->s.brush = h; break;
    case OBJ_FONT:
        old = SelectedFont(dc);
        dc->s.font = h;
        break;
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(o);
        if (dc->kind != DCKind::Memory || (b->selectedInto && b->selectedInto != hdc)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc->s.bitmap;
        if (old == h) return old;
        if (auto* ob = FindAs<Bitmap>(old, OBJ_BITMAP)) ob->selectedInto = nullptr;
        if (!b->stock) b->selectedInto = hdc;
        dc->s.bitmap = h;
        // A memory DC's clip is reset to its new bitmap.
        dc->s.clip.reset();
        break;
    }
    case OBJ_REGION: {
        int r = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(intptr_t(r));
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (old && old != h) Released(old);
    return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return SelectedFont(dc);
    case OBJ_BITMAP: return dc->s.bitmap;
    case OBJ_PAL: return dc->s.palette ? dc->s.palette : Stock(DEFAULT_PALETTE);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ h)
{
    Guard g(Lock());
    Object* o = Find(h);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    if (o->type == OBJ_BITMAP && static_cast<Bitmap*>(o)->selectedInto) {
        // A bitmap selected into a DC cannot be deleted.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (InUse(h)) {
        Zombies().push_back(uint32_t(reinterpret_cast<uintptr_t>(h)));
        return TRUE;
    }
    Erase(h);
    return TRUE;
}

int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out)
{
    Guard g(Lock());
    Object* o = Find(h);
    if (!o || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto give = [&](const void* data, int n) {
        if (!out) return n;
        int m = std::min(n, size);
        memcpy(out, data, size_t(m));
        return m;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->colour};
        return give(&lp, sizeof(lp));
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->colour, b->hatch};
        return give(&lb, sizeof(lb));
    }
    case OBJ_FONT: return give(&static_cast<Font*>(o)->logFont(), sizeof(LOGFONTW));
    case OBJ_PAL: {
        WORD n = WORD(static_cast<Palette*>(o)->entries.size());
        return give(&n, sizeof(n));
    }
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->width;
        ds.dsBm.bmHeight = b->height;
        ds.dsBm.bmWidthBytes = ((b->width * b->bitsPixel + 15) / 16) * 2;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(b->bitsPixel);
        if (b->dib) {
            ds.dsBm.bmWidthBytes = LONG(b->stride < 0 ? -b->stride : b->stride);
            ds.dsBm.bmBits = b->bits;
            ds.dsBmih = b->header;
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b->masks[i];
            if (out && size >= int(sizeof(DIBSECTION))) return give(&ds, sizeof(ds));
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_REGION: return 0;
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}

}  // extern "C"
