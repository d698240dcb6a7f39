#pragma once
// The keyboard's input mode around a pause: keys as they come, unseen, for
// the read alone; and, whatever ends the program meanwhile (Ctrl-C,
// Ctrl-Break, a closed window), the mode as found again and the shell's
// prompt on a line of its own.

#include "platform/win32/console.h"

/// From now on the console's control events put back the input mode of the
/// keyboard `input` that a read changed, before the program ends; Ctrl-C
/// and Ctrl-Break also end the line that the cursor of the screen buffer
/// `output` stands in, after text (a pause's prompt).
void restore_console_on_control_events(HANDLE input, HANDLE output);

/// The keyboard's mode for the read of one key, set through `calls`.
class ReadMode {
public:
    explicit ReadMode(ConsoleCalls* calls) : calls_(calls) {}
    /// False when there is no keyboard.
    bool enter();
    /// The mode as found, where enter() changed it; false when it could not be set.
    bool leave();

private:
    ConsoleCalls* calls_;
};
