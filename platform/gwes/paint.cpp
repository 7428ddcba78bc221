// Painting: visible regions, update regions, exposure when windows move, hide or go, and the
// compositing of what clients draw onto the screen.
//
// Every window clips its children and the siblings above it, and is clipped by its ancestors'
// client areas, whichever process owns them: a child of another process's window shows inside
// its parent and the parent's painting never covers it.
#include "server.h"
#include "display.h"
#include "gfx/Png.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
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
    if (Display* d = display.opened()) return *d;
    std::string error;
    Display& d = display.open(framebufferPath, power.screenOn(), error);
    if (!error.empty()) log("%s", error.c_str());
    return d;
}

void Server::syncScreenPower()
{
    ensureDisplay().screen.setPower(power.screenOn());
}

gfx::Region Server::visibleRegion(const Window* w, bool clientArea, bool withChildren) const
{
    if (!w || !isVisible(w)) return {};
    gfx::Region vis(gfx::Intersect(ToGfx(clientArea ? clientRect(w) : screenRect(w)),
                                   ToGfx(display.bounds())));
    if (!withChildren)
        for (const Window* child : w->children)
            if (Shown(child)) vis.Subtract(ToGfx(screenRect(child)));
    for (const Window* x = w; x && !vis.Empty(); x = x->parent) {
        if (x->parent) vis.Intersect(ToGfx(clientRect(x->parent)));
        const std::vector<Window*>& list = x->parent ? x->parent->children : windows.topLevel();
        for (const Window* s : list) {
            if (s == x) break;
            if (Shown(s)) vis.Subtract(ToGfx(screenRect(s)));
        }
    }
    return vis;
}

void Server::setNeedsPaint(Window* w, bool needs)
{
    w->paintPending = needs;
    if (!w->thread) return;
    if (needs) w->thread->painting.insert(w->hwnd);
    else w->thread->painting.erase(w->hwnd);
}

// Adds r (client coordinates) to w's update region.
static void AddUpdate(Server& s, Window* w, const gfx::Region& r, bool erase)
{
    RectI cr = s.clientRect(w);
    gfx::Region part = r & gfx::Region(gfx::Rect{0, 0, cr.width(), cr.height()});
    if (part.Empty()) return;
    w->update.Union(part);
    s.setNeedsPaint(w, true);
    w->needsErase |= erase;
}

