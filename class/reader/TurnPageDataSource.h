#pragma once
// Gives the page turner the neighbouring page views. Asked after the delegate has heard of a page move,
// so the answers refer to the delegate's new current page; each answer is a new view, or nullptr
// when there is no such page.
#include <memory>

#include "ui/View.h"

class TurnPageDataSource {
public:
    virtual ~TurnPageDataSource() = default;
    virtual std::shared_ptr<ui::View> nextView() = 0;
    virtual std::shared_ptr<ui::View> preView() = 0;
};
