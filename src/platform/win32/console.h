#pragma once
// The Windows console as the screen and keyboard.

#include "platform/video.h"

/// The console that standard output writes to, as a VideoDevice: its window
/// is the screen, and the keyboard is read through CONIN$ whatever standard
/// input is. nullptr when standard output is no console (redirected, or none
/// attached). From then on Ctrl-C, Ctrl-Break and a closed window leave the
/// console's input mode as it was found.
VideoDevice* open_console_device();
