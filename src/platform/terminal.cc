/*
 * Reports that there is no terminal device, by returning nullptr.
 */
#include "platform/terminal.h"

VideoDevice* open_terminal_device() { return nullptr; }
