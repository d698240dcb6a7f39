// What both platform sides share above the seam: the packed date and its
// span, the label cut, the handles of open searches and the name matcher.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/filesys.h"
#include "platform/search_handles.h"
#include "text/cp437.h"
#include "text/find_match.h"
#include "text/real_text.h"

namespace {

TEST(PackLocalTime, HeldToTheSpanOfThePackedFields) {
    struct Case {
        LocalTime local;
        USHORT date, time;
    } cases[] = {
        {{1979, 12, 31, 23, 59, 59}, 0x0021, 0x0000},  // 1980-01-01 00:00:00
        {{1980, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{1980, 1, 1, 0, 0, 1}, 0x0021, 0x0000},       // odd seconds round down
        {{2021, 6, 15, 13, 45, 31}, 0x52CF, 0x6DAF},   // 13:45:30
        {{2016, 12, 31, 23, 59, 60}, 0x499F, 0xBF7D},  // a leap second is 59, then 58
        {{2107, 12, 31, 23, 59, 59}, 0xFF9F, 0xBF7D},
        {{2108, 1, 1, 0, 0, 0}, 0xFF9F, 0xBF7D},  // 2107-12-31 23:59:58
        {{-5000, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{30828, 1, 1, 0, 0, 0}, 0xFF9F, 0xBF7D},
    };
    for (const Case& c : cases) {
        USHORT date = 0, time = 0;
        pack_local_time(c.local, &date, &time);
        EXPECT_EQ(c.date, date) << c.local.year;
        EXPECT_EQ(c.time, time) << c.local.year;
    }
}

TEST(FillLabel, CutToElevenCharacters) {
    struct Case {
        std::string label, shown;
    } cases[] = {{"", ""},
                 {"DATA", "DATA"},
                 {"ELEVEN_CHRS", "ELEVEN_CHRS"},
                 {"Qv_Label_1234", "Qv_Label_12"}};
    for (const auto& [label, shown] : cases) {
        FSINFO info;
        std::memset(&info, 'x', sizeof info);
        fill_label(&info, label);
        EXPECT_EQ(shown, info.szVolLabel);
        EXPECT_EQ(shown.size(), size_t{info.cch});
    }
}

// A search that delivers `left` more entries named by its number.
class CountingSearch : public OpenSearch {
public:
    CountingSearch(int left, int* ended) : left_(left), ended_(ended) {}
    ~CountingSearch() override { ++*ended_; }
    USHORT next_match(FILEFINDBUF* buffer) override {
        if (left_ == 0) return ERROR_NO_MORE_FILES;
        const std::string name = std::to_string(left_--);
        fill_find_buffer(buffer, name.data(), name.size(), 0, 0, 0, 0, 0);
        return NO_ERROR;
    }

private:
    int left_;
    int* ended_;
};

TEST(SearchHandles, EachOpenSearchHasAHandleOfItsOwn) {
    SearchHandles handles;
    int ended = 0;
    std::set<HDIR> given;
    for (int i = 0; i < 3; ++i) {
        HDIR dir = HDIR_CREATE;
        ASSERT_TRUE(handles.usable(dir));
        handles.keep(std::make_unique<CountingSearch>(2, &ended), &dir);
        EXPECT_NE(HDIR_CREATE, dir);
        EXPECT_NE(0, dir);
        EXPECT_TRUE(given.insert(dir).second) << dir;
        EXPECT_TRUE(handles.usable(dir));
    }
    const HDIR first = *given.begin();
    FILEFINDBUF buffer;
    EXPECT_EQ(NO_ERROR, handles.next(first, &buffer));
    EXPECT_STREQ("2", buffer.achName);
    EXPECT_EQ(NO_ERROR, handles.next(first, &buffer));
    EXPECT_EQ(ERROR_NO_MORE_FILES, handles.next(first, &buffer));

    // A handle given again starts its new search over the old one.
    HDIR again = first;
    handles.keep(std::make_unique<CountingSearch>(1, &ended), &again);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, ended);
    EXPECT_EQ(NO_ERROR, handles.next(first, &buffer));
    EXPECT_STREQ("1", buffer.achName);

    EXPECT_EQ(NO_ERROR, handles.close(first));
    EXPECT_EQ(2, ended);
    EXPECT_FALSE(handles.usable(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, handles.next(first, &buffer));
    EXPECT_EQ(ERROR_INVALID_HANDLE, handles.close(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, handles.close(0x1234));
}

// The matcher takes a pattern's typed characters by their code-page-437
// form and its exact ones by their real text.
TEST(NameMatcher, TypedAndExactCharacters) {
    struct Case {
        RealText pattern;
        const char* real;  // UTF-8
        bool matches;
    } cases[] = {
        {typed_text_of("*.*"), "anything", true},
        {typed_text_of("*"), "a.b", true},
        {typed_text_of("*.TXT"), "notes.txt", true},
        {typed_text_of("?.c"), "ab.c", false},
        // A typed '?' matches a character that shows as '?'.
        {typed_text_of("?.txt"), "\xD1\x8F.txt", true},
        // An exact character matches its own real text only.
        {real_text_of("\xD1\x8F.txt", false), "\xD1\x8F.txt", true},
        {real_text_of("\xD1\x8F.txt", false), "\xD1\x8E.txt", false},
        {real_text_of("\xD1\x8F*", false), "\xD1\x8F-and-more", true},
    };
    for (const Case& c : cases) {
        const NameMatcher matcher(c.pattern);
        EXPECT_EQ(c.matches, matcher.matches(c.real, utf8_to_cp437(c.real)))
            << shown_form(c.pattern) << " " << c.real;
    }
}

}  // namespace
