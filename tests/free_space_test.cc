// The free space split into the allocation record's three figures.
#include <gtest/gtest.h>

#include "platform/filesys.h"

namespace {

ULONGLONG product(const FSALLOCATE& a) {
    return static_cast<ULONGLONG>(a.cbSector) * a.cSectorUnit * a.cUnitAvail;
}

TEST(SplitFreeSpace, ProductIsTheFreeSpace) {
    struct Case {
        ULONGLONG block_size, blocks;
    } cases[] = {
        {4096, 6028},
        {512, 0},
        {4096, 1ull << 33},        // 32 TiB: more units than 32 bits hold
        {4096, (1ull << 32) + 1},  // odd: 641 × 6700417
        {65536, 0xFFFFFFFFull},
        {1000, 7},  // not a multiple of 512
        {1, 12345},
    };
    for (const Case& c : cases) {
        FSALLOCATE a{};
        split_free_space(c.block_size, c.blocks, &a);
        EXPECT_EQ(c.block_size * c.blocks, product(a)) << c.block_size << " x " << c.blocks;
    }
}

}  // namespace
