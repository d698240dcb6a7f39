#pragma once
// Which names a DOS pattern matches, and which name a path's component
// names: the rules every file system's search follows alike.

#include <string>

#include "text/real_text.h"

/// True when `name` matches `pattern`, both in `page`: case is ignored
/// (code_page_upper), '*' matches any run of characters (dots included), '?'
/// exactly one, and a pattern ending in ".*" or in '.' also matches a name
/// with no dot by the rest ("*.*" every name, "NOTES." NOTES, "*." the
/// names without a dot).
bool pattern_matches(const CodePage& page, const char* pattern, const char* name);

/// The same rules over real text, for the real `name` of an entry: a '*' or
/// '?' that is not exact is the wildcard, an exact character matches only
/// its own real text, and any other character matches by its byte in
/// `page`, case aside. So a '?' typed still matches one character that
/// shows as '?', and a '?' that stands for a missing character matches only
/// that character.
bool pattern_matches(const CodePage& page, const RealText& pattern, const RealText& name);

/// The last segment of a filespec, made ready to match the names of one
/// directory by the rules above.
class NameMatcher {
public:
    /// Folds the real text of a pattern's or a name's exact characters, for
    /// file systems whose names are case-blind; null where they are not.
    using Fold = RealText (*)(RealText);

    /// The pattern's characters and the names' are in `page`.
    NameMatcher(RealText pattern, const CodePage& page, Fold fold = nullptr);
    /// True when the entry whose real name is `real`, shown as `shown` (its
    /// form in the page), matches.
    bool matches(const std::string& real, const std::string& shown) const;
    /// True where every name matches ("*", "*.*"), whatever it is.
    bool matches_every_name() const { return every_name_; }

private:
    RealText pattern_;
    const CodePage* page_;
    Fold fold_;
    // Where no character of the pattern is exact, the names' forms in the
    // page decide alone; "*" and "*.*" let every name through unread.
    bool shown_forms_decide_;
    std::string shown_pattern_;
    bool every_name_;
};

/// True when the directory component `component` names the real `name`:
/// character for character, an exact one by its real text, any other by its
/// byte in `page`, case aside (a typed '?' then names a character that
/// shows as '?').
bool names_entry(const CodePage& page, const RealText& component, const RealText& name);
