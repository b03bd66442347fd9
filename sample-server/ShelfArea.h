#pragma once
// The shelf's endpoints over the sample library: a book's package list and its package files,
// following books for updates, the collection, chapter counts, and the look history. Follows,
// collections and looks are kept per user id in the context for the life of the server.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class ShelfArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
