#pragma once
// The Win32 API beside the OS/2 names of the platform layer: every file of
// the Windows side includes this in place of <windows.h>. Windows has ULONG
// as unsigned long where the layer has a 32-bit type of its own, and has
// the error codes that the layer names as macros of the same values: the
// layer's names win, before or after this header.

#define ULONG WIN32_ULONG
#include <windows.h>
// (after windows.h, which it needs)
#include <shellapi.h>
#undef ULONG

#undef NO_ERROR
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_PATH_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_INVALID_HANDLE
#undef ERROR_INVALID_DRIVE
#undef ERROR_NO_MORE_FILES
#undef ERROR_GEN_FAILURE
#undef ERROR_INVALID_PARAMETER
#undef ERROR_BUFFER_OVERFLOW
#undef ERROR_NO_MORE_SEARCH_HANDLES
#undef ERROR_FILENAME_EXCED_RANGE

#include "platform/os2types.h"
