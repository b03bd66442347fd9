#pragma once
// A count that a reply gives and that the app sizes or indexes something with: a total of chapters, a
// number of pages. It reads as the app reads numbers (leading digits; a text that is not a number, or
// none, counts as 0), and only 0 to the largest 32-bit int is a count: a negative one, or one too large
// to hold, is not something any book has, and the reply that gives it is a bad reply.
#include <optional>
#include <string>

class ReplyCount {
public:
    ReplyCount() = delete;

    // The count, or nothing when it is out of range.
    static std::optional<int> of(const std::optional<std::string>& text);
};
