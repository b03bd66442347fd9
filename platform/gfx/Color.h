/*
 * Colours are plain values built by static factories, which store what they are given: components
 * are not clamped to the range, nor multiplied by alpha.
 */
#pragma once
// RGBA colours as floats from 0 to 1, with the framework's named colours.
namespace gfx {

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    // Compares the doubles exactly, so rgb255(128, 128, 128), about 0.502 in each component,
    // differs from grayColor().
    bool operator==(const Color&) const = default;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Components from 0 to 255, alpha from 0 to 1.
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color groupTableViewBackgroundColor() { return {0.94, 0.94, 0.96, 1}; }
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Looks at alpha alone: white with alpha 0 is clear too, though it does not equal clear().
    bool isClear() const { return a <= 0; }
};

}  // namespace gfx
