#pragma once
// The data source and the delegate of the cover-flow row.
#include <memory>

class TKCoverflowView;
class TKCoverflowCoverView;

class TKCoverflowViewDataSource {
public:
    virtual ~TKCoverflowViewDataSource() = default;
    // The cover for an index, asked each time an empty slot of the kept range is filled; the row keeps
    // its size and sets its position and transform. A cover that is not given leaves the slot empty.
    virtual std::shared_ptr<TKCoverflowCoverView> coverflowViewCoverAtIndex(TKCoverflowView& view,
                                                                            int index) = 0;
};

class TKCoverflowViewDelegate {
public:
    virtual ~TKCoverflowViewDelegate() = default;
    // A cover has settled at the centre.
    virtual void coverflowViewCoverAtIndexWasBroughtToFront(TKCoverflowView& view, int index) = 0;
    // A single tap on the centre cover.
    virtual void coverflowViewCoverAtIndexWasClickImage(TKCoverflowView&, int) {}
    // The row's clickbutton action was triggered.
    virtual void coverflowViewCoverAtIndexWasClickButton(TKCoverflowView&, int) {}
};
