#pragma once
// The open directory searches of a platform side, by the handles that
// DosFindFirst hands out and DosFindNext and DosFindClose take back.

#include <map>
#include <memory>

#include "platform/filesys.h"

/// One open search: it delivers the rest of its entries one at a time.
class OpenSearch {
public:
    virtual ~OpenSearch() = default;
    /// The next entry that the pattern and the mask let through, else
    /// ERROR_NO_MORE_FILES or the code of what failed.
    virtual USHORT next_match(FILEFINDBUF* buffer) = 0;
};

class SearchHandles {
public:
    /// False for a handle that is neither HDIR_CREATE nor that of an open search.
    bool usable(HDIR dir) const;
    /// Keeps `search` under *dir: a new handle for HDIR_CREATE, else the one given.
    void keep(std::unique_ptr<OpenSearch> search, HDIR* dir);
    /// The next entry of the search `dir`; ERROR_INVALID_HANDLE when none is open.
    USHORT next(HDIR dir, FILEFINDBUF* buffer);
    /// Ends the search `dir`; ERROR_INVALID_HANDLE when none is open.
    USHORT close(HDIR dir);

private:
    std::map<HDIR, std::unique_ptr<OpenSearch>> open_;
    HDIR next_handle_ = 1;
};
