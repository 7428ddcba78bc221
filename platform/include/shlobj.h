// shlobj.h - shell folders: SHGetSpecialFolderPath and the CSIDL values.
#pragma once

#include "shellapi.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002  // \Windows\Start Menu\Programs
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_PERSONAL 0x0005  // \My Documents
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007  // \Windows\StartUp
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000A
#define CSIDL_STARTMENU 0x000B  // \Windows\Start Menu
#define CSIDL_MYMUSIC 0x000D
#define CSIDL_MYVIDEO 0x000E
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_NETHOOD 0x0013
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_ALTSTARTUP 0x001D
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026  // \Program Files
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000

// lpszPath receives at least MAX_PATH characters. With fCreate the folder is made when missing.
#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHGetSpecialFolderPath(HWND hwndOwner, LPWSTR lpszPath, int nFolder,
                                            BOOL fCreate);
#endif  // RC_INVOKED
#define SHGetSpecialFolderPathW SHGetSpecialFolderPath
