// Resource ids of Stubborn.
#pragma once

#define IDI_STUBBORN 101
