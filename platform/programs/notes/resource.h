// Resource ids of Notes.
#pragma once

#define IDI_NOTES 101
