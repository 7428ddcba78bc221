// The device's off switch for the shell's turn-off tool. Not an SDK call: the SDK reaches the
// same state through the power key (keybd_event VK_OFF), which toggles; this one only turns off.
#include "../client.h"

using namespace coredll;

extern "C" {

// Turns the screen off; the next tap or key turns it on again. Programs keep running.
BOOL WINAPI PpcPowerOff(void)
{
    return Call(proto::SoftReset{1}).error == 0;
}

}  // extern "C"
