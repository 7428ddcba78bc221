// Device processes: started from executables inside the image, ended in any way, cleaned up.
#include "server.h"
#include "display.h"
#include "vfs/vfs.h"
#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns a program name into a running host process and keeps its record until well after it ends.
// spawn resolves the image and starts it with a fresh token in its environment; each of its
// threads then connects and attachThread checks that token before tying thread, process and
// connection together. An end is taken in by onProcessExit, which settles the exit code first and
// then has cleanupProcess and detachThread take the threads down. The record stays in the table,
// marked Exited, until pruneEndedProcesses runs, so loops over the table can call onProcessExit.
// The request handlers at the end work on these records through pids and handles.
extern char** environ;

namespace gwes {

Process* Server::findProcess(u32 pid) { return processes.find(pid); }

// CE resolves a bare name in \Windows and adds ".exe" when the name has no extension. Only a
// regular, executable ELF file inside the image runs.
bool Server::resolveImage(const Text& image, std::string& hostPath, Text& cePath, u32& error)
{
    Text path = image;
    while (!path.empty() && path.front() == u' ') path.erase(path.begin());
    while (!path.empty() && path.back() == u' ') path.pop_back();
    // Quotes come off after the outer spaces, so ' "calc" ' becomes calc, then \Windows\calc and
    // at last \Windows\calc.exe.
    if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"')
        path = path.substr(1, path.size() - 2);
    if (path.empty()) { error = kErrFileNotFound; return false; }
    if (path.front() != u'\\' && path.front() != u'/') path = u"\\Windows\\" + path;
    size_t slash = path.find_last_of(u"\\/");
    // The path has a slash by now, and the search starts at the last one, so a dot in a directory
    // name does not count as an extension: \My.App\run still gets .exe.
    if (path.find(u'.', slash) == Text::npos) path += u".exe";

    int err = 0;
    auto resolved = vfs::Resolve(fsRoot, path, err);
    if (!resolved || !resolved->exists) { error = err ? u32(err) : kErrFileNotFound; return false; }
    struct stat st;
    // lstat does not follow a link, so a symbolic link fails the regular file test here, and
    // O_NOFOLLOW below holds open to the same rule.
    if (resolved->isDirectory || lstat(resolved->hostPath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        error = kErrFileNotFound;
        return false;
    }
    char magic[4] = {};
    int fd = open(resolved->hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    // A file shorter than four bytes fails as a bad format, not as a missing file.
    bool elf = fd >= 0 && read(fd, magic, 4) == 4 && memcmp(magic, "\x7f" "ELF", 4) == 0;
    if (fd >= 0) close(fd);
    if (!elf || !(st.st_mode & S_IXUSR)) { error = kErrBadExeFormat; return false; }
    hostPath = resolved->hostPath;
    cePath = vfs::ToCePath(fsRoot, hostPath);
    if (cePath.empty()) cePath = path;
    return true;
}

Process* Server::spawn(const Text& image, const Text& commandLine, u32& error)
{
    std::string host;
    Text ce;
    if (!resolveImage(image, host, ce, error)) return nullptr;

    static std::mt19937_64 rng(std::random_device{}());
    u64 token = 0;
    while (token == kControlToken) token = rng();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        // Inherited values are left out because the server adds its own below; with two entries of
        // one name a program could read the old one.
        if (v.starts_with("PPC_") || v.starts_with("LD_LIBRARY_PATH=")) continue;
        env.emplace_back(*e);
    }
    env.push_back("PPC_SOCKET=" + socketPath);
    env.push_back("PPC_TOKEN=" + std::to_string(token));
    env.push_back("PPC_FSROOT=" + fsRoot);
    env.push_back("LD_LIBRARY_PATH=" + fsRoot + "/Windows");
    std::vector<char*> envp;
    // Pointers are taken only once env is complete: a later push_back could move the strings and
    // leave envp dangling.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = base::Utf16ToUtf8(ce);
    // argv carries the image path alone; the command line stays in the process record.
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and leaves errno out of it. No record exists
    // yet, so there is nothing to undo.
    if (rc != 0) { error = kErrBadExeFormat; return nullptr; }

    auto p = std::make_unique<Process>();
    p->pid = u32(pid);
    p->token = token;
    p->image = ce;
    p->commandLine = commandLine;
    p->hostImage = host;
    p->startedWall = wallMs();
    p->pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    // The pidfd lets the connection loop watch for the process's end. Where the system gives none,
    // pidfd stays negative and both this and the close in cleanupProcess are passed over.
    if (p->pidfd >= 0) connections.watchProcess(p->pidfd, u32(pid));
    Process* raw = processes.add(std::move(p));
    view.stale();
    log("started %s as %d", arg0.c_str(), pid);
    return raw;
}

// Takes a wait status, or a negative one when the caller has not reaped the process; then it polls
// without blocking and returns if the process still runs. A process that cannot be waited for
// counts as ended with status 0. Calling it again after the end does nothing.
void Server::onProcessExit(Process* p, int status)
{
    if (p->state == ProcessState::Exited) return;
    if (status < 0) {
        int st = 0;
        pid_t r = waitpid(pid_t(p->pid), &st, WNOHANG);
        if (r == 0) return;   // not yet
        status = r < 0 ? 0 : st;
    }
    // A code recorded by ExitProcess or endProcess wins, since the host status keeps just 8 bits
    // of an exit code and shows a kill as a signal. Without one, exit(3) gives 3 and SIGKILL,
    // signal 9, gives 0xC0000009.
    if (!p->exitCodeSet) {
        if (WIFEXITED(status)) p->exitCode = u32(WEXITSTATUS(status));
        else if (WIFSIGNALED(status)) p->exitCode = 0xC0000000u | u32(WTERMSIG(status));
        else p->exitCode = 0;
    }
    // Exit code and state are final before the cleanup: detachThread copies the exit code to the
    // threads' objects, and a nested call for this process returns at the top.
    p->state = ProcessState::Exited;
    processes.ended(p);
    log("%s (%u) ended with exit code %u", base::Utf16ToUtf8(p->image).c_str(), p->pid, p->exitCode);
    cleanupProcess(p);
    // pruned by the loop: callers may be walking the process table
    view.changed();
}

void ProcessTable::prune(const std::set<u32>& held)
{
    pruneDue_ = false;
    std::vector<Process*> ended;
    for (auto& [pid, p] : processes_)
        if (p->state == ProcessState::Exited) ended.push_back(p.get());
    if (ended.size() <= kMaxEndedProcessRecords) return;
    std::sort(ended.begin(), ended.end(),
              [](const Process* a, const Process* b) { return a->exitedSeq < b->exitedSeq; });
    // With 70 ended records the excess is 6: the six that ended first and have no handle go. Held
    // ones are skipped without lowering the excess, so the table can stay above the limit while
    // handles refer to them.
    size_t excess = ended.size() - kMaxEndedProcessRecords;
    for (Process* p : ended) {
        if (excess == 0) break;
        if (held.count(p->pid)) continue;
        processes_.erase(p->pid);
        --excess;
    }
}

void Server::pruneEndedProcesses() { processes.prune(handles.processesHeld()); }

// Records the code and sends the kill, but leaves the state alone: the process counts as ended
// only when onProcessExit sees it. The first code set is kept.
void Server::endProcess(Process* p, u32 exitCode)
{
    if (p->state == ProcessState::Exited) return;
    if (!p->exitCodeSet) {
        p->exitCode = exitCode;
        p->exitCodeSet = true;
    }
    p->killed = true;
    kill(pid_t(p->pid), SIGKILL);
}

// Everything a process held goes: its threads' windows, sends, mutexes and handles.
void Server::cleanupProcess(Process* p)
{
    // detachThread erases the thread from this vector, so the loop takes the last one anew each
    // time instead of iterating.
    while (!p->threads.empty()) {
        Thread* t = p->threads.back().get();
        clipboard.threadEnded(t->tid);
        if (t->connection) {
            Connection* c = t->connection;
            c->thread = nullptr;
            t->connection = nullptr;
            dropConnection(c);
        }
        detachThread(t);
    }
    if (p->pidfd >= 0) {
        // The watch is dropped before the close, as the system may hand the same descriptor number
        // out again at once.
        connections.forgetProcess(p->pidfd);
        close(p->pidfd);
        p->pidfd = -1;
    }
    handles.closeAllOf(p->pid);
    // Checked after the threads are gone, because their windows went with them and the clipboard's
    // owner may have been one.
    if (clipboard.owner() && !window(clipboard.owner())) clipboard.ownerDestroyed();
    // Its icons and the pixel memory it shared go with it.
    if (Display* d = display.opened()) d->forgetProcess(p->pid);
}

Thread* Server::attachThread(Connection* c, const Hello& hello, u32& error)
{
    Process* p = nullptr;
    for (auto& [pid, proc] : processes.all())
        if (proc->token == hello.token && proc->state != ProcessState::Exited) p = proc.get();
    // The token must belong to a live process, the pid must be that process's, and the thread id
    // must not be attached already.
    if (!p || p->pid != hello.hostPid || processes.thread(hello.hostTid)) {
        error = kErrAccessDenied;
        return nullptr;
    }
    // The thread is the process's own, and the one connecting: a program cannot take the id of
    // a thread it does not have (and so keep a future program's threads out).
    ucred peer{};
    socklen_t size = sizeof peer;
    struct stat st;
    const std::string task = "/proc/" + std::to_string(p->pid) + "/task/" +
                             std::to_string(hello.hostTid);
    // The kernel supplies the peer's pid, so it does not rest on what the greeting says. The task
    // entry exists only while that thread belongs to the process.
    if (getsockopt(c->fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        u32(peer.pid) != p->pid || stat(task.c_str(), &st) != 0) {
        error = kErrAccessDenied;
        return nullptr;
    }
    auto t = std::make_unique<Thread>();
    t->tid = hello.hostTid;
    t->process = p;
    t->connection = c;
    // The object is shared with the thread's handles, so they can still read its end and exit code
    // after the Thread itself is freed.
    t->object = NewObject(ThreadObject{t->tid});
    t->lastRead = now;
    c->thread = t.get();
    processes.addThread(t.get());
    p->state = ProcessState::Running;
    view.stale();
    // Ownership moves last; the raw pointers stored above stay good, as growing the vector moves
    // the unique_ptrs and not the threads.
    p->threads.push_back(std::move(t));
    return c->thread;
}

// A thread's connection ended: the thread is gone with its windows and everything it waited on.
void Server::detachThread(Thread* t)
{
    t->connection = nullptr;
    destroyWindowsOf(t);
    failSendsTo(t);
    failSendsFrom(t);
    releaseMutexesOf(t);
    // Its handles are signalled; without an ExitThread of its own the thread ended with its
    // process.
    ThreadObject* ended = t->object->as<ThreadObject>();
    ended->ended = true;
    ended->exitCode = t->exitCodeSet ? t->exitCode : t->process->exitCode;
    // The table holds a bare pointer, so the entry goes before the erase below frees the thread. t
    // must not be used after that erase.
    processes.removeThread(t->tid);
    view.changed();
    Process* p = t->process;
    std::erase_if(p->threads, [t](const std::unique_ptr<Thread>& x) { return x.get() == t; });
}

void Server::bootShell()
{
    u32 error = 0;
    if (!spawn(u"\\Windows\\shell32.exe", u"", error))
        log("cannot start the shell (error %u)", error);
}

// Every process ends; the shell boots again. The registry and the files survive.
void Server::softReset()
{
    log("soft reset");
    for (auto& [pid, p] : processes.all()) {
        if (p->state == ProcessState::Exited) continue;
        kill(pid_t(pid), SIGKILL);
        int st = 0;
        // Waits until the killed process is really gone and passes the status on, so onProcessExit
        // need not poll. It only marks the record, which keeps this loop's iterator valid.
        waitpid(pid_t(pid), &st, 0);
        onProcessExit(p.get(), st);
    }
    saveRegistry(true);
    windows.forgetAll();
    setScreenOn(true);
    // The shell that boots again sets the work area when it places its taskbar.
    display.resetWorkArea();
    view.publishScreen(display);
    view.changed();
    bootShell();
}

// ---- requests ---------------------------------------------------------------------------------

void Server::onCreateProcess(Connection* c, CreateProcess& req)
{
    CreateProcess::Reply r;
    Process* p = spawn(req.image, req.commandLine, r.error);
    if (p) {
        r.pid = p->pid;
        r.tid = p->pid;   // the main thread's id is the process id on this host
        auto o = NewObject(ProcessObject{p->pid});
        u32 owner = c->thread ? c->thread->process->pid : 0;
        // Two handles to one process object, each to be closed on its own. Owner 0 stands for a
        // connection with no thread attached.
        r.process = handles.add(o, owner);
        r.thread = handles.add(o, owner);
    }
    reply(c, r);
}

void Server::onOpenProcess(Connection* c, OpenProcess& req)
{
    OpenProcess::Reply r;
    Process* p = findProcess(req.pid);
    // An ended process opens only if the request asks for ended ones, and only while its record
    // has not been pruned.
    if (!p || (p->state == ProcessState::Exited && !req.exited)) {
        r.error = kErrInvalidParameter;
    } else {
        auto o = NewObject(ProcessObject{p->pid});
        r.handle = handles.add(o, c->thread ? c->thread->process->pid : 0);
    }
    reply(c, r);
}

static constexpr u32 kCurrentProcess = 0xFFFFFFFF;   // GetCurrentProcess()

void Server::onProcessInfo(Connection* c, ProcessInfo& req)
{
    ProcessInfo::Reply r;
    u32 pid = req.pid;
    // The handle goes before the pid: req.pid counts only when the handle is 0.
    if (req.handle == kCurrentProcess && c->thread) pid = c->thread->process->pid;
    else if (req.handle) {
        ProcessObject* o = handles.find<ProcessObject>(req.handle);
        if (!o) { r.error = kErrInvalidHandle; reply(c, r); return; }
        pid = o->pid;
    }
    Process* p = findProcess(pid);
    if (!p) {
        r.error = kErrInvalidParameter;
    } else {
        r.pid = p->pid;
        r.image = p->image;
        r.running = p->state != ProcessState::Exited;
        r.exitCode = p->exitCode;
    }
    reply(c, r);
}

void Server::onTerminateProcess(Connection* c, TerminateProcess& req)
{
    Status r;
    // Stays 0 for an unknown handle; no started process has pid 0, so the lookup fails and the
    // reply is an invalid handle.
    u32 pid = 0;
    if (req.handle == kCurrentProcess && c->thread) pid = c->thread->process->pid;
    else if (ProcessObject* o = handles.find<ProcessObject>(req.handle)) pid = o->pid;
    Process* p = findProcess(pid);
    if (!p) r.error = kErrInvalidHandle;
    else if (p->state == ProcessState::Exited) r.error = kErrAccessDenied;
    else endProcess(p, req.exitCode);
    reply(c, r);
}

void Server::onThreadHandle(Connection* c, ThreadHandle&)
{
    ThreadHandle::Reply r;
    // Hands out the thread's own object, the one detachThread marks as ended.
    if (Thread* t = caller(c)) r.handle = handles.add(t->object, t->process->pid);
    else r.error = kErrAccessDenied;
    reply(c, r);
}

void Server::onThreadInfo(Connection* c, ThreadInfo& req)
{
    ThreadInfo::Reply r;
    if (ThreadObject* o = handles.find<ThreadObject>(req.handle)) {
        r.tid = o->tid;
        r.running = o->ended ? 0 : 1;
        r.exitCode = o->ended ? o->exitCode : 259;
    } else if (ProcessObject* p = handles.find<ProcessObject>(req.handle)) {
        // CreateProcessW's thread handle: the main thread, which ends with its process.
        Process* process = findProcess(p->pid);
        r.tid = p->pid;
        r.running = process && process->state != ProcessState::Exited ? 1 : 0;
        // 259 is STILL_ACTIVE. If the process record is gone, the thread reads as ended with code
        // 0.
        r.exitCode = r.running ? 259 : process ? process->exitCode : 0;
    } else {
        r.error = kErrInvalidHandle;
    }
    reply(c, r);
}

void Server::onExitThread(Connection* c, ExitThread& req)
{
    if (Thread* t = caller(c)) {
        // Only noted here; detachThread passes it on when the thread's connection ends.
        t->exitCode = req.exitCode;
        t->exitCodeSet = true;
    }
    reply(c, Empty{});
}

void Server::onExitProcess(Connection* c, ExitProcess& req)
{
    if (c->thread) {
        Process* p = c->thread->process;
        // Kept in full 32 bits for onProcessExit, and replaces a code set earlier.
        p->exitCode = req.exitCode;
        p->exitCodeSet = true;
    }
    reply(c, Empty{});
}

void Server::onListProcesses(Connection* c, ListProcesses& req)
{
    ListProcesses::Reply r;
    // Goes by ascending pid and includes ended processes whose records are still kept.
    for (auto& [pid, p] : processes.all()) {
        ProcessRecord pr;
        pr.pid = pid;
        pr.image = p->image;
        pr.commandLine = p->commandLine;
        pr.state = p->state == ProcessState::Starting ? kProcessStarting
                 : p->state == ProcessState::Running ? kProcessRunning : kProcessExited;
        pr.exitCode = p->exitCode;
        pr.threads = u32(p->threads.size());
        r.processes.push_back(pr);
    }
    reply(c, r);
}

}  // namespace gwes
