#pragma once
// Real measuring over Pango with the app's own fonts (CJK falls back to the system font), unhinted metrics.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/TextMeasurer.h"

namespace gfx {

class PangoTextMeasurer : public TextMeasurer {
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    double lineHeight(const Font& font) override;
    double ascender(const Font& font) override;
    double descender(const Font& font) override;

    // The uncached width, for checking the cache against.
    double measureUncached(char32_t character, const Font& font) { return measureCharacter(character, font); }

protected:
    std::string keptKey() const override;
    bool measuredMetrics(const Font& font, LineMetrics& metrics) const override;
    double measureCharacter(char32_t character, const Font& font) override;
    void measureCharacters(const std::vector<char32_t>& characters, const Font& font,
                           std::vector<double>& widths) override;

private:
    struct Impl;
    Impl& impl();
    // The font's line metrics: found, taken from those kept, or measured.
    const LineMetrics& metricsOf(const Font& font);
    const LineMetrics* metricsFound(const Font& font) const;

    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<Font, LineMetrics>> metrics_;
};

}  // namespace gfx
