#pragma once
// The shelf's endpoints over a small sample library: a book's package list and its package files,
// following books for updates, the collection, chapter counts, and the look history. Follows,
// collections and looks are kept in memory per user id for the life of the server.
#include <optional>
#include <string>

#include "Router.h"
#include "SampleContext.h"

namespace sample {

class ShelfArea {
public:
    static void install(Router& router, SampleContext& context);

    // The package file of a sample book's package n: the signature "foliareaderbag1.0", then the zip
    // archive of its folder in 128-byte blocks, each full block followed by one filler byte. Nothing
    // for an unknown book or package.
    static std::optional<std::string> packageFile(const std::string& bookId, int package);
};

}  // namespace sample
