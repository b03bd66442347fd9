#pragma once
// The reader's endpoints over the sample library: a chapter ("bc_showchapter.php", its text encoded as
// the app expects), the catalogue in pages ("bc_chapter.php": a book's chapters, or its volumes and
// one volume's chapters) and the books' cover pictures ("/covers/<book id>.png").
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class ReaderArea {
public:
    static void install(Router& router, SampleContext& context);

    // The chapter text as the app decodes it: Base64 of the UTF-8 bytes with ROT13 over the letters.
    static std::string encodeChapterText(const std::string& text);
};

}  // namespace sample
