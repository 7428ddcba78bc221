// windows.h - the device SDK: everything a CE program gets from one include.
#pragma once

#include "winnt.h"
#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
#include "winreg.h"
#include "winnls.h"
#include "wincrt.h"
#ifndef WIN32_LEAN_AND_MEAN
#include "shellapi.h"
#endif
