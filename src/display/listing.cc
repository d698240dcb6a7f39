#include "display/display.h"

void show_listing() {}
