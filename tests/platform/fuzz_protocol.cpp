// Feeds arbitrary bytes to the decoder of every request: decoding must fail or succeed, never
// read out of bounds or allocate without bound.
#include "protocol.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class... R> void DecodeAll(const uint8_t* data, size_t size)
{
    (([&] {
         R request;
         proto::Decode(data, size, request);
         typename R::Reply reply;
         proto::Decode(data, size, reply);
     }()),
     ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace proto;
    DecodeAll<Hello, CreateProcess, OpenProcess, ProcessInfo, TerminateProcess, ExitProcess,
              CloseHandle, Wait, Sleep, CreateMutex, ReleaseMutex, CreateEvent, SetEvent,
              ThreadHandle, ThreadInfo, ExitThread,
              CreateWindow, DestroyWindow, FinishDestroy, QueryWindow, SetWindowText,
              SetWindowLong, ShowWindow, EnableWindow, SetWindowPos, Relatives, FindWindow,
              WindowFromPoint, SetFocus, SetCapture, SetForeground, SetDesktop, InputState, Post,
              Send, ReplySent, GetMessage, PostQuit, SetTimer, KillTimer, GetTime, KeyEvent,
              KeyState, RegOpen, RegClose, RegQueryValue, RegSetValue, RegDeleteValue,
              RegDeleteKey, RegEnumKey, RegEnumValue, RegQueryInfo, RegExport, Clipboard,
              PowerStatus, SysColors, SetSysColors, Locale, SoftReset, RegisterName, Advance,
              Settle, Stylus,
              ListWindows, ListProcesses, SetPower, SetTime, SetLocale, Shutdown, Type>(data, size);
    return 0;
}
