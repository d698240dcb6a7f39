// The set of names: each once, found again by its bytes, however many.
#include "text/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameSet, EachNameOnceWithItsValue) {
    NameSet set;
    EXPECT_EQ(nullptr, set.find("a"));
    EXPECT_TRUE(set.insert("a", 7));
    EXPECT_FALSE(set.insert("a", 8));  // in already: its value stays
    EXPECT_TRUE(set.insert("", 1));    // the empty name is a name
    EXPECT_FALSE(set.insert(""));
    EXPECT_TRUE(set.insert(std::string("a\0b", 3), 2));  // bytes, not C strings
    ASSERT_NE(nullptr, set.find("a"));
    EXPECT_EQ(7u, *set.find("a"));
    EXPECT_EQ(1u, *set.find(""));
    EXPECT_EQ(2u, *set.find(std::string("a\0b", 3)));
    EXPECT_EQ(nullptr, set.find("A"));
    EXPECT_EQ(nullptr, set.find("ab"));
    EXPECT_EQ(3u, set.size());
}

// Copied names outlive what they were copied from; kept ones are the caller's.
TEST(NameSet, ManyNamesThroughItsGrowth) {
    NameSet copied, kept;
    std::vector<std::string> names;
    for (int i = 0; i < 50000; ++i) names.push_back("name" + std::to_string(i * 7919 % 50021));
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string transient = names[i];
        EXPECT_TRUE(copied.insert(transient, static_cast<std::uint32_t>(i)));
        transient.assign(transient.size(), '#');
        EXPECT_TRUE(kept.insert_kept(names[i], static_cast<std::uint32_t>(i)));
    }
    EXPECT_EQ(names.size(), copied.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(nullptr, copied.find(names[i])) << names[i];
        EXPECT_EQ(i, *copied.find(names[i]));
        EXPECT_EQ(i, *kept.find(names[i]));
        EXPECT_FALSE(copied.insert(names[i]));
    }
    EXPECT_EQ(nullptr, copied.find("#####"));
    EXPECT_EQ(nullptr, copied.find("name50021"));
    // A set made room for at the start holds as much.
    NameSet reserved;
    reserved.reserve(names.size());
    for (const std::string& name : names) EXPECT_TRUE(reserved.insert(name));
    EXPECT_EQ(names.size(), reserved.size());
}

}  // namespace
