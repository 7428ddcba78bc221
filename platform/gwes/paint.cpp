// Painting: visible regions, update regions, exposure when windows move, hide or go, and the
// compositing of what clients draw onto the screen.
//
// Every window clips its children and the siblings above it, and is clipped by its ancestors'
// client areas, whichever process owns them: a child of another process's window shows inside
// its parent and the parent's painting never covers it.
#include "server.h"
#include "display.h"
#include "gfx/Png.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gwes {

namespace {

gfx::Rect ToGfx(const RectI& r) { return {r.left, r.top, r.right, r.bottom}; }
gfx::Rect ToGfx(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect ToWire(const gfx::Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

bool Shown(const Window* w) { return (w->style & kWsVisible) && !w->destroying; }

// Colour of window frames (COLOR_WINDOWFRAME), 0x00BBGGRR in the system colour table.
constexpr size_t kColorWindowFrame = 6;

}  // namespace

Display& Server::ensureDisplay()
{
    if (!display) {
        display = std::make_shared<Display>();
        std::string error;
        if (!display->screen.open(profile.width, profile.height, profile.bitsPerPixel,
                                  framebufferPath, error))
            log("%s", error.c_str());
        display->screen.setPower(screenOn);
    }
    return *display;
}

void Server::syncScreenPower()
{
    ensureDisplay().screen.setPower(screenOn);
}

gfx::Region Server::visibleRegion(const Window* w, bool clientArea) const
{
    if (!w || !isVisible(w)) return {};
    gfx::Region vis(gfx::Intersect(ToGfx(clientArea ? clientRect(w) : screenRect(w)),
                                   gfx::Rect{0, 0, profile.width, profile.height}));
    for (const Window* child : w->children)
        if (Shown(child)) vis.Subtract(ToGfx(screenRect(child)));
    for (const Window* x = w; x && !vis.Empty(); x = x->parent) {
        if (x->parent) vis.Intersect(ToGfx(clientRect(x->parent)));
        const std::vector<Window*>& list = x->parent ? x->parent->children : topLevel;
        for (const Window* s : list) {
            if (s == x) break;
            if (Shown(s)) vis.Subtract(ToGfx(screenRect(s)));
        }
    }
    return vis;
}

// Adds r (client coordinates) to w's update region.
static void AddUpdate(Server& s, Window* w, const gfx::Region& r, bool erase)
{
    RectI cr = s.clientRect(w);
    gfx::Region part = r & gfx::Region(gfx::Rect{0, 0, cr.width(), cr.height()});
    if (part.Empty()) return;
    w->update.Union(part);
    w->needsPaint = true;
    w->needsErase |= erase;
}

// The server draws window frames (WS_BORDER, WS_DLGFRAME: one pixel) itself.
static void PaintFrame(Server& s, Window* w, const gfx::Region* within)
{
    if (!(w->style & (kWsBorder | kWsDlgFrame)) || !s.display) return;
    gfx::Region frame = s.visibleRegion(w, false);
    frame.Subtract(ToGfx(s.clientRect(w)));
    if (within) frame.Intersect(*within);
    if (frame.Empty()) return;
    u32 cr = kColorWindowFrame < s.sysColors.size() ? s.sysColors[kColorWindowFrame] : 0;
    s.display->screen.fill(frame, gfx::FromColorRef(cr));
}

void Server::invalidate(Window* w, const RectI* rect, bool erase)
{
    if (!w || w->destroying || !isVisible(w)) return;   // hidden windows repaint when shown
    if (rect) {
        AddUpdate(*this, w, gfx::Rect{rect->left, rect->top, rect->right, rect->bottom}, erase);
        return;
    }
    ensureDisplay();
    PaintFrame(*this, w, nullptr);
    RectI cr = clientRect(w);
    AddUpdate(*this, w, gfx::Rect{0, 0, cr.width(), cr.height()}, erase);
    for (Window* child : w->children) invalidate(child, nullptr, erase);
}

void Server::exposeBehind(const RectI& screen, Window* except)
{
    Display& d = ensureDisplay();
    gfx::Region area(gfx::Intersect(ToGfx(screen), d.screen.bounds()));
    if (area.Empty()) return;
    gfx::Region uncovered = area;
    std::vector<Window*> stack(topLevel.rbegin(), topLevel.rend());
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        if (w == except || !Shown(w)) continue;
        gfx::Region whole = visibleRegion(w, false) & area;
        if (whole.Empty()) continue;   // its children lie inside it: nothing of them shows either
        uncovered.Subtract(whole);
        PaintFrame(*this, w, &area);
        RectI cr = clientRect(w);
        gfx::Region client = visibleRegion(w, true) & area;
        client.Offset(-cr.left, -cr.top);
        AddUpdate(*this, w, client, true);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
    // No window shows there any more: the screen is black.
    if (!uncovered.Empty()) d.screen.fill(uncovered, 0);
}

// ---- requests ---------------------------------------------------------------------------------

static void InvalidateTree(Server& s, Window* w, const Invalidate& req)
{
    if (req.validate) {
        if (req.whole) {
            w->update.Clear();
        } else {
            gfx::Rect v = gfx::Normalized(ToGfx(req.rect));
            w->update.Subtract(v);
        }
        w->needsPaint = !w->update.Empty();
        if (!w->needsPaint) w->needsErase = false;
    } else if (s.isVisible(w)) {
        RectI cr = s.clientRect(w);
        gfx::Rect r = req.whole ? gfx::Rect{0, 0, cr.width(), cr.height()}
                                : gfx::Normalized(ToGfx(req.rect));
        AddUpdate(s, w, r, req.erase);
    }
    if (!req.children) return;
    for (Window* child : w->children) {
        Invalidate sub = req;
        if (!req.whole) {
            // The rectangle in the child's client coordinates.
            RectI pc = s.clientRect(w), cc = s.clientRect(child);
            int dx = cc.left - pc.left, dy = cc.top - pc.top;
            sub.rect = Rect{req.rect.left - dx, req.rect.top - dy, req.rect.right - dx,
                            req.rect.bottom - dy};
        }
        InvalidateTree(s, child, sub);
    }
}

void Server::onInvalidate(Connection* c, Invalidate& req)
{
    Status r;
    Window* w = window(req.hwnd);
    if (!w && req.hwnd == 0) {
        // InvalidateRect(NULL, ...) repaints every window.
        for (auto& [h, x] : windows) {
            if (x->destroying || !isVisible(x.get())) continue;
            RectI cr = clientRect(x.get());
            AddUpdate(*this, x.get(), gfx::Rect{0, 0, cr.width(), cr.height()}, req.erase);
        }
    } else if (!w || w->destroying) {
        r.error = kErrInvalidWindowHandle;
    } else {
        InvalidateTree(*this, w, req);
    }
    reply(c, r);
}

void Server::onBeginPaint(Connection* c, BeginPaint& req)
{
    BeginPaint::Reply r;
    Window* w = window(req.hwnd);
    if (!w || w->destroying) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    RectI cr = clientRect(w);
    r.area = Rect{cr.left, cr.top, cr.right, cr.bottom};
    gfx::Region vis = visibleRegion(w, true);
    vis.Offset(-cr.left, -cr.top);
    r.visible = ToWire(vis.Bounds());
    for (const gfx::Rect& u : w->update.Rects()) r.region.push_back(ToWire(u));
    r.bounds = ToWire(w->update.Bounds());
    r.erase = w->needsErase;
    if (req.take) {
        w->update.Clear();
        w->needsPaint = false;
        w->needsErase = false;
    }
    reply(c, r);
}

void Server::onPaintTarget(Connection* c, PaintTarget& req)
{
    PaintTarget::Reply r;
    if (req.area == PaintArea::Screen || req.hwnd == 0) {
        r.area = Rect{0, 0, profile.width, profile.height};
        r.visible = r.area;
        reply(c, r);
        return;
    }
    Window* w = window(req.hwnd);
    if (!w || w->destroying) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    bool client = req.area == PaintArea::Client;
    RectI a = client ? clientRect(w) : screenRect(w);
    r.area = Rect{a.left, a.top, a.right, a.bottom};
    gfx::Region vis = visibleRegion(w, client);
    vis.Offset(-a.left, -a.top);
    r.visible = ToWire(vis.Bounds());
    reply(c, r);
}

// Opens the calling thread's surface file, created by the client under the name the protocol
// gives it. The name is made here from numbers only, and the file must be a regular file of
// this user; once open, the name is removed so that nothing is left behind when the thread ends.
static int SurfaceFd(Server& s, Thread* t, u64 id)
{
    Display& d = *s.display;
    for (auto it = d.surfaces.begin(); it != d.surfaces.end();) {
        if (!s.threads.count(it->first)) {
            if (it->second.fd >= 0) ::close(it->second.fd);
            it = d.surfaces.erase(it);
        } else {
            ++it;
        }
    }
    SurfaceFile& f = d.surfaces[t->tid];
    if (f.fd >= 0 && f.id == id) return f.fd;
    if (f.fd >= 0) ::close(f.fd);
    f = SurfaceFile{};
    char name[96];
    std::snprintf(name, sizeof(name), "/run/surface-%u-%u-%016" PRIx64, t->process->pid, t->tid,
                  id);
    std::string path = s.deviceDir + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return -1;
    }
    unlink(path.c_str());
    f.id = id;
    f.fd = fd;
    return fd;
}

static bool ReadFully(int fd, void* out, size_t size, u64 offset)
{
    auto* p = static_cast<uint8_t*>(out);
    while (size) {
        ssize_t n = pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        offset += u64(n);
    }
    return true;
}

void Server::onComposite(Connection* c, Composite& req)
{
    Status r;
    Thread* t = caller(c);
    if (!t) { r.error = kErrAccessDenied; reply(c, r); return; }
    Display& d = ensureDisplay();
    syncScreenPower();
    gfx::Rect rect = ToGfx(req.rect);
    if (rect.Empty() || rect.Width() > gfx::kMaxBitmapSide || rect.Height() > gfx::kMaxBitmapSide ||
        req.stride < rect.Width() || req.stride > u32(gfx::kMaxBitmapSide) ||
        req.offset > (u64(1) << 40)) {
        r.error = kErrInvalidParameter;
        reply(c, r);
        return;
    }
    gfx::Point origin{0, 0};
    gfx::Region clip;
    if (req.area == PaintArea::Screen) {
        clip = d.screen.bounds();
    } else {
        Window* w = window(req.hwnd);
        if (!w || w->destroying) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
        bool client = req.area == PaintArea::Client;
        RectI a = client ? clientRect(w) : screenRect(w);
        origin = {a.left, a.top};
        clip = visibleRegion(w, client);
    }
    gfx::Rect dest = gfx::Offset(rect, origin.x, origin.y);
    clip.Intersect(dest);
    if (req.clip) {
        std::vector<gfx::Rect> rects;
        rects.reserve(req.region.size());
        for (const Rect& u : req.region) rects.push_back(gfx::Offset(ToGfx(u), origin.x, origin.y));
        clip.Intersect(gfx::Region::FromRects(rects));
    }
    if (clip.Empty()) { reply(c, r); return; }

    // Read the rows and columns of the pixels that can show.
    gfx::Rect b = clip.Bounds();
    int cols = int(b.Width()), rows = int(b.Height());
    u64 first = req.offset + (u64(b.top - dest.top) * req.stride + u64(b.left - dest.left)) * 4;
    int fd = SurfaceFd(*this, t, req.surface);
    if (fd < 0) { r.error = kErrInvalidHandle; reply(c, r); return; }
    d.scratch.resize(size_t(cols) * size_t(rows));
    bool ok = true;
    if (u32(cols) == req.stride) {
        ok = ReadFully(fd, d.scratch.data(), d.scratch.size() * 4, first);
    } else {
        for (int y = 0; y < rows && ok; ++y)
            ok = ReadFully(fd, d.scratch.data() + size_t(y) * cols, size_t(cols) * 4,
                           first + u64(y) * req.stride * 4);
    }
    if (!ok) { r.error = kErrInvalidParameter; reply(c, r); return; }
    gfx::Surface src{d.scratch.data(), cols, rows, cols};
    d.screen.composite(src, gfx::Point{b.left, b.top}, clip);
    reply(c, r);
}

void Server::onScreenshot(Connection* c, Screenshot& req)
{
    Screenshot::Reply r;
    Display& d = ensureDisplay();
    syncScreenPower();
    gfx::Bitmap shown = d.screen.shown();
    r.width = u32(shown.Width());
    r.height = u32(shown.Height());
    if (req.format == kScreenshotPng) {
        r.data = gfx::EncodePng(shown.View());
        if (r.data.empty()) r.error = kErrNotEnoughMemory;
    } else if (req.format == kScreenshotRaw) {
        r.data.resize(size_t(shown.Width()) * shown.Height() * 4);
        const uint32_t* p = shown.Data();
        for (size_t i = 0; i < r.data.size() / 4; ++i) {
            r.data[i * 4] = uint8_t(p[i]);
            r.data[i * 4 + 1] = uint8_t(p[i] >> 8);
            r.data[i * 4 + 2] = uint8_t(p[i] >> 16);
            r.data[i * 4 + 3] = uint8_t(p[i] >> 24);
        }
    } else {
        r.error = kErrInvalidParameter;
    }
    reply(c, r);
}

}  // namespace gwes
