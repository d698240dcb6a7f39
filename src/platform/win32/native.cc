#include "platform/native.h"

#include "platform/win32/console.h"
#include "platform/win32/filesys.h"

FileSystem& native_file_system() {
    static Win32FileSystem win32;
    return win32;
}

VideoDevice* open_native_console() { return open_console_device(); }
