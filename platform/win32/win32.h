// The one place that includes <windows.h>, with the settings that every Win32 file shares.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
// The build sets the version on every Windows target (CMakeLists.txt); a header of the C++
// library included before this one would otherwise have fixed the newest version already.
#if _WIN32_WINNT != 0x0601 || WINVER != 0x0601
#error "build for Windows 7: _WIN32_WINNT and WINVER must be 0x0601"
#endif

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, which it needs
