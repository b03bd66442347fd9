#pragma once
// The community endpoints over the sample library: the comment wall
// ("comment/bc_reader_comment_wall.php", the comments posted after a start time, oldest first), a
// book's candidate keyword tags ("tag/bc_book_alttag.php"), saving a reader's tags and scores
// ("tag/bc_book_iwatch.php" with "hastag" or "scores"; kept per book and user while the server runs)
// and the search by book name, by author and of one author's works ("bc_search.php").
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class CommunityArea {
public:
    static constexpr int kSearchPage = 20;
    static constexpr size_t kMaxTags = 20;

    // Installed before the shelf's endpoints, whose "look" record shares the tag script's path.
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
