#pragma once
// Shared test fixtures: captured messages, program ends, the run state.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "display/display.h"
#include "doubles/scripted_screen.h"
#include "text/real_text.h"

/// Sends `stream` (message_stream unless told, or error_stream) to memory
/// for the object's lifetime.
class CapturedMessages {
public:
    explicit CapturedMessages(std::FILE*& stream = default_stream());
    ~CapturedMessages();
    /// What was written so far.
    std::string text();

private:
    static std::FILE*& default_stream();
    std::FILE*& target_;
    std::FILE* saved_;
    std::FILE* stream_;
    std::string path_;
};

/// The colours of a row of cells as row_colors() gives them (a hex digit a
/// cell), from runs of colour names: "yellow*19 white red*12" is 19 yellow
/// cells, one white and 12 red; "default" is a cell in the terminal's own
/// colours ('-' in a tmux capture). An unknown name fails the test.
std::string colors(const std::string& runs);

/// `text` as its real text, with each run of exact characters in brackets.
std::string marked(const RealText& text);

/// The lines of `text`, each without its line end.
std::vector<std::string> lines_of(const std::string& text);

/// The usage text of /?, as the program must write it, byte for byte.
extern const char kUsage[];

/// Runs `body`; the status it ended the program with, or -1 when it returned.
int exit_status_of(const std::function<void()>& body);

/// The run's records as a run starts with them, and a console at program
/// start on an in-memory screen.
class RunStateTest : public ::testing::Test {
protected:
    explicit RunStateTest(USHORT columns = 80, USHORT rows = 25);
    ScriptedScreen screen;
    Console console{screen};
    RunOptions options;
    Catalog catalog;
};
