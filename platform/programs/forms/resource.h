// Resource ids of Forms.
#pragma once

#define IDI_FORMS 101
