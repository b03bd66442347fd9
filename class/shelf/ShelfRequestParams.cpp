#include "shelf/ShelfRequestParams.h"

#include "codec/Escape.h"
#include "foundation/Defaults.h"

std::string ShelfRequestParams::userId() {
    const auto stored = fnd::Defaults::standard().stringForKey("userid");
    if (!stored || stored->empty()) return "8000000";
    return *stored;
}

std::string ShelfRequestParams::session() {
    return fnd::Defaults::standard().stringForKey("session").value_or("(null)");
}

std::string ShelfRequestParams::escapedIdList(const std::string& ids) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t comma = ids.find(',', start);
        out += codec::escapeQueryValue(std::string_view(ids).substr(start, comma - start));
        if (comma == std::string::npos) return out;
        out += ',';
        start = comma + 1;
    }
}
