#pragma once
// The dark rounded loading background behind the loading wheels.
#include "ui/View.h"

class CLMphud : public ui::View {
public:
    explicit CLMphud(const gfx::Rect& frame = {});
    void didMake() override;
    std::string className() const override { return "CLMphud"; }
};
