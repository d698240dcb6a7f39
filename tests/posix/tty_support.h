#pragma once
// Helpers for tests that play a terminal's side on a pseudo-terminal.

#include <string>

/// What the terminal `slave` still holds for its next reader (the shell):
/// read with lines off and no waiting, then its modes put back.
std::string left_for_the_shell(int slave);
