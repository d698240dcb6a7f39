#pragma once
// The rules of the directory search that every file system follows alike:
// which names a pattern matches, and which entries an attribute mask lets through.

#include <cstdint>

#include "text/real_text.h"

/// True when the code-page-437 `name` matches `pattern`: ASCII case is
/// ignored, '*' matches any run of characters (dots included), '?' exactly
/// one, and a pattern ending in ".*" also matches a name with no dot.
bool pattern_matches(const char* pattern, const char* name);

/// The same rules over real text, for the real `name` of an entry: a '*' or
/// '?' that is not exact is the wildcard, an exact character matches only
/// its own real text, and any other character matches by its code-page-437
/// byte, ASCII case aside. So a '?' typed still matches one character that
/// shows as '?', and a '?' that stands for a missing character matches only
/// that character.
bool pattern_matches(const RealText& pattern, const RealText& name);

/// True when the directory component `component` names the real `name`:
/// character for character, an exact one by its real text, any other by its
/// code-page-437 byte, ASCII case aside (a typed '?' then names a
/// character that shows as '?').
bool names_entry(const RealText& component, const RealText& name);

/// True when a search with attribute `mask` delivers an entry with
/// `attributes`: normal files always, hidden, system and directory entries
/// only when the mask asks for them.
bool attributes_match(std::uint16_t attributes, std::uint16_t mask);
