/*
 * Shows a score as five stars and sends a new one when a star is tapped. didMake builds the stars
 * from the starting score; a tap then runs submmitMyScore, which repaints them, sends the score
 * and informs the delegate. lastTag_ holds the current score throughout and decides whether a tap
 * counts as a change.
 */
#include "book/CustomGradeView.h"

#include "book/CoverViews.h"
#include "foundation/TextValue.h"

CustomGradeView::CustomGradeView(const gfx::Rect& frame, std::string theScore, int theDistance, int theWidth,
                                 std::optional<std::string> theBookId)
    : ui::View(frame),
      the_BookId_(std::move(theBookId)),
      myScoreValue_(std::move(theScore)),
      distanceValue_(theDistance),
      widthValue_(theWidth) {
    lastTag_ = fnd::intValue32(myScoreValue_);
    setBackgroundColor(gfx::Color::clear());
}

void CustomGradeView::didMake() {
    // Half the score, rounded up: 7 lights 3 + 1 = 4 stars, 8 also lights 4, and zero or less
    // lights none.
    const int lit = lastTag_ / 2 + (lastTag_ % 2 != 0 && lastTag_ > 0 ? 1 : 0);
    for (int i = 0; i < 5; ++i) {
        auto star = cover::customButton({static_cast<double>(i * (widthValue_ + distanceValue_)), 0,
                                         static_cast<double>(widthValue_), static_cast<double>(widthValue_)});
        // The tag is the score the star stands for, 2 to 10, so the tap handler passes it on
        // unchanged.
        star->setTag(2 * i + 2);
        star->setBackgroundImageForState(cover::image(i < lit ? "newStar2-1.png" : "newStar2-2.png"),
                                         ui::ControlState::Normal);
        cover::onTouchUp(star, weakAs<CustomGradeView>(), [](CustomGradeView& self, ui::Control& control) {
            self.submmitMyScore(control.tag());
        });
        addSubview(star);
    }
    addService_ = std::make_shared<AddScoresService>();
    addService_->setDelegate(weakAs<ServiceDelegate>());
}

void CustomGradeView::submmitMyScore(int tag) {
    for (auto& sub : subviews())
        if (auto star = std::dynamic_pointer_cast<ui::Button>(sub))
            star->setBackgroundImageForState(
                cover::image(star->tag() <= tag ? "newStar2-1.png" : "newStar2-2.png"),
                ui::ControlState::Normal);
    // The stars are already repainted by now, even if nothing is sent. A starting score of 7 shows
    // four stars, yet tapping the fourth still sends 8, since 8 differs from 7.
    if (tag == lastTag_ || !the_BookId_) return;
    addService_->getDataTheScores(*the_BookId_, std::to_string(tag));
    // Set without waiting for the reply, so a second tap on the same star sends nothing.
    lastTag_ = tag;
    changeCoverMode(tag);
}

void CustomGradeView::changeCoverMode(int score) {
    if (auto d = delegate_.lock()) d->changeMode(score);
}
