#pragma once
// An image view that shows a built-in placeholder chosen by its size and puts in the picture of a URL
// once the image loader has it, optionally with a flip. A newer request, or the view going away,
// cancels the older one, so a late picture never replaces a newer one.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Image.h"
#include "ui/ImageView.h"

namespace net {
class ImageLoader;
}

class UrlImageView : public ui::ImageView {
public:
    static constexpr double kFlipDuration = 1.0;

    explicit UrlImageView(const gfx::Rect& frame = {});
    ~UrlImageView() override;

    // The operation the screens use: placeholder by size, then the load of url (none loads nothing).
    void setImageFromUrlWithUrl(bool animated, const std::optional<std::string>& url);
    // "withdefault.jpg" for a 320 x 100 view, "defaultbookback.png" for any other.
    std::shared_ptr<gfx::Image> getDefaultImage() const;
    void setImageWithURL(const std::optional<std::string>& url);
    // Cancels this view's load, shows placeholder (nullptr clears the view) and loads url when given.
    void setImageWithURLPlaceholderImage(const std::optional<std::string>& url,
                                         std::shared_ptr<gfx::Image> placeholder);
    void cancelCurrentImageLoad();
    // Shows a copy of the current picture scaled to size and remembers the size.
    void scaleToSize(gfx::Size size);
    // The loader's completion: the picture, flipped in from the right when the view is animated and
    // shows on the screen (a flip nobody can see would only cost a picture of the view's old look).
    void webImageManagerDidFinishWithImage(std::shared_ptr<gfx::Image> image);
    // Whether some of the view shows on the screen now: it is in a window, neither it nor a view above
    // it is hidden or transparent, and part of it lies inside the window and every clipping view above.
    static bool showsOnScreen(const ui::View& view);

    int iconIndex() const { return iconIndex_; }
    void setIconIndex(int index) { iconIndex_ = index; }
    bool isScale() const { return isScale_; }
    gfx::Size scaleSize() const { return scaleSize_; }
    bool animated() const { return _animated; }

    // Loads through this loader instead of the shared one (the loader must outlive the view).
    void setImageLoader(net::ImageLoader* loader) { loader_ = loader; }

private:
    net::ImageLoader& loader() const;

    int iconIndex_ = -1;
    bool isScale_ = false;
    bool _animated = false;
    gfx::Size scaleSize_;
    net::ImageLoader* loader_ = nullptr;
};
