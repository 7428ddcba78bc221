// Power: the battery and AC status, the screen's power, the soft reset and the shutdown.
#include "server.h"

namespace gwes {

void Server::onPowerStatus(Connection* c, PowerStatus& req)
{
    reply(c, PowerStatus::Reply{power.supply(), u8(power.screenOn())});
}

void Server::onSetPower(Connection* c, SetPower& req)
{
    power.setSupply(req.power);
    view.stale();
    reply(c, Status{});
}

void Server::setScreenOn(bool on)
{
    if (!power.setScreenOn(on)) return;
    syncScreenPower();
    if (on)
        for (Window* w : windows.topLevel()) invalidate(w, nullptr, true);
}

void Server::onSoftReset(Connection* c, SoftReset& req)
{
    if (req.powerOff) {
        setScreenOn(false);
        reply(c, Status{});
        return;
    }
    reply(c, Status{});
    power.requestReset();   // after the reply is on its way
}

void Server::onShutdown(Connection* c, Shutdown& req)
{
    reply(c, Status{});
    power.requestShutdown();
}

}  // namespace gwes
