// Resource ids of the Phone. "\Windows\Start Menu\Phone.lnk" shows IDI_PHONE_LINK (see
// CMakeLists.txt).
#pragma once

#define IDI_PHONE 101
#define IDI_PHONE_LINK 102
#define IDD_PHONE 103

#define IDC_DISPLAY 1000
#define IDC_KEY0 1010   // IDC_KEY0 + n is the key for digit n
#define IDC_KEYSTAR 1020
#define IDC_KEYHASH 1021
#define IDC_TALK 1030
#define IDC_END 1031
