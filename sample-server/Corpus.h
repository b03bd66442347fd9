#pragma once
// The Chinese text the sample library is written from: the passages of the Chinese fortune files
// (cleaned of terminal colour codes, attributions and lines that are mostly Latin letters), or a
// small built-in text when those files are absent. Each passage is a list of paragraphs.
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

class Corpus {
public:
    using Passage = std::vector<std::string>;

    // The corpus of the fortune files in `folder`; the built-in text when none of them yields anything.
    static Corpus load(const std::filesystem::path& folder);
    // The corpus of the installed fortune files, read once per process.
    static const Corpus& installed();
    // The built-in text alone.
    static Corpus builtIn();

    const std::vector<Passage>& passages() const { return passages_; }
    // Short runs of Chinese characters (2 to 8), for chapter and volume titles.
    const std::vector<std::string>& phrases() const { return phrases_; }
    // Single lines of 8 to 60 characters, for comments and reviews.
    const std::vector<std::string>& lines() const { return lines_; }
    bool isBuiltIn() const { return builtIn_; }

private:
    void add(const std::string& fortune);
    void finish();

    std::vector<Passage> passages_;
    std::vector<std::string> phrases_;
    std::vector<std::string> lines_;
    bool builtIn_ = false;
};

// The number of characters (code points) of UTF-8 text.
size_t characterCount(std::string_view utf8);
// The first `count` characters of UTF-8 text.
std::string firstCharacters(std::string_view utf8, size_t count);

}  // namespace sample
