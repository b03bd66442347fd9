#pragma once
// Installs a measurer for the scope of a test and puts the previous one back.
#include <memory>

#include "gfx/TextMeasurer.h"

namespace gfx {

class TextMeasurerScope {
public:
    explicit TextMeasurerScope(std::shared_ptr<TextMeasurer> measurer);
    ~TextMeasurerScope();
    TextMeasurerScope(const TextMeasurerScope&) = delete;
    TextMeasurerScope& operator=(const TextMeasurerScope&) = delete;

private:
    std::shared_ptr<TextMeasurer> previous_;
};

}  // namespace gfx
