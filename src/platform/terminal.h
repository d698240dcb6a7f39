#pragma once
// The controlling terminal as the screen and keyboard.

#include "platform/video.h"

/// Opens /dev/tty as a VideoDevice, or nullptr when there is no terminal.
VideoDevice* open_terminal_device();
