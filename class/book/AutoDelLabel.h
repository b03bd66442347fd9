#pragma once
// The keyword-tag editor's chips: the tags in order of entry, laid out newest first in lines across the
// view, each on an optional background picture and, with showType 1, with a delete button after it.
// With showType 0 new text replaces the chips and a tap on the view is reported.
#include <memory>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "ui/TableViewProtocols.h"
#include "ui/View.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class AutoDelLabelDelegate {
public:
    virtual ~AutoDelLabelDelegate() = default;
    // After every rebuild: the view's origin and width with the height the chips need, and the count.
    virtual void overOfFrameChangeTextNumber(const gfx::Rect&, int) {}
    virtual void select() {}
};

class AutoDelLabel : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit AutoDelLabel(const gfx::Rect& frame = {});
    void didMake() override;

    void setDelegate(const std::weak_ptr<AutoDelLabelDelegate>& d) { delegate_ = d; }
    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }
    const std::vector<std::string>& labelArray() const { return labelArray_; }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    // The cell holding the chips (rebuilt each time).
    const std::shared_ptr<ui::TableViewCell>& cell() const { return cell_; }

    void setViewTextSetTitleColorWihtBackGroundImage(const std::optional<std::string>& text, gfx::Color color,
                                                     std::shared_ptr<gfx::Image> image);
    void setTitleColorBackGroundImage(gfx::Color color, std::shared_ptr<gfx::Image> image);
    // The tags joined by single spaces; the empty text when none.
    std::string getText() const;
    void del(int index);
    void creatCells();

    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    std::string className() const override { return "AutoDelLabel"; }

private:
    std::weak_ptr<AutoDelLabelDelegate> delegate_;
    int showType_ = 1;
    std::shared_ptr<gfx::Image> _bgImage;
    gfx::Color _titleColor = gfx::Color::blackColor();
    std::vector<std::string> labelArray_;
    std::shared_ptr<ui::TableViewCell> cell_;
    std::shared_ptr<ui::TableView> table_;
    double _height = 10, row_height = 0, total_ = 0;
};
