#pragma once
// Finds identifiers the language reserves to the implementation (a double underscore anywhere, or an
// underscore and a capital letter at the start) in C++ source text, so the tree's own names stay clear of
// them. Comments and string and character literals are skipped; names the compiler, its intrinsics and
// the libraries we call define (`__builtin_trap`, `__m128i`, `__lsan_default_suppressions`, Pango's
// `_PangoLayout`) are uses of theirs, not names of ours, and are let through.
#include <string>
#include <string_view>
#include <vector>

struct ReservedName {
    std::string name;
    int line = 0;
};

std::vector<ReservedName> reservedNamesIn(std::string_view source);
