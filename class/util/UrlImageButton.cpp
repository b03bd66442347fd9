/*
 * Fills a button with a picture fetched by URL, showing a placeholder picked by the button's
 * height until it arrives. The entry points that take an animation flag store how and where the
 * picture is to appear, set the placeholder and then start the load. The completion reads those
 * stored flags when the bytes come in, not when the load was asked for. Loads are registered under
 * the button itself, which is how a new request or the destructor cancels an earlier one.
 */
#include "util/UrlImageButton.h"

#include "net/ImageLoader.h"
#include "util/UrlImageView.h"

UrlImageButton::UrlImageButton(const gfx::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {}

UrlImageButton::~UrlImageButton() {
    // Shared ownership is already over here, so the plain address serves as the key for the
    // cancel.
    loader().cancelForReceiver(this);
}

net::ImageLoader& UrlImageButton::loader() const {
    // Loading and cancelling both go through this choice, so a loader has to be set before a load
    // starts: a cancel reaches only the loader in use at that moment.
    return loader_ ? *loader_ : net::ImageLoader::shared();
}

void UrlImageButton::setImageWithUrlWithIsBkg(bool animated, const std::optional<std::string>& url,
                                              bool background) {
    _animated = animated;
    _isBackgroundImage = background;
    // The height is read now, so the frame must be set before this call.
    if (background)
        setBackgroundImageForState(getDefaultImage(), ui::ControlState::Normal);
    else
        setImageForState(getDefaultImage(), ui::ControlState::Normal);
    setImageWithURL(url);
}

void UrlImageButton::setBackgroundImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url) {
    setImageWithUrlWithIsBkg(animated, url, true);
}

void UrlImageButton::setImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url) {
    setImageWithUrlWithIsBkg(animated, url, false);
}

// Leaves the animation and background flags as the last flagged call set them; on a new button
// both are false.
void UrlImageButton::setImageWithURL(const std::optional<std::string>& url) {
    setImageWithURLPlaceholderImage(url, nullptr);
}

void UrlImageButton::setImageWithURLPlaceholderImage(const std::optional<std::string>& url,
                                                     std::shared_ptr<gfx::Image>) {
    // Comes before the URL check so that a call without a URL still stops the older load, whose
    // picture could otherwise arrive later.
    cancelCurrentImageLoad();
    if (!url) return;
    // The callback captures a weak pointer, so it does not itself keep the button alive. A button
    // not owned by a shared_ptr yields null here and loads nothing.
    std::weak_ptr<UrlImageButton> weak = weakAs<UrlImageButton>();
    auto self = weak.lock();
    if (!self) return;
    loader().loadImage(*url, self, [weak](const std::string&, const std::string& bytes) {
        auto button = weak.lock();
        if (!button) return;
        // Bytes that give no image leave the current picture in place.
        if (auto image = gfx::Image::imageWithDataDecodedWhenDrawn(bytes))
            button->webImageManagerDidFinishWithImage(image);
    });
}

void UrlImageButton::cancelCurrentImageLoad() {
    loader().cancelForReceiver(this);
}

std::shared_ptr<gfx::Image> UrlImageButton::getDefaultImage() const {
    double h = frame().height();
    // Exact comparisons: a height of 63.5 matches none of them and gets no placeholder.
    if (h == 63) return gfx::Image::named("96-63.png");
    if (h == 66) return gfx::Image::named("100-66.png");
    if (h == 106) return gfx::Image::named("160-106.png");
    if (h == 206) return gfx::Image::named("310-206.png");
    if (h == 70) return gfx::Image::named("pinpai.png");
    return nullptr;
}

void UrlImageButton::webImageManagerDidFinishWithImage(std::shared_ptr<gfx::Image> image) {
    // Holds image by reference and moves it out, so it must run once, and before this method
    // returns.
    auto show = [&] {
        if (_isBackgroundImage)
            setBackgroundImageForState(std::move(image), ui::ControlState::Normal);
        else
            setImageForState(std::move(image), ui::ControlState::Normal);
    };
    if (!_animated || !UrlImageView::showsOnScreen(*this)) return show();
    ui::View::transitionWithViewDurationOptionsAnimationsCompletion(sharedAs<UrlImageButton>(), kFlipDuration,
                                                                    ui::ViewTransition::FlipFromRight, show);
}
