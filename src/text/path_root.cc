#include "text/path_root.h"

PathRoot path_root(const RealText& path) {
    return path_root(path.size(),
                     [&](std::size_t i) { return path[i].exact ? '\0' : path[i].shown; });
}
