#include "platform/native.h"

#include "platform/win32/filesys.h"

FileSystem& native_file_system() {
    static Win32FileSystem win32;
    return win32;
}

// The listing goes to standard output as text until the console side comes.
VideoDevice* open_native_console() { return nullptr; }
