// Resource ids of nsturnoff.
#pragma once

#define IDI_TURNOFF 101
