#pragma once
// The reader's endpoints over one sample book with volumes: a chapter ("bc_showchapter.php", its text
// encoded as the app expects), the catalogue in pages ("bc_chapter.php": volumes, or one volume's
// chapters) and its package file built on request ("bc_chapter_download.php" for this book only; the
// shelf's area answers for the books of its library).
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class ReaderArea {
public:
    static constexpr const char* kBookId = "10001";

    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
