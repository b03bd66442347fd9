/*
 * Scans with find, so n separators give n + 1 pieces.
 */
#include "service/TextSplit.h"

std::vector<std::string> TextSplit::at(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        // After a trailing separator start equals the length, which substr allows, giving an empty
        // last piece.
        start = end + 1;
    }
}
