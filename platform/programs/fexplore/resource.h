// Resource ids of File Explorer.
#pragma once

#define IDI_EXPLORE 101
