// winres.h - what resource scripts include: the SDK's constants and the id of unnamed controls.
#pragma once

#include "windows.h"
#include "commctrl.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
