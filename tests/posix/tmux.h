#pragma once
// A real terminal for tests: a tmux server and session of their own, with an
// interactive sh in a scratch directory, read back with its colours.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

/// One captured screen (capture-pane -e), row by row.
struct TmuxScreen {
    /// Each row's text (UTF-8), trailing spaces removed.
    std::vector<std::string> text;
    /// One character per cell of text[row]: the PC palette index (hex digit)
    /// of a character on black, '-' for the terminal's own colours, '?' for
    /// anything else (another background, a colour outside the 16).
    std::vector<std::string> colors;
    /// One character per cell of text[row]: the PC palette index (hex
    /// digit) of the character's foreground whatever its background, '-'
    /// for the terminal's own foreground, '?' for a colour outside the 16.
    std::vector<std::string> foregrounds;
    /// The whole screen as plain text, one line a row.
    std::string joined() const;
};

class TmuxSession {
public:
    /// Starts the session at columns x rows, the shell's prompt "$ ", TERM
    /// set to tmux's own "screen" and nothing else of the test's environment.
    explicit TmuxSession(int columns = 80, int rows = 25);
    /// Kills the server and removes the scratch directory.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// False when tmux could not be started (the reason is in error()).
    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    /// The scratch directory, the shell's working directory.
    const std::string& directory() const { return directory_; }

    /// Writes an executable script `name` in the directory that runs
    /// `argv` with exec, after the shell lines in `before` (e.g. "ulimit -c 0").
    void write_script(const std::string& name, const std::vector<std::string>& argv,
                      const std::string& before = "");
    /// The contents of a file in the directory ("" when missing).
    std::string read_file(const std::string& name) const;

    /// Types `command` at the shell and presses Enter.
    void run(const std::string& command);
    /// Sends tmux key names (send-keys), e.g. "Up", "C-c", "x".
    void keys(const std::string& names);

    /// Closes the pane's terminal as a hang-up does: its programs read the
    /// end of input and fail to write. The session ends with it.
    void hang_up();

    /// Gives the window another size, as a user resizing it does: its
    /// foreground programs get SIGWINCH.
    void resize(int columns, int rows);

    /// The pane's terminal device (the side its programs hold).
    const std::string& terminal() const { return terminal_; }
    /// The process id of the pane's foreground job (the shell when none runs).
    pid_t foreground_pid() const;

    /// Waits until tmux has taken in all that the pane's programs sent so
    /// far: a title sent after it has come through. False after `timeout_ms`.
    bool caught_up(int timeout_ms = 10000);

    /// The screen; `with_history`: the lines scrolled off its top before it.
    TmuxScreen capture(bool with_history = false);
    /// Waits until `text` is on the screen; false after `timeout_ms`.
    bool wait_for(const std::string& text, int timeout_ms = 10000);

    /// `s` quoted for sh.
    static std::string quote(const std::string& s);

private:
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr);

    std::string name_;  // of the session
    std::string directory_;
    std::string terminal_;
    pid_t shell_ = -1;
    bool started_ = false;
    std::string error_;
};

/// Waits for `text` on the screen; the screen in the message when it never comes.
::testing::AssertionResult screen_shows(TmuxSession& tmux, const std::string& text,
                                        int timeout_ms = 10000);
/// Has the shell clear its screen and waits until only its prompt is left,
/// so that what an earlier case showed cannot be waited for.
::testing::AssertionResult clear_shell_screen(TmuxSession& tmux, int timeout_ms = 10000);
/// Waits until the pane's foreground program is reading a key: the terminal
/// in the key read's mode (no lines, no echo, one byte enough) and that
/// program asleep. What it saw in the message when that never comes.
::testing::AssertionResult reading_key(TmuxSession& tmux, int timeout_ms = 10000);
/// Waits until the file `name` in the session's directory holds a line
/// ending in a line feed; its contents, or "" after `timeout_ms`.
std::string wait_for_line(const TmuxSession& tmux, const std::string& name, int timeout_ms = 10000);
/// Checks that stty shows the line modes of a shell's command line (icanon, echo).
void expect_line_modes(TmuxSession& tmux, int timeout_ms = 10000);
