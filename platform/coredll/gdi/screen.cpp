// The client's side of the screen: reading the framebuffer the server shares, and handing it
// the pixels a window DC drew through the thread's surface file.
#include "gdi.h"

#include "../client.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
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
    std::lock_guard lock(f.lock);
    if (f.tried) return f;
    f.tried = true;
    const ProcessInfo& p = Process();
    f.width = p.screenWidth;
    f.height = p.screenHeight;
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

// The thread's surface file: where a window DC's pixels go for the server to read.
struct SurfaceFile {
    int fd = -1;
    uint8_t* map = nullptr;
    size_t size = 0;
    uint64_t id = 0;
    ~SurfaceFile()
    {
        if (map) munmap(map, size);
        if (fd >= 0) close(fd);
    }
    uint8_t* reserve(size_t bytes);
};

thread_local SurfaceFile t_surface;

uint8_t* SurfaceFile::reserve(size_t bytes)
{
    if (fd < 0) {
        std::random_device rd;
        id = (uint64_t(rd()) << 32) ^ rd();
        std::string dir = Process().framebuffer;
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? "." : dir.substr(0, slash);
        char name[96];
        std::snprintf(name, sizeof(name), "/surface-%u-%u-%016" PRIx64, unsigned(Process().pid),
                      unsigned(CurrentThreadId()), id);
        std::string path = dir + name;
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return nullptr;
    }
    if (bytes > size) {
        size_t want = std::max(bytes, size * 2);
        want = (want + 0xFFFF) & ~size_t(0xFFFF);
        if (ftruncate(fd, off_t(want)) != 0) return nullptr;
        void* m = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED) return nullptr;
        if (map) munmap(map, size);
        map = static_cast<uint8_t*>(m);
        size = want;
    }
    return map;
}

}  // namespace

void ReadScreen(const gfx::Rect& rect, const gfx::Surface& dst)
{
    const Framebuffer& f = MappedFramebuffer();
    for (int y = 0; y < dst.height; ++y)
        std::fill(dst.Row(y), dst.Row(y) + dst.width, 0u);
    if (!f.pixels) return;
    gfx::Rect r = gfx::Intersect(rect, gfx::Rect{0, 0, f.width, f.height});
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* out = dst.Row(y - rect.top) + (r.left - rect.left);
        int n = int(r.Width());
        if (f.bpp == 32) {
            std::memcpy(out, f.pixels + (size_t(y) * f.width + r.left) * 4, size_t(n) * 4);
        } else {
            const auto* in = reinterpret_cast<const uint16_t*>(f.pixels) + size_t(y) * f.width + r.left;
            for (int x = 0; x < n; ++x) out[x] = gfx::From565(in[x]);
        }
    }
}

bool SendPixels(HWND hwnd, proto::PaintArea area, const gfx::Rect& rect, const gfx::Surface& src,
                const std::vector<proto::Rect>* region)
{
    int w = std::min(int(rect.Width()), src.width), h = std::min(int(rect.Height()), src.height);
    if (w <= 0 || h <= 0) return true;
    uint8_t* out = t_surface.reserve(size_t(w) * size_t(h) * 4);
    if (!out) return false;
    for (int y = 0; y < h; ++y) std::memcpy(out + size_t(y) * w * 4, src.Row(y), size_t(w) * 4);
    proto::Composite req;
    req.hwnd = Wire(hwnd);
    req.area = area;
    req.rect = proto::Rect{rect.left, rect.top, rect.left + w, rect.top + h};
    req.surface = t_surface.id;
    req.offset = 0;
    req.stride = uint32_t(w);
    if (region) {
        req.clip = 1;
        req.region = *region;
    }
    return Call(req).error == 0;
}

}  // namespace coredll::gdi
