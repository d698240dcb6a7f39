// Plain text as the program writes it with no terminal, a line at a time
// as the console ends it, against the text of the in-memory screen of 80
// columns that it replaced: byte for byte the same wherever the lines fit.
#include "platform/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/run.h"
#include "doubles/memory_disk.h"
#include "platform/memory_screen.h"
#include "support.h"

namespace {

using Entry = MemoryDisk::Entry;

// The characters of UTF-8 `text`: its bytes but the continuation bytes.
std::size_t characters_in(const std::string& text) {
    std::size_t count = 0;
    for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

class PlainTextTest : public ::testing::Test {
protected:
    PlainTextTest() {
        disk.current_dir = "work";
        disk.label = "DATA";
        disk.units_available = 1234;
        const USHORT day = pack_date(2024, 2, 29);
        struct {
            const char* name;
            USHORT attributes;
            ULONGLONG size;
            USHORT time;
        } entries[] = {
            {"README.TXT", 0x21, 1234, pack_time(9, 5, 0)},
            {"setup.exe", 0x20, 15000000, pack_time(23, 59, 58)},
            {"backup.zip", 0x20, 5ull << 32, pack_time(0, 0, 0)},
            {"run.bat", 0x27, 0, pack_time(12, 30, 10)},
            {"notes", 0x22, 77, pack_time(1, 2, 4)},
            {"a.b.c", 0x20, 8, pack_time(6, 7, 8)},
            {"caf\xC3\xA9.txt", 0x20, 9, pack_time(10, 11, 12)},  // café.txt
            {"\xD0\xB6.txt", 0x20, 10, pack_time(13, 14, 16)},    // ж.txt, '?' in 437
        };
        for (const auto& e : entries)
            disk.add("C:\\work", Entry{e.name, e.attributes, day, e.time, e.size, 4096});
        disk.add_directory("C:\\work", "src", pack_date(2023, 1, 2));
        disk.add("C:\\work\\src", Entry{"main.c", 0x20, day, 0, 321, 4096});
        for (int i = 0; i < 37; ++i)
            disk.add("C:\\work\\many", Entry{"f" + std::to_string(100 + i), 0x20,
                                             pack_date(2020, 1 + i % 12, 1 + i % 28), 0,
                                             static_cast<ULONGLONG>(i * 1000), 4096});
    }

    // Runs qv with `args` on `device`; the status.
    int run_on(VideoDevice& device, std::vector<std::string> args) {
        args.insert(args.begin(), "qv");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        FileSystem files(disk, code_page_437());
        RunState state(device, files);
        return run_program(state, static_cast<int>(argv.size()), argv.data());
    }

    MemoryDisk disk;
    CapturedMessages messages;
    CapturedMessages errors{error_stream};
};

TEST_F(PlainTextTest, WrittenStraightAsTheScreenWouldShowIt) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/1"},
        {"/2"},
        {"/6"},
        {"/1K"},
        {"/4D"},
        {"/1N"},
        {"/2F"},
        {"/6S"},
        {"/1", "many"},
        {"/4", "many"},
        {"/6", "many"},
        {"/2", "--limit=10", "many"},  // more than the limit: the error alone
        {"/1", "src"},
        {"/1", "*.txt"},
        {"/1", "nothing.here"},
        {"/1", "--long-names"},
        {"/4", "--long-names", "many"},
        {"/1", "README.TXT", "src", "notes", "nothere", "many/f1*"},
        {"/6", "src", "many", "C:\\..", "nodir\\x"},
        {"/C"},
    };
    for (const PlainColors colors : {PlainColors::dropped, PlainColors::printed}) {
        for (const std::vector<std::string>& args : cases) {
            std::string joined;
            for (const std::string& a : args) joined += a + " ";
            SCOPED_TRACE(joined + (colors == PlainColors::printed ? "(colours)" : ""));
            std::string screen_text, straight_text;
            MemoryScreen screen(TextSink(&screen_text), colors);
            const int screen_status = run_on(screen, args);
            PlainText straight(TextSink(&straight_text), colors, cp437_utf8_glyphs(), 80);
            EXPECT_EQ(screen_status, run_on(straight, args));
            // The lines of the cases fit 80 columns: the screen wrapped none.
            if (colors == PlainColors::dropped) {
                for (const std::string& line : lines_of(straight_text)) {
                    ASSERT_LE(characters_in(line), 80u) << line;
                }
            }
            EXPECT_EQ(screen_text, straight_text);
        }
    }
}

}  // namespace
