// Resource ids of the shell.
#pragma once

#define IDI_START 101
#define IDI_VOLUME 102
#define IDI_SIGNAL 103
