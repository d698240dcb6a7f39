#pragma once
// The rules of the directory search that every file system follows alike:
// which names a pattern matches, and which entries an attribute mask lets through.

#include "platform/os2types.h"

/// True when the code-page-437 `name` matches `pattern`: ASCII case is
/// ignored, '*' matches any run of characters (dots included), '?' exactly
/// one, and a pattern ending in ".*" also matches a name with no dot.
bool pattern_matches(const char* pattern, const char* name);

/// True when a search with attribute `mask` delivers an entry with
/// `attributes`: normal files always, hidden, system and directory entries
/// only when the mask asks for them.
bool attributes_match(USHORT attributes, USHORT mask);
