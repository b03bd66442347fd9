#include "util/UrlImageView.h"

#include "net/ImageLoader.h"
#include "ui/Window.h"
#include "util/UIImage+scaleToSize.h"

UrlImageView::UrlImageView(const gfx::Rect& frame) : ui::ImageView(frame) {}

UrlImageView::~UrlImageView() {
    loader().cancelForReceiver(this);
}

net::ImageLoader& UrlImageView::loader() const {
    return loader_ ? *loader_ : net::ImageLoader::shared();
}

void UrlImageView::setImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url) {
    _animated = animated;
    setImageWithURLPlaceholderImage(url, getDefaultImage());
}

std::shared_ptr<gfx::Image> UrlImageView::getDefaultImage() const {
    gfx::Size size = frame().size;
    if (size.width == 320 && size.height == 100) return gfx::Image::named("withdefault.jpg");
    return gfx::Image::named("defaultbookback.png");
}

void UrlImageView::setImageWithURL(const std::optional<std::string>& url) {
    setImageWithURLPlaceholderImage(url, nullptr);
}

void UrlImageView::setImageWithURLPlaceholderImage(const std::optional<std::string>& url,
                                                   std::shared_ptr<gfx::Image> placeholder) {
    cancelCurrentImageLoad();
    setImage(std::move(placeholder));
    if (!url) return;
    std::weak_ptr<UrlImageView> weak = weakAs<UrlImageView>();
    auto self = weak.lock();
    if (!self) return;
    loader().loadImage(*url, self, [weak](const std::string&, const std::string& bytes) {
        auto view = weak.lock();
        if (!view) return;
        // Bytes that are no picture count as a failed load: the placeholder stays. The picture is
        // decoded when it is first drawn, so covers of views off the screen cost no decoding.
        if (auto image = gfx::Image::imageWithDataDecodedWhenDrawn(bytes))
            view->webImageManagerDidFinishWithImage(image);
    });
}

void UrlImageView::cancelCurrentImageLoad() {
    loader().cancelForReceiver(this);
}

void UrlImageView::scaleToSize(gfx::Size size) {
    isScale_ = true;
    scaleSize_ = size;
    setImage(::scaleToSize(image(), size));
}

bool UrlImageView::showsOnScreen(const ui::View& view) {
    auto window = view.window();
    if (!window) return false;
    gfx::Rect shown = view.convertRectToView(view.bounds(), nullptr).intersection(window->bounds());
    for (const ui::View* v = &view; v != nullptr && v != static_cast<const ui::View*>(window.get());
         v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
        if (v != &view && v->clipsToBounds())
            shown = shown.intersection(v->convertRectToView(v->bounds(), nullptr));
    }
    return !shown.isEmpty();
}

void UrlImageView::webImageManagerDidFinishWithImage(std::shared_ptr<gfx::Image> image) {
    // A flip turns away what was seen: where nothing has been (a placeholder no frame has drawn yet, as
    // under the launch screen), the picture is put in place at once.
    if (!_animated || !hasBeenOnScreen() || !showsOnScreen(*this)) return setImage(std::move(image));
    ui::View::transitionWithViewDurationOptionsAnimationsCompletion(sharedAs<UrlImageView>(), kFlipDuration,
                                                                    ui::ViewTransition::FlipFromRight,
                                                                    [&] { setImage(std::move(image)); });
}
