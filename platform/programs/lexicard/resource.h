// Resource ids of Lexicard.
#pragma once

#define IDI_LEXICARD 101
