// Power: the battery and AC status, the screen's power, the soft reset and the shutdown.
#include "server.h"

namespace gwes {

void Server::onPowerStatus(Connection* c, PowerStatus& req)
{
    reply(c, PowerStatus::Reply{power, u8(screenOn)});
}

void Server::onSetPower(Connection* c, SetPower& req)
{
    power = req.power;
    reply(c, Status{});
}

void Server::setScreenOn(bool on)
{
    if (screenOn == on) return;
    screenOn = on;
    syncScreenPower();
    if (on)
        for (Window* w : topLevel) invalidate(w, nullptr, true);
}

void Server::onSoftReset(Connection* c, SoftReset& req)
{
    if (req.powerOff) {
        setScreenOn(false);
        reply(c, Status{});
        return;
    }
    reply(c, Status{});
    resetPending = true;   // after the reply is on its way
}

void Server::onShutdown(Connection* c, Shutdown& req)
{
    reply(c, Status{});
    shuttingDown = true;
}

}  // namespace gwes
