// The power state: the battery and AC status programs are told, whether the screen is on, and
// the reset or shutdown the loop carries out once the reply that asked for it is on its way.
// Only the power module changes it.
#pragma once

#include "protocol.h"

namespace gwes {

class PowerState {
public:
    const proto::PowerRecord& supply() const { return supply_; }
    void setSupply(const proto::PowerRecord& supply) { supply_ = supply; }

    bool screenOn() const { return screenOn_; }
    // False when the screen already was so.
    bool setScreenOn(bool on)
    {
        if (screenOn_ == on) return false;
        screenOn_ = on;
        return true;
    }

    void requestReset() { resetPending_ = true; }
    bool takeReset()   // true once for each reset asked for
    {
        const bool pending = resetPending_;
        resetPending_ = false;
        return pending;
    }
    void requestShutdown() { shuttingDown_ = true; }
    bool shuttingDown() const { return shuttingDown_; }

private:
    proto::PowerRecord supply_;
    bool screenOn_ = true;
    bool resetPending_ = false;
    bool shuttingDown_ = false;
};

}  // namespace gwes
