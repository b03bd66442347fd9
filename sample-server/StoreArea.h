#pragma once
// The bookstore's endpoints over the sample library: the home page ("bc_reader_iphone_index.php":
// banner, book sections, book-list sections), category lists ("bc_storylist.php" by main or child
// category, list kind and page), the hot list ("bc_search_interface.php"), suggestions
// ("/qxso_capacityword.php") and search results by name, author and keyword tag
// ("/qxso_search_interface.php").
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class StoreArea {
public:
    static constexpr size_t kSectionBooks = 8;
    static constexpr size_t kSuggestions = 10;

    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
