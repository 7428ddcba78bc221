// Update regions: what each window must repaint, and exposure when windows move, hide or go.
#include "server.h"

namespace gwes {

static RectI Intersect(const RectI& a, const RectI& b)
{
    return RectI{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Adds rect (client coordinates; null for the whole client area) to w's update region.
void Server::invalidate(Window* w, const RectI* rect, bool erase)
{
    if (!w || w->destroying) return;
    RectI cr = clientRect(w);
    RectI whole{0, 0, cr.width(), cr.height()};
    RectI r = rect ? Intersect(*rect, whole) : whole;
    if (r.empty()) return;
    w->needsPaint = true;
    w->needsErase |= erase;
    for (const RectI& u : w->update)
        if (u.left <= r.left && u.top <= r.top && u.right >= r.right && u.bottom >= r.bottom)
            return;
    if (w->update.size() >= 16) {   // keep the region small: fall back to its bounds
        RectI b = w->update[0];
        for (const RectI& u : w->update)
            b = RectI{std::min(b.left, u.left), std::min(b.top, u.top), std::max(b.right, u.right),
                      std::max(b.bottom, u.bottom)};
        w->update = {b};
    }
    w->update.push_back(r);
}

// The screen area was uncovered: every visible window under it repaints its part.
void Server::exposeBehind(const RectI& screen, Window* except)
{
    std::vector<Window*> stack(topLevel.begin(), topLevel.end());
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        if (w == except || !isVisible(w)) continue;
        RectI cr = clientRect(w);
        RectI hit = Intersect(screen, cr);
        if (!hit.empty()) {
            RectI local{hit.left - cr.left, hit.top - cr.top, hit.right - cr.left,
                        hit.bottom - cr.top};
            invalidate(w, &local, true);
        }
        for (Window* child : w->children) stack.push_back(child);
    }
}

void Server::onInvalidate(Connection* c, Invalidate& req)
{
    Status r;
    Window* w = window(req.hwnd);
    if (!w && req.hwnd == 0) {
        // InvalidateRect(NULL, ...) repaints every window.
        for (auto& [h, x] : windows) invalidate(x.get(), nullptr, req.erase);
    } else if (!w) {
        r.error = kErrInvalidWindowHandle;
    } else if (req.validate) {
        if (req.whole) {
            w->update.clear();
            w->needsPaint = false;
            w->needsErase = false;
        } else {
            // Validating part of the region: drop the update rectangles it covers.
            RectI v{req.rect.left, req.rect.top, req.rect.right, req.rect.bottom};
            std::erase_if(w->update, [&](const RectI& u) {
                return u.left >= v.left && u.top >= v.top && u.right <= v.right &&
                       u.bottom <= v.bottom;
            });
            w->needsPaint = !w->update.empty();
        }
    } else {
        RectI rect{req.rect.left, req.rect.top, req.rect.right, req.rect.bottom};
        invalidate(w, req.whole ? nullptr : &rect, req.erase);
    }
    reply(c, r);
}

void Server::onBeginPaint(Connection* c, BeginPaint& req)
{
    BeginPaint::Reply r;
    Window* w = window(req.hwnd);
    if (!w) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    RectI b{0, 0, 0, 0};
    bool first = true;
    for (const RectI& u : w->update) {
        r.region.push_back(Rect{u.left, u.top, u.right, u.bottom});
        b = first ? u : RectI{std::min(b.left, u.left), std::min(b.top, u.top),
                              std::max(b.right, u.right), std::max(b.bottom, u.bottom)};
        first = false;
    }
    r.bounds = Rect{b.left, b.top, b.right, b.bottom};
    r.erase = w->needsErase;
    w->update.clear();
    w->needsPaint = false;
    w->needsErase = false;
    reply(c, r);
}

}  // namespace gwes
