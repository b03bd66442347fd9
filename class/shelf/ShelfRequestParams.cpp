/*
 * Gives both values a fallback text, so a request can be built before sign-in; an empty session
 * stays empty.
 */
#include "shelf/ShelfRequestParams.h"

#include "foundation/Defaults.h"

std::string ShelfRequestParams::userId() {
    const auto stored = fnd::Defaults::standard().stringForKey("userid");
    if (!stored || stored->empty()) return "8000000";
    return *stored;
}

std::string ShelfRequestParams::session() {
    return fnd::Defaults::standard().stringForKey("session").value_or("(null)");
}
