// Resource ids of the Control Panel.
#pragma once

#define IDI_CTLPNL 101
