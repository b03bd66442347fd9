#pragma once
// A row of five star buttons with which a reader rates a book from 2 to 10 in steps of 2: a tap lights
// the stars up to the tapped one and sends the score, unless it is the score already set.
#include <memory>
#include <optional>
#include <string>

#include "book/AddScoresService.h"
#include "service/ServiceDelegate.h"
#include "ui/View.h"

class CustomGradeViewDelegate {
public:
    virtual ~CustomGradeViewDelegate() = default;
    virtual void changeMode(int score) = 0;
};

class CustomGradeView : public ui::View, public ServiceDelegate {
public:
    CustomGradeView(const gfx::Rect& frame, std::string theScore, int theDistance, int theWidth,
                    std::optional<std::string> theBookId);
    void didMake() override;

    const std::optional<std::string>& the_BookId() const { return the_BookId_; }
    const std::string& myScore_() const { return myScoreValue_; }
    int distance_() const { return distanceValue_; }
    int width_() const { return widthValue_; }
    int lastTag() const { return lastTag_; }
    void setCustomGradeViewDelegate(const std::weak_ptr<CustomGradeViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<AddScoresService>& addService() const { return addService_; }

    void submmitMyScore(int tag);
    void changeCoverMode(int score);

    std::string className() const override { return "CustomGradeView"; }

private:
    std::optional<std::string> the_BookId_;
    std::string myScoreValue_;
    int distanceValue_ = 0;
    int widthValue_ = 0;
    int lastTag_ = 0;
    std::weak_ptr<CustomGradeViewDelegate> delegate_;
    std::shared_ptr<AddScoresService> addService_;
};
