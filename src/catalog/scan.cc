#include "catalog/catalog.h"

void scan_directory() {}
