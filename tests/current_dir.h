#pragma once
// The current directory as the program shows it, for the tests of the drives.

#include <string>
#include <vector>

#include "platform/filesys.h"
#include "text/code_page_text.h"

/// The current directory of `drive` (0: the current one) in the code page of
/// `files`, '\' between its names, without the drive and the leading '\';
/// empty where the query fails, with its code in *rc.
inline std::string shown_current_dir(FileSystem& files, USHORT drive, USHORT* rc = nullptr) {
    std::vector<std::string> names;
    const USHORT code = files.query_current_dir(drive, &names);
    if (rc) *rc = code;
    std::string shown;
    if (code != NO_ERROR) return shown;
    for (const std::string& name : names) {
        if (!shown.empty()) shown += '\\';
        shown += utf8_to_code_page(files.code_page(), name);
    }
    return shown;
}
