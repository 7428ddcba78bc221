// Local memory and the process heap: blocks that remember their size, as LocalSize and HeapSize
// need.
#include "../client.h"

#include <cstdlib>
#include <cstring>

namespace {

struct alignas(16) BlockHeader {
    size_t size;
    size_t magic;
};
constexpr size_t kMagic = 0x4C6F63616C4D656DULL;   // "LocalMem"

BlockHeader* HeaderOf(HLOCAL mem)
{
    if (!mem) return nullptr;
    auto* h = reinterpret_cast<BlockHeader*>(mem) - 1;
    return h->magic == kMagic ? h : nullptr;
}

// The handle GetProcessHeap gives; it names no other object.
HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(uintptr_t(0x48454150));   // "HEAP"

bool IsProcessHeap(HANDLE heap)
{
    if (heap == kProcessHeap) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

}  // namespace

extern "C" {

HLOCAL WINAPI LocalAlloc(UINT flags, UINT_PTR bytes)
{
    if (bytes > (size_t(1) << 30)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    h->size = bytes;
    h->magic = kMagic;
    if (flags & LMEM_ZEROINIT) std::memset(h + 1, 0, bytes);
    return h + 1;
}

HLOCAL WINAPI LocalFree(HLOCAL mem)
{
    if (!mem) return nullptr;
    BlockHeader* h = HeaderOf(mem);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    h->magic = 0;
    std::free(h);
    return nullptr;
}

UINT_PTR WINAPI LocalSize(HLOCAL mem)
{
    BlockHeader* h = HeaderOf(mem);
    return h ? h->size : 0;
}

HLOCAL WINAPI LocalReAlloc(HLOCAL mem, UINT_PTR bytes, UINT flags)
{
    BlockHeader* h = HeaderOf(mem);
    if (!h || bytes > (size_t(1) << 30)) {
        SetLastError(h ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    size_t old = h->size;
    auto* n = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + bytes));
    if (!n) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    n->size = bytes;
    if ((flags & LMEM_ZEROINIT) && bytes > old)
        std::memset(reinterpret_cast<char*>(n + 1) + old, 0, bytes - old);
    return n + 1;
}

HANDLE WINAPI GetProcessHeap(void) { return kProcessHeap; }

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (!IsProcessHeap(heap)) return nullptr;
    return LocalAlloc((flags & HEAP_ZERO_MEMORY) ? LPTR : LMEM_FIXED, bytes);
}

LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes)
{
    if (!IsProcessHeap(heap)) return nullptr;
    BlockHeader* h = HeaderOf(mem);
    if (!h) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A block stays where it is only when it does not grow.
    if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) && bytes > h->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return LocalReAlloc(mem, bytes, (flags & HEAP_ZERO_MEMORY) ? LMEM_ZEROINIT : 0);
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD, LPVOID mem)
{
    if (!IsProcessHeap(heap)) return FALSE;
    if (mem && !HeaderOf(mem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LocalFree(mem);
    return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE heap, DWORD, LPCVOID mem)
{
    if (!IsProcessHeap(heap)) return SIZE_T(-1);
    BlockHeader* h = HeaderOf(const_cast<LPVOID>(mem));
    if (!h) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SIZE_T(-1);
    }
    return h->size;
}

}  // extern "C"
