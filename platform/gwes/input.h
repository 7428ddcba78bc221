// The state of the keyboard and stylus: which keys are down and toggled, which were pressed since
// a program last asked, and whether the stylus is down. Only the input module changes it.
#pragma once

#include "protocol.h"

namespace gwes {

class InputDevices {
public:
    // A key goes down or up; returns whether it was down. Shift, Control and Alt are down while
    // either side's key is.
    bool setKey(proto::u8 vk, bool up);
    // A key's state as GetAsyncKeyState tells it; forgets that it was pressed.
    proto::KeyState::Reply takeKeyState(proto::u8 vk);
    bool down(proto::u8 vk) const { return keyDown_[vk]; }
    bool toggled(proto::u8 vk) const { return keyToggled_[vk] & 1; }

    bool stylusDown() const { return stylusDown_; }
    void setStylusDown(bool down) { stylusDown_ = down; }

private:
    proto::u8 keyDown_[256] = {};
    proto::u8 keyToggled_[256] = {};
    proto::u8 keyPressed_[256] = {};
    bool stylusDown_ = false;
};

}  // namespace gwes
