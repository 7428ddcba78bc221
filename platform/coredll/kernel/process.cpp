// Processes, modules, handles and waits.
#include "../client.h"
#include "base/text.h"
#include "vfs/vfs.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <map>

namespace coredll {
bool CloseLocalFileHandle(HANDLE h);
void SetMainModule(void* module);
}

using namespace coredll;

namespace {

constexpr uintptr_t kCurrentProcess = 0xFFFFFFFF;   // GetCurrentProcess(), as the server knows it
constexpr uintptr_t kCurrentThread = 0xFFFFFFFE;

thread_local DWORD t_lastError = 0;

// Loaded libraries by module base.
std::mutex g_modulesLock;
std::map<uintptr_t, void*> g_libraries;
void* g_mainModule = nullptr;

std::u16string ModulePath(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return u"";
    char real[4096];
    std::string path = realpath(info.dli_fname, real) ? real : info.dli_fname;
    return vfs::ToCePath(Process().fsRoot, path);
}

DWORD WaitResult(const proto::Event& e)
{
    switch (e.kind) {
    case proto::EventKind::Done: return DWORD(e.value);
    case proto::EventKind::Timeout: return WAIT_TIMEOUT;
    default:
        SetLastError(DWORD(e.value));
        return WAIT_FAILED;
    }
}

// Process handles from OpenProcess are this process's own: a handle names the process by its id
// and reads its image and state from the status page's process table, so that opening a process
// to read its path takes no request. The server's handle is opened only when the server must act
// on it (a wait, TerminateProcess), and then also for a process that has ended meanwhile.
constexpr uint32_t kLocalProcessBase = 0x58000000;
constexpr uint32_t kMaxLocalProcesses = 0x00FFFFFF;

struct ProcessHandle {
    DWORD pid = 0;       // 0: a free slot
    uint32_t server = 0;
};
std::mutex g_processHandlesLock;
std::vector<ProcessHandle> g_processHandles;
std::vector<uint32_t> g_freeProcessHandles;

// The handle's slot, or null for a handle that is not a local process handle. Call with the
// lock held.
ProcessHandle* LocalProcess(HANDLE h)
{
    uintptr_t v = uintptr_t(h);
    if (v <= kLocalProcessBase || v > kLocalProcessBase + g_processHandles.size()) return nullptr;
    ProcessHandle& p = g_processHandles[v - kLocalProcessBase - 1];
    return p.pid ? &p : nullptr;
}

// The process's record in the status page; false if it is not there.
bool ViewProcess(DWORD pid, proto::ViewProcess& out)
{
    const proto::StatusPage* view = View();
    if (!view || !pid) return false;
    for (const proto::ViewProcess& slot : view->processes) {
        if (__atomic_load_n(&slot.pid, __ATOMIC_RELAXED) != pid) continue;
        if (ReadRecord(slot, out) && out.pid == pid) return true;
    }
    return false;
}

// The handle as the server knows it: a local process handle is opened in the server on first
// use; any other handle is the server's already.
uint32_t ServerHandle(HANDLE h)
{
    DWORD pid;
    {
        std::lock_guard lock(g_processHandlesLock);
        ProcessHandle* p = LocalProcess(h);
        if (!p) return Wire(h);
        if (p->server) return p->server;
        pid = p->pid;
    }
    proto::OpenProcess::Reply r = Call(proto::OpenProcess{pid, 1});
    if (r.error) return 0;
    std::lock_guard lock(g_processHandlesLock);
    ProcessHandle* p = LocalProcess(h);
    if (p && !p->server) {
        p->server = r.handle;
        return r.handle;
    }
    Call(proto::CloseHandle{r.handle});   // another thread was first, or the handle closed
    return p ? p->server : 0;
}

// The pid behind a local process handle; 0 for any other handle.
DWORD LocalProcessId(HANDLE h)
{
    std::lock_guard lock(g_processHandlesLock);
    ProcessHandle* p = LocalProcess(h);
    return p ? p->pid : 0;
}

}  // namespace

namespace coredll {

void* ModuleBase(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void StartMainModule(void* dsoHandle)
{
    g_mainModule = ModuleBase(dsoHandle);
    SetMainModule(dsoHandle);
}

}  // namespace coredll

extern "C" {

DWORD WINAPI GetLastError(void) { return t_lastError; }
void WINAPI SetLastError(DWORD error) { t_lastError = error; }

HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(kCurrentProcess); }
HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(kCurrentThread); }
DWORD WINAPI GetCurrentProcessId(void) { return Process().pid; }
DWORD WINAPI GetCurrentThreadId(void) { return CurrentThreadId(); }

