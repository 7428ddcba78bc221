// Resource ids of Memo.
#pragma once

#define IDI_MEMO 101
