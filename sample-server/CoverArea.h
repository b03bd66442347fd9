#pragma once
// The cover page's endpoints and those of the screens it leads to, over the sample library: the cover
// reply ("bc_cover.php", with the user's follow and collect state), the book lists holding a book and
// one list ("bc_yelist.php"), a book's comments and posting one ("bc_bbs.php") and an author's works
// ("/qxso_author_production.php").
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class CoverArea {
public:
    // Book lists and author's works come in pages of these sizes.
    static constexpr int kBookListPage = 20;
    static constexpr int kWorksPage = 4;
    static constexpr size_t kCommentLimit = 300;

    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
