// Resource ids of Owner.
#pragma once

#define IDI_OWNER 101
