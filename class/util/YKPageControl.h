#pragma once
// A row of page dots drawn from two images; count, spacing, images and origin are taken from the data
// source once, when the control is made.
#include <memory>
#include <string>

#include "ui/View.h"

class YKPageControlDataSource {
public:
    virtual ~YKPageControlDataSource() = default;
    virtual int numberOfPageInPageControl() = 0;
    virtual double spacingOfRowInPageControl() = 0;
    virtual std::string nameOfCurNodePic() = 0;
    virtual std::string nameOfOtherNodePic() = 0;
    virtual gfx::Point originOfPageControl() = 0;
    virtual int currentPageIndex() = 0;
};

class YKPageControl : public ui::View {
public:
    explicit YKPageControl(std::weak_ptr<YKPageControlDataSource> dataSource);

    int itemCount() const { return itemCount_; }
    double spacing() const { return spacing_; }
    gfx::Point origin() const { return origin_; }

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    std::string className() const override { return "YKPageControl"; }

private:
    std::weak_ptr<YKPageControlDataSource> dataSource_PageControl_;
    double spacing_ = 0;
    int itemCount_ = 0;
    std::string curNodePic_;
    std::string otherNodePic_;
    gfx::Point origin_;
};
