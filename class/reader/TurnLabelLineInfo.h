#pragma once
// One display line of a chapter: a range of the chapter text in UTF-16 code units. The newline that
// ends a paragraph belongs to no line; an empty paragraph is a line of length 0.
#include <memory>
#include <string>
#include <vector>

class TurnLabelLineInfo {
public:
    TurnLabelLineInfo() = default;
    TurnLabelLineInfo(int startIndex, int lineLength) : startIndex_(startIndex), lineLength_(lineLength) {}

    // A new record with the two values; the breadcrumb names this operation while it runs.
    static TurnLabelLineInfo lineAndLengthFromFunc(int startIndex, int lineLength, std::string fromFunc);

    int startIndex() const { return startIndex_; }
    void setStartIndex(int value) { startIndex_ = value; }
    int lineLength() const { return lineLength_; }
    void setLineLength(int value) { lineLength_ = value; }

    bool operator==(const TurnLabelLineInfo&) const = default;

private:
    int startIndex_ = 0;
    int lineLength_ = 0;
};

// The lines of one chapter, first line first; shared by the reading screen and its page labels.
using TurnLabelLineArray = std::vector<TurnLabelLineInfo>;
