// Resource ids of Sticky.
#pragma once

#define IDI_STICKY 101
