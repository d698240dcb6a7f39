/*
 * Adapts RealText to the path_root template, handing it '\0' for each exact character.
 */
#include "text/path_root.h"

PathRoot path_root(const RealText& path) {
    return path_root(path.size(),
                     [&](std::size_t i) { return path.exact_at(i) ? '\0' : path.shown_at(i); });
}
