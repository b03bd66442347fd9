/*
 * Small value types for layout and drawing, whose operations return new values and leave their
 * operands alone. A rectangle keeps its origin and size as given, even when the size is negative;
 * the min and max accessors put the edges in order, and the tests and combinations build on them.
 * Transforms map points, and rectangles by way of their corners.
 */
#pragma once
// Geometry in points: points, sizes, rectangles, edge insets and 2-D affine transforms. Negative and
// fractional values are normal.
#include <algorithm>
#include <cmath>

namespace gfx {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // With a negative width the origin is the right edge: x 10 and width -10 span 0 to 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // A negative size counts as empty here, even though minX() and maxX() still span a range.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open on the far edges, as on the phone: a point on maxX is outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // The comparisons are strict, so rectangles that only share an edge do not intersect.
    bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
               r.minY() < maxY();
    }
    Rect intersection(const Rect& r) const {
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        // No overlap, or only a shared edge, gives the zero rectangle at the origin, so the
        // position of the result means nothing then.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unionWith(const Rect& r) const {
        // An empty rectangle adds nothing, not even its position, so a union can be accumulated
        // from a default Rect. When both are empty the result is r.
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Negative amounts grow the rectangle. Too large an inset is not stopped at zero: width 10
    // inset by 6 becomes -2, which isEmpty() reports.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (the framework's convention).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // A quarter turn takes (1, 0) to (0, 1), which is clockwise where y grows downwards.
    static AffineTransform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Exact comparison: a rotation by a full turn may miss identity by a rounding error.
    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by t.
    AffineTransform concat(const AffineTransform& t) const {
        // Order matters: scale(2, 2).concat(translation(10, 0)) takes x = 1 to 12, while the
        // reverse order takes it to 22.
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A transform that flattens the plane, such as scale(0, 1), has no inverse and comes back
        // unchanged; callers that need a true inverse must check for this.
        if (det == 0) return *this;
        // The translation is carried back through the inverted linear part: x' = 2x + 10 with y
        // unscaled gives a factor of 0.5 and a tx of -5, so 12 returns to 1.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    // Bounding box of a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, because under rotation or shear any of them can become an
        // extreme. A unit square turned by 45 degrees gets a box about 1.41 on a side.
        Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                      apply({r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// A 3-D transform kept in the model; drawn as its closest 2-D projection (the affine part).
struct Transform3D {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool operator==(const Transform3D&) const = default;
    // Translation sits in the fourth row, as points are row vectors. The z terms and the
    // perspective column are dropped.
    AffineTransform affine() const { return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }
};

}  // namespace gfx
