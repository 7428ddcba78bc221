// The client's side of the screen: reading the framebuffer the server shares, and handing it
// the pixels a window DC drew through the thread's surface file.
#include "gdi.h"

#include "../client.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace coredll;

namespace coredll::gdi {

namespace {

struct Framebuffer {
    std::mutex lock;
    bool tried = false;
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0, bpp = 32;
};

Framebuffer& framebuffer()
{
    static auto* f = new Framebuffer;
    return *f;
}

// Maps the framebuffer read-only on first use. The server never shrinks the file it made, so
// the mapping stays valid for the life of the device.
const Framebuffer& MappedFramebuffer()
{
    Framebuffer& f = framebuffer();
    const ProcessInfo& p = Process();
    std::lock_guard lock(f.lock);
    // A turned screen has the same pixels in another shape: the mapping stays, the shape follows.
    f.width = p.screenWidth;
    f.height = p.screenHeight;
    if (f.tried) return f;
    f.tried = true;
    f.bpp = p.bitsPerPixel == 16 ? 16 : 32;
    int fd = open(p.framebuffer.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return f;
    struct stat st;
    size_t size = size_t(f.width) * size_t(f.height) * size_t(f.bpp / 8);
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) >= size && size > 0) {
        void* m = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (m != MAP_FAILED) f.pixels = static_cast<const uint8_t*>(m);
    }
    close(fd);
    return f;
}

// The process's shared pixel memory: a memfd sealed against shrinking, which the server maps
// read-only. Window DCs draw straight into blocks of it, so that handing their pixels over copies
// nothing. One large mapping is reserved up front and the file grows into it, so blocks never
// move; pages are only used once drawn on.
constexpr size_t kArenaReserve = size_t(256) << 20;
constexpr size_t kAlign = 64;

struct Arena {
    int fd = -1;
    uint8_t* base = nullptr;
    size_t fileSize = 0;
    bool broken = false;                              // no memfd, or the server cannot use it
    std::vector<std::pair<size_t, size_t>> blocks;    // offset, size; sorted by offset

    bool ready()
    {
        if (fd >= 0 || broken) return fd >= 0;
        fd = memfd_create("coredll-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd >= 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) == 0) {
            void* m = mmap(nullptr, kArenaReserve, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m != MAP_FAILED) {
                base = static_cast<uint8_t*>(m);
                return true;
            }
        }
        if (fd >= 0) close(fd);
        fd = -1;
        broken = true;
        return false;
    }

    std::optional<size_t> alloc(size_t bytes)
    {
        if (!ready() || bytes == 0) return std::nullopt;
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        size_t at = 0;
        auto pos = blocks.begin();
        for (; pos != blocks.end(); ++pos) {
            if (pos->first - at >= bytes) break;
            at = pos->first + pos->second;
        }
        if (at + bytes > kArenaReserve) return std::nullopt;
        if (at + bytes > fileSize) {
            // The file only grows (it is sealed against shrinking): in steps, to few calls.
            size_t want = std::min(kArenaReserve, std::max(at + bytes, fileSize * 2));
            want = (want + 0xFFFF) & ~size_t(0xFFFF);
            if (ftruncate(fd, off_t(want)) != 0) return std::nullopt;
            fileSize = want;
        }
        blocks.insert(pos, {at, bytes});
        return at;
    }

    void free(size_t offset)
    {
        std::erase_if(blocks, [&](const auto& b) { return b.first == offset; });
    }
};

Arena& arena()
{
    static auto* a = new Arena;
    return *a;
}

}  // namespace

void ReadScreen(const gfx::Rect& rect, const gfx::Surface& dst)
{
    const Framebuffer& f = MappedFramebuffer();
    gfx::Rect r = f.pixels ? gfx::Intersect(rect, gfx::Rect{0, 0, f.width, f.height}) : gfx::Rect{};
    for (int y = 0; y < dst.height; ++y) {
        uint32_t* row = dst.Row(y);
        int sy = rect.top + y;
        if (sy < r.top || sy >= r.bottom) {
            std::fill(row, row + dst.width, 0u);
            continue;
        }
        // Black where there is no screen.
        std::fill(row, row + (r.left - rect.left), 0u);
        std::fill(row + (r.right - rect.left), row + dst.width, 0u);
        uint32_t* out = row + (r.left - rect.left);
        int n = int(r.Width());
        if (f.bpp == 32) {
            std::memcpy(out, f.pixels + (size_t(sy) * f.width + r.left) * 4, size_t(n) * 4);
        } else {
            const auto* in =
                reinterpret_cast<const uint16_t*>(f.pixels) + size_t(sy) * f.width + r.left;
            for (int x = 0; x < n; ++x) out[x] = gfx::From565(in[x]);
        }
    }
}

bool AllocateBuffer(DC* dc, int width, int height)
{
    dc->buffer = {};
    if (width <= 0 || height <= 0) return true;
    if (auto at = arena().alloc(size_t(width) * size_t(height) * 4)) {
        dc->arenaOffset = *at;
        dc->buffer = gfx::Surface{reinterpret_cast<uint32_t*>(arena().base + *at), width, height,
                                  width};
        return true;
    }
    auto own = gfx::Bitmap::Create(width, height);
    if (!own) return false;
    dc->ownBuffer = std::move(*own);
    dc->buffer = dc->ownBuffer.View();
    return true;
}

void FreeBuffer(DC* dc)
{
    if (dc->arenaOffset != SIZE_MAX) arena().free(dc->arenaOffset);
    dc->arenaOffset = SIZE_MAX;
    dc->buffer = {};
}

bool SendPixels(DC* dc, const gfx::Rect& rect, const std::vector<proto::Rect>* region)
{
    gfx::Rect r = gfx::Intersect(rect, dc->bufferRect);
    if (r.Empty()) return true;
    int w = int(r.Width()), h = int(r.Height());
    int x = r.left - dc->bufferRect.left, y = r.top - dc->bufferRect.top;
    proto::Composite req;
    req.hwnd = Wire(dc->hwnd);
    req.area = dc->area;
    req.rect = proto::Rect{r.left, r.top, r.right, r.bottom};
    if (region) {
        req.clip = 1;
        req.region = *region;
    }
    Arena& a = arena();
    if (dc->arenaOffset != SIZE_MAX && !a.broken) {
        req.surface = uint32_t(a.fd);
        req.offset = dc->arenaOffset + (size_t(y) * size_t(dc->buffer.stride) + size_t(x)) * 4;
        req.stride = uint32_t(dc->buffer.stride);
        proto::Status s = Call(req);
        if (s.error != ERROR_INVALID_HANDLE) return s.error == 0;
        // The server cannot reach this process's memory: send the pixels with the request.
        a.broken = true;
    }
    req.surface = proto::kInlinePixels;
    req.offset = 0;
    req.stride = uint32_t(w);
    req.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int row = 0; row < h; ++row)
        std::memcpy(req.pixels.data() + size_t(row) * w * 4, dc->buffer.Row(y + row) + x,
                    size_t(w) * 4);
    return Call(req).error == 0;
}

}  // namespace coredll::gdi
