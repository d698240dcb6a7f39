#include "catalog/catalog.h"

void sort_entries() {}
