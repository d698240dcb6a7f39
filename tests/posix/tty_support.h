#pragma once
// Helpers for tests that play a terminal's side on a pseudo-terminal.

#include <termios.h>

#include <string>

/// What the terminal `slave` still holds for its next reader (the shell):
/// read with lines off and no waiting, then its modes put back.
std::string left_for_the_shell(int slave);

/// A new pseudo-terminal of `columns` x `rows`, both sides open; the
/// test's side is the master.
class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return slave >= 0; }
    /// The modes of the programs' side now.
    struct termios modes() const;

    int master = -1;
    int slave = -1;  // held open, so that what a program leaves there can be read after it
    std::string slave_name;
};
