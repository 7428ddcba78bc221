// Named mutexes, events and sleeping.
#include "../client.h"

using namespace coredll;

// CreateMutexW and CreateEventW: the handle, with ERROR_ALREADY_EXISTS as the last error when
// the name was taken by an object of that kind, which the handle then opens.
template <class Reply> static HANDLE NamedObjectHandle(const Reply& r)
{
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    SetLastError(r.alreadyExists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return FromWire<HANDLE>(r.handle);
}

extern "C" {

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return NamedObjectHandle(
        Call(proto::CreateMutex{ToText(name), uint8_t(initialOwner ? 1 : 0)}));
}

BOOL WINAPI ReleaseMutex(HANDLE mutex)
{
    proto::Status r = Call(proto::ReleaseMutex{Wire(mutex)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return NamedObjectHandle(Call(proto::CreateEvent{
        ToText(name), uint8_t(manualReset ? 1 : 0), uint8_t(initialState ? 1 : 0)}));
}

static BOOL EventAction(HANDLE event, proto::EventAction action)
{
    proto::Status r = Call(proto::SetEvent{Wire(event), action});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetEvent(HANDLE event) { return EventAction(event, proto::EventAction::Set); }
BOOL WINAPI ResetEvent(HANDLE event) { return EventAction(event, proto::EventAction::Reset); }
BOOL WINAPI PulseEvent(HANDLE event) { return EventAction(event, proto::EventAction::Pulse); }

// The one call CE's SetEvent, ResetEvent and PulseEvent stand for.
BOOL WINAPI EventModify(HANDLE event, DWORD func)
{
    switch (func) {
    case EVENT_SET: return SetEvent(event);
    case EVENT_RESET: return ResetEvent(event);
    case EVENT_PULSE: return PulseEvent(event);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

void WINAPI Sleep(DWORD ms)
{
    if (ms == 0) return;
    Call(proto::Sleep{ms});
}

}  // extern "C"
