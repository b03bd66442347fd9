#pragma once
// The button counterpart of UrlImageView: a placeholder by height in the normal state's image or
// background image, then the picture of a URL, optionally flipped in (when the button shows on the
// screen, as UrlImageView does).
#include <memory>
#include <optional>
#include <string>

#include "gfx/Image.h"
#include "ui/Button.h"

namespace net {
class ImageLoader;
}

class UrlImageButton : public ui::Button {
public:
    static constexpr double kFlipDuration = 0.5;

    explicit UrlImageButton(const gfx::Rect& frame = {});
    ~UrlImageButton() override;

    void setImageWithUrlWithIsBkg(bool animated, const std::optional<std::string>& url, bool background);
    void setBackgroundImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url);
    void setImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url);
    void setImageWithURL(const std::optional<std::string>& url);
    // Cancels this button's load and starts one when url is given; the placeholder is not shown.
    void setImageWithURLPlaceholderImage(const std::optional<std::string>& url,
                                         std::shared_ptr<gfx::Image> placeholder);
    void cancelCurrentImageLoad();
    // By height: 63, 66, 106, 206 and 70 have pictures of their own; any other height has none.
    std::shared_ptr<gfx::Image> getDefaultImage() const;
    void webImageManagerDidFinishWithImage(std::shared_ptr<gfx::Image> image);

    int iconIndex() const { return iconIndex_; }
    void setIconIndex(int index) { iconIndex_ = index; }
    bool isScale() const { return isScale_; }
    gfx::Size scaleSize() const { return scaleSize_; }

    void setImageLoader(net::ImageLoader* loader) { loader_ = loader; }

private:
    net::ImageLoader& loader() const;

    int iconIndex_ = -1;
    bool isScale_ = false;
    bool _animated = false;
    bool _isBackgroundImage = false;
    gfx::Size scaleSize_;
    net::ImageLoader* loader_ = nullptr;
};
