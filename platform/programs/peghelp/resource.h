// Resource ids of Help.
#pragma once

#define IDI_HELP 101
