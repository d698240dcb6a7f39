/*
 * Owns the open searches by handle: next passes the call on to the search itself, and close
 * destroys it by erasing its entry.
 */
#include "platform/search_handles.h"

bool SearchHandles::usable(HDIR dir) const { return dir == HDIR_CREATE || open_.count(dir) != 0; }

void SearchHandles::keep(std::unique_ptr<OpenSearch> search, HDIR* dir) {
    if (*dir == HDIR_CREATE) {
        // The counter steps over handles in use: with 1 open and next_handle_ at 1, the new search
        // gets 2.
        while (next_handle_ == HDIR_CREATE || next_handle_ == 0 || open_.count(next_handle_))
            ++next_handle_;
        *dir = next_handle_++;
    }
    // A search already open under *dir is destroyed here.
    open_[*dir] = std::move(search);
}

USHORT SearchHandles::next(HDIR dir, FILEFINDBUF* buffer) {
    const auto it = open_.find(dir);
    if (it == open_.end()) return ERROR_INVALID_HANDLE;
    return it->second->next_match(buffer);
}

USHORT SearchHandles::close(HDIR dir) { return open_.erase(dir) ? NO_ERROR : ERROR_INVALID_HANDLE; }