BOOL WINAPI CreateProcessW(LPCWSTR image, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                           LPSTARTUPINFOW, LPPROCESS_INFORMATION info)
{
    proto::CreateProcess req;
    if (image) {
        req.image = image;
        req.commandLine = ToText(commandLine);
    } else if (commandLine) {
        // No image name: the first token of the command line names it.
        std::u16string line = commandLine;
        size_t start = line.find_first_not_of(u' ');
        if (start == std::u16string::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        size_t end;
        if (line[start] == u'"') {
            end = line.find(u'"', start + 1);
            req.image = line.substr(start + 1, end == std::u16string::npos ? end : end - start - 1);
            end = end == std::u16string::npos ? line.size() : end + 1;
        } else {
            end = line.find(u' ', start);
            if (end == std::u16string::npos) end = line.size();
            req.image = line.substr(start, end - start);
        }
        size_t rest = line.find_first_not_of(u' ', end);
        req.commandLine = rest == std::u16string::npos ? u"" : line.substr(rest);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::CreateProcess::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    if (info) {
        info->hProcess = FromWire<HANDLE>(r.process);
        info->hThread = FromWire<HANDLE>(r.thread);
        info->dwProcessId = r.pid;
        info->dwThreadId = r.tid;
    } else {
        Call(proto::CloseHandle{r.process});
        Call(proto::CloseHandle{r.thread});
    }
    return TRUE;
}

HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD pid)
{
    proto::ViewProcess record;
    if (ViewProcess(pid, record)) {
        if (record.state == proto::kProcessExited) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::lock_guard lock(g_processHandlesLock);
        uint32_t index;
        if (!g_freeProcessHandles.empty()) {
            index = g_freeProcessHandles.back();
            g_freeProcessHandles.pop_back();
        } else if (g_processHandles.size() < kMaxLocalProcesses) {
            index = uint32_t(g_processHandles.size());
            g_processHandles.emplace_back();
        } else {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        g_processHandles[index] = ProcessHandle{pid, 0};
        return FromWire<HANDLE>(kLocalProcessBase + index + 1);
    }
    proto::OpenProcess::Reply r = Call(proto::OpenProcess{pid});   // CE ignores the access mask
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    return FromWire<HANDLE>(r.handle);
}

BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode)
{
    uint32_t server = ServerHandle(process);
    if (!server) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    proto::Status r = Call(proto::TerminateProcess{server, exitCode});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    if (uintptr_t(process) == kCurrentProcess) _exit(int(exitCode & 0xFF));
    return TRUE;
}

void WINAPI ExitProcess(UINT exitCode)
{
    Call(proto::ExitProcess{exitCode});
    fflush(nullptr);
    _exit(int(exitCode & 0xFF));
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    const DWORD pid = LocalProcessId(process);
    proto::ViewProcess record;
    if (pid && exitCode && ViewProcess(pid, record)) {
        *exitCode = record.state == proto::kProcessExited ? record.exitCode : STILL_ACTIVE;
        return TRUE;
    }
    proto::ProcessInfo::Reply r = Call(proto::ProcessInfo{pid ? 0 : Wire(process), pid});
    if (r.error || !exitCode) {
        SetLastError(r.error ? r.error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = r.running ? STILL_ACTIVE : r.exitCode;
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE h)
{
    if (CloseLocalFileHandle(h)) return TRUE;
    if (!h || h == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (uintptr_t(h) == kCurrentProcess || uintptr_t(h) == kCurrentThread) return TRUE;
    {
        std::unique_lock lock(g_processHandlesLock);
        if (ProcessHandle* p = LocalProcess(h)) {
            const uint32_t server = p->server;
            *p = ProcessHandle{};
            g_freeProcessHandles.push_back(uint32_t(uintptr_t(h) - kLocalProcessBase - 1));
            lock.unlock();
            if (server) Call(proto::CloseHandle{server});
            return TRUE;
        }
    }
    proto::Status r = Call(proto::CloseHandle{Wire(h)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms)
{
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    proto::Wait w;
    for (DWORD i = 0; i < count; ++i) w.handles.push_back(ServerHandle(handles[i]));
    w.waitAll = waitAll ? 1 : 0;
    w.timeout = ms;
    return WaitResult(Call(w));
}

DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path;
    if (!module || module == reinterpret_cast<HMODULE>(g_mainModule)) {
        path = Process().imageName;
    } else {
        bool library;
        {
            std::lock_guard lock(g_modulesLock);
            library = g_libraries.count(uintptr_t(module)) != 0;
        }
        if (library) {
            path = ModulePath(module);
        } else {
            // CE accepts a process handle here.
            const DWORD pid = LocalProcessId(reinterpret_cast<HANDLE>(module));
            proto::ViewProcess record;
            if (pid && ViewProcess(pid, record) && record.imageLength <= proto::kViewImageChars) {
                const DWORD n = std::min<DWORD>(record.imageLength, size - 1);
                std::memcpy(buffer, record.image, n * sizeof(WCHAR));
                buffer[n] = 0;
                if (n < record.imageLength) SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return n;
            }
            proto::ProcessInfo::Reply r = Call(proto::ProcessInfo{pid ? 0 : Wire(module), pid});
            if (r.error) {
                SetLastError(ERROR_INVALID_HANDLE);
                return 0;
            }
            path = r.image;
        }
    }
    int n = CopyOut(path, buffer, int(size));
    if (size_t(n) < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return DWORD(n);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name)
{
    if (!name) return reinterpret_cast<HMODULE>(g_mainModule);
    std::u16string want = base::FoldedKey(name);
    std::lock_guard lock(g_modulesLock);
    for (auto& [base, handle] : g_libraries) {
        std::u16string path = ModulePath(reinterpret_cast<void*>(base));
        size_t slash = path.find_last_of(u'\\');
        std::u16string file = base::FoldedKey(path.substr(slash == std::u16string::npos ? 0 : slash + 1));
        if (file == want || base::FoldedKey(path) == want) return reinterpret_cast<HMODULE>(base);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE WINAPI LoadLibraryW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string path = name;
    if (path[0] != u'\\' && path[0] != u'/') path = u"\\Windows\\" + path;
    int error = 0;
    auto resolved = vfs::Resolve(Process().fsRoot, path, error);
    if (!resolved || !resolved->exists || resolved->isDirectory) {
        SetLastError(error ? DWORD(error) : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(resolved->hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    void* base = nullptr;
    Dl_info info{};
    if (void* sym = dlsym(handle, "DllMain"); sym && dladdr(sym, &info)) base = info.dli_fbase;
    if (!base) {
        struct link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) base = reinterpret_cast<void*>(map->l_addr);
    }
    {
        std::lock_guard lock(g_modulesLock);
        g_libraries[uintptr_t(base)] = handle;
    }
    // The library's entry point hears that it is attached, and may refuse.
    using EntryPoint = BOOL (*)(void*, DWORD, void*);
    if (auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "DllMain"))) {
        if (!entry(base, DLL_PROCESS_ATTACH, nullptr)) {
            {
                std::lock_guard lock(g_modulesLock);
                g_libraries.erase(uintptr_t(base));
            }
            dlclose(handle);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return reinterpret_cast<HMODULE>(base);
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    void* handle = nullptr;
    {
        std::lock_guard lock(g_modulesLock);
        auto it = g_libraries.find(uintptr_t(module));
        if (it == g_libraries.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        handle = it->second;
        g_libraries.erase(it);
    }
    using EntryPoint = BOOL (*)(void*, DWORD, void*);
    if (auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "DllMain")))
        entry(module, DLL_PROCESS_DETACH, nullptr);
    dlclose(handle);
    return TRUE;
}

FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR name)
{
    void* handle = nullptr;
    {
        std::lock_guard lock(g_modulesLock);
        auto it = g_libraries.find(uintptr_t(module));
        if (it != g_libraries.end()) handle = it->second;
    }
    if (!handle || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = dlsym(handle, base::Utf16ToUtf8(name).c_str());
    if (!sym) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(sym);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name) return nullptr;
    std::u16string wide;
    for (const char* p = name; *p; ++p) wide.push_back(char16_t(uint8_t(*p)));
    return GetProcAddressW(module, wide.c_str());
}

}  // extern "C"
