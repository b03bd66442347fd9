#pragma once
// The Chinese text the sample library is written from: the poems of the literary fortune files (the
// Tang and Song anthologies), cleaned of terminal colour codes, titles and attributions and converted to
// simplified characters, or a small built-in text when those files are absent. Each passage is a list
// of paragraphs (a poem's stanzas); every passage starts at a sentence and ends with one.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

class Corpus {
public:
    using Passage = std::vector<std::string>;

    // The corpus of the literary fortune files in `folder`; the built-in text when none of them yields
    // anything.
    static Corpus load(const std::filesystem::path& folder);
    // The corpus of the installed fortune files, read once per process.
    static const Corpus& installed();
    // The built-in text alone.
    static Corpus builtIn();

    const std::vector<Passage>& passages() const { return passages_; }
    // Short runs of Chinese characters (2 to 8), each once, for chapter and volume titles.
    const std::vector<std::string>& phrases() const { return phrases_; }
    // Single lines of 8 to 60 characters, each one or more whole sentences, for comments and reviews.
    const std::vector<std::string>& lines() const { return lines_; }
    bool isBuiltIn() const { return builtIn_; }

private:
    // Adds the passage of one text in simplified characters, when it reads whole.
    void add(const std::string& text);
    void finish();

    std::vector<Passage> passages_;
    std::vector<std::string> phrases_;
    std::vector<std::string> lines_;
    std::set<std::string> paragraphs_;  // every paragraph of the kept passages
    bool builtIn_ = false;
};

// The number of characters (code points) of UTF-8 text.
size_t characterCount(std::string_view utf8);
// The first `count` characters of UTF-8 text.
std::string firstCharacters(std::string_view utf8, size_t count);
// The text cut after each full stop, question or exclamation mark (with the closing quotation marks
// that follow it); a rest without such an end is the last piece.
std::vector<std::string> sentencesOf(std::string_view text);

}  // namespace sample
