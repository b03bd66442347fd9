#pragma once
// Test helpers for the drawing layer: a temporary resource folder and PNG/JPEG bytes made on the spot.
#include <string>

#include "gfx/Color.h"

namespace gfxtest {

// A fresh folder used as home and resources for one test; removed afterwards.
class TempResources {
public:
    TempResources();
    ~TempResources();
    const std::string& dir() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string dir_;
};

// A w x h pixel PNG filled with one colour; quadrant colours when given (top-left, top-right,
// bottom-left, bottom-right).
std::string pngBytes(int w, int h, gfx::Color fill);
std::string quadrantPng(int w, int h, gfx::Color tl, gfx::Color tr, gfx::Color bl, gfx::Color br);
// A baseline JPEG of one colour.
std::string jpegBytes(int w, int h, gfx::Color fill);
// A JPEG of varied pixels, so that most of its bytes are scan data.
std::string noiseJpeg(int w, int h);

}  // namespace gfxtest