// The server draws window frames (WS_BORDER, WS_DLGFRAME: one pixel) itself.
static void PaintFrame(Server& s, Window* w, const gfx::Region* within)
{
    if (!(w->style & (kWsBorder | kWsDlgFrame)) || !s.display.opened()) return;
    gfx::Region frame = s.visibleRegion(w, false);
    frame.Subtract(ToGfx(s.clientRect(w)));
    if (within) frame.Intersect(*within);
    if (frame.Empty()) return;
    u32 cr = s.sysColors.drawn(kColorWindowFrame);
    s.display.opened()->screen.fill(frame, gfx::FromColorRef(cr));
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
    if (except && !isVisible(except)) {
        // A window that went away paints no more: drop what it and its children had to paint.
        std::vector<Window*> gone{except};
        while (!gone.empty()) {
            Window* w = gone.back();
            gone.pop_back();
            w->update.Clear();
            setNeedsPaint(w, false);
            w->needsErase = false;
            gone.insert(gone.end(), w->children.begin(), w->children.end());
        }
    }
    gfx::Region area(gfx::Intersect(ToGfx(screen), d.screen.bounds()));
    if (area.Empty()) return;
    gfx::Region uncovered = area;
    // The excepted window (and its children), when still shown, covers what it covers but has
    // nothing new to paint there.
    struct Item { Window* w; bool excepted; };
    std::vector<Item> stack;
    const std::vector<Window*>& tops = windows.topLevel();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back({*it, *it == except});
    while (!stack.empty()) {
        auto [w, excepted] = stack.back();
        stack.pop_back();
        if (!Shown(w)) continue;
        // Its children lie inside it: when nothing of it with them shows, nothing of them does.
        // A child may cover all of its parent, so the test takes the children in.
        if ((visibleRegion(w, false, true) & area).Empty()) continue;
        gfx::Region whole = visibleRegion(w, false) & area;
        uncovered.Subtract(whole);
        if (excepted) {
            for (Window* child : w->children) stack.push_back({child, true});
            continue;
        }
        PaintFrame(*this, w, &area);
        RectI cr = clientRect(w);
        gfx::Region client = visibleRegion(w, true) & area;
        client.Offset(-cr.left, -cr.top);
        AddUpdate(*this, w, client, true);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back({*it, *it == except});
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
        s.setNeedsPaint(w, !w->update.Empty());
        if (!w->needsPaint()) w->needsErase = false;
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
        for (auto& [h, x] : windows.all()) {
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
    if (req.take == kUpdateTake) {
        w->update.Clear();
        setNeedsPaint(w, false);
        w->needsErase = false;
    } else if (req.take == kUpdateErase) {
        w->needsErase = false;
    }
    reply(c, r);
}

void Server::onPaintTarget(Connection* c, PaintTarget& req)
{
    PaintTarget::Reply r;
    if (req.area == PaintArea::Screen || req.hwnd == 0) {
        r.area = Rect{0, 0, display.width(), display.height()};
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

// The client's shared pixel memory: its memfd, opened through /proc and mapped read-only. Only a
// memfd sealed against shrinking is used, so that the mapping can never lose its pages under the
// server. Mappings of processes that have ended are dropped here.
static SharedSurface* SurfaceOf(Server& s, Process* p, u32 descriptor, u64 needed)
{
    Display& d = *s.display.opened();
    for (auto it = d.surfaces.begin(); it != d.surfaces.end();) {
        Process* owner = s.findProcess(u32(it->first >> 32));
        if (!owner || owner->state == ProcessState::Exited) {
            if (it->second.map) munmap(const_cast<uint8_t*>(it->second.map), it->second.size);
            if (it->second.fd >= 0) ::close(it->second.fd);
            it = d.surfaces.erase(it);
        } else {
            ++it;
        }
    }
    if (descriptor > 0xFFFFF) return nullptr;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%u/fd/%u", p->pid, descriptor);
    // Only a regular file is ever opened: nothing of a device or a pipe the client names.
    struct stat now;
    if (stat(path, &now) != 0 || !S_ISREG(now.st_mode)) return nullptr;
    u64 key = u64(p->pid) << 32 | descriptor;
    if (!d.surfaces.count(key)) {
        // A process keeps a few mappings at most (coredll uses one), whatever it names.
        constexpr int kMaxPerProcess = 4;
        int mine = 0;
        for (auto& [k, m] : d.surfaces) mine += (k >> 32) == p->pid;
        for (auto it = d.surfaces.begin(); mine >= kMaxPerProcess && it != d.surfaces.end();) {
            if ((it->first >> 32) != p->pid) { ++it; continue; }
            if (it->second.map) munmap(const_cast<uint8_t*>(it->second.map), it->second.size);
            if (it->second.fd >= 0) ::close(it->second.fd);
            it = d.surfaces.erase(it);
            --mine;
        }
    }
    SharedSurface& m = d.surfaces[key];
    if (m.fd < 0 || m.dev != u64(now.st_dev) || m.ino != u64(now.st_ino)) {
        // A descriptor seen for the first time, or reused for another file.
        if (m.map) munmap(const_cast<uint8_t*>(m.map), m.size);
        if (m.fd >= 0) ::close(m.fd);
        m = SharedSurface{};
        int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st;
        if (fd < 0) return nullptr;
        int seals = fcntl(fd, F_GET_SEALS);
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || seals < 0 || !(seals & F_SEAL_SHRINK)) {
            ::close(fd);
            d.surfaces.erase(key);
            return nullptr;
        }
        m.fd = fd;
        m.dev = u64(st.st_dev);
        m.ino = u64(st.st_ino);
    }
    if (needed > m.size) {
        // It has grown since it was mapped.
        struct stat st;
        if (fstat(m.fd, &st) != 0 || u64(st.st_size) < needed || u64(st.st_size) > (u64(1) << 32))
            return nullptr;
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, m.fd, 0);
        if (map == MAP_FAILED) return nullptr;
        if (m.map) munmap(const_cast<uint8_t*>(m.map), m.size);
        m.map = static_cast<const uint8_t*>(map);
        m.size = size_t(st.st_size);
    }
    return &m;
}

void Server::onComposite(Connection* c, Composite& req)
{
    Status r;
    Thread* t = caller(c);
    if (!t) { r.error = kErrAccessDenied; reply(c, r); return; }
    Display& d = ensureDisplay();
    syncScreenPower();
    gfx::Rect rect = ToGfx(req.rect);
    bool inline_ = req.surface == kInlinePixels;
    if (rect.Empty() || rect.Width() > gfx::kMaxBitmapSide || rect.Height() > gfx::kMaxBitmapSide ||
        req.stride < rect.Width() || req.stride > u32(gfx::kMaxBitmapSide) || (req.offset & 3) ||
        req.offset > (u64(1) << 32) ||
        (inline_ && (req.stride != rect.Width() ||
                     req.pixels.size() != size_t(rect.Width()) * size_t(rect.Height()) * 4))) {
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

    int w = int(rect.Width()), h = int(rect.Height());
    const uint32_t* pixels = nullptr;
    if (inline_) {
        pixels = reinterpret_cast<const uint32_t*>(req.pixels.data());
    } else {
        u64 needed = req.offset + (u64(h - 1) * req.stride + u64(w)) * 4;
        SharedSurface* s = SurfaceOf(*this, t->process, req.surface, needed);
        if (!s) { r.error = kErrInvalidHandle; reply(c, r); return; }
        pixels = reinterpret_cast<const uint32_t*>(s->map + req.offset);
    }
    gfx::Surface src{const_cast<uint32_t*>(pixels), w, h, ptrdiff_t(req.stride)};
    d.screen.composite(src, gfx::Point{dest.left, dest.top}, clip);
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
