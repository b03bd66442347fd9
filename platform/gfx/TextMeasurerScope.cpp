/*
 * Holds the previous shared measurer, created if there was none, while another stands in, and
 * reinstates it on destruction.
 */
#include "gfx/TextMeasurerScope.h"

#include <utility>

namespace gfx {

TextMeasurerScope::TextMeasurerScope(std::shared_ptr<TextMeasurer> measurer)
    : previous_(TextMeasurer::sharedPointer()) {
    TextMeasurer::setShared(std::move(measurer));
}

TextMeasurerScope::~TextMeasurerScope() {
    TextMeasurer::setShared(std::move(previous_));
}

}  // namespace gfx
