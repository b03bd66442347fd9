#pragma once
// Chinese text for benchmarks: the ideographs of the installed fortunes-zh poems (a built-in passage
// when they are missing). chineseProse() cuts them into paragraphs of 120 to 300 characters, each indented
// with two ideographic spaces and closed by "<br><br>", as chapters arrive from the server. `offset` starts
// the text further into the corpus, so that the chapters of one book differ as a real book's do.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx/Unicode.h"

namespace folia::bench {

inline const std::u16string& chineseIdeographs() {
    static const std::u16string kept = [] {
        std::string raw;
        if (std::ifstream in("/usr/share/games/fortunes/tang300.u8"); in) {
            std::stringstream ss;
            ss << in.rdbuf();
            raw = ss.str();
        }
        if (raw.empty())
            raw =
                "话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。及秦灭之后，楚、汉分争，又并入于汉"
                "。";
        std::u16string out;
        for (char16_t u : gfx::unicode::utf16(raw))
            if (gfx::unicode::isCJK(u)) out += u;
        return out;
    }();
    return kept;
}

inline std::u16string chineseProse(size_t characters, size_t offset = 0) {
    const std::u16string& kept = chineseIdeographs();
    std::u16string out;
    size_t used = 0, paragraph = 0;
    while (used < characters) {
        size_t length = std::min(characters - used, size_t(120 + (paragraph * 37) % 181));
        out += u"\u3000\u3000";
        for (size_t k = 0; k < length; ++k) out += kept[(offset + used + k) % kept.size()];
        out += u"<br><br>";
        used += length;
        ++paragraph;
    }
    return out;
}

}  // namespace folia::bench
