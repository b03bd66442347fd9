/*
 * Checks the arithmetic of affine transforms and rectangles against small numbers worked out by
 * hand. Points are passed through composed, inverted and flattened transforms, while rectangles
 * are tested for containment, overlap, union and insets. Results that involve rotation are
 * compared within a tolerance, and most rectangle results exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Geometry.h"

namespace {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;

void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(GeometryTest, ConcatAppliesTheFirstTransformFirst) {
    // (1, 1) is scaled to (2, 3) and then moved to (12, 23). In the other order it moves to (11,
    // 21) and is then scaled to (22, 63).
    auto t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    expectNear(t.apply({1, 1}), {12, 23});
    auto u = AffineTransform::translation(10, 20).concat(AffineTransform::scale(2, 3));
    expectNear(u.apply({1, 1}), {22, 63});
}

TEST(GeometryTest, InverseUndoesRotationScaleAndTranslation) {
    // The negative factor makes the determinant -1, so the inverse must undo a mirroring as well.
    auto t = AffineTransform::rotation(0.7)
                 .concat(AffineTransform::scale(2, -0.5))
                 .concat(AffineTransform::translation(-3, 8));
    for (Point p : {Point{0, 0}, Point{5, -2}, Point{-7.5, 11.25}})
        expectNear(t.inverted().apply(t.apply(p)), p);
    expectNear(t.concat(t.inverted()).apply({3, 4}), {3, 4});
}

TEST(GeometryTest, SingularTransformInvertsToItself) {
    // The determinant is 0 * 2 = 0, so no inverse exists and the transform comes back unchanged.
    auto t = AffineTransform::scale(0, 2);
    EXPECT_EQ(t.inverted(), t);
}

TEST(GeometryTest, RectOfTransformIsBoundingBox) {
    // A quarter turn takes (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10).
    Rect r = AffineTransform::rotation(M_PI / 2).applyToRect({0, 0, 10, 20});
    EXPECT_NEAR(r.x(), -20, 1e-9);
    EXPECT_NEAR(r.y(), 0, 1e-9);
    EXPECT_NEAR(r.width(), 20, 1e-9);
    EXPECT_NEAR(r.height(), 10, 1e-9);
}

TEST(GeometryTest, ContainsIsHalfOpenAndNegativeSizesNormalise) {
    Rect r(10, 10, 20, 20);
    EXPECT_TRUE(r.contains({10, 10}));
    EXPECT_FALSE(r.contains({30, 15}));
    EXPECT_FALSE(r.contains({15, 30}));
    // From 30 with a size of -20, the rectangle spans 10 to 30 on both axes.
    Rect flipped(30, 30, -20, -20);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_TRUE(flipped.contains({15, 15}));
}

TEST(GeometryTest, IntersectionAndUnion) {
    struct Case {
        Rect a, b, intersection, unionRect;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}},  // touching edges do not intersect
        {{0, 0, 10, 10}, {}, {}, {0, 0, 10, 10}},             // an empty rect adds nothing to a union
        {{-5, -5, 2.5, 2.5}, {-4, -4, 10, 10}, {-4, -4, 1.5, 1.5}, {-5, -5, 11, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
        EXPECT_EQ(c.a.intersects(c.b), !c.intersection.isEmpty());
    }
}

TEST(GeometryTest, InsetByEdgeInsets) {
    // Insets run top, left, bottom, right: the width is 100 - 2 - 4 = 94 and the height 50 - 1 - 3
    // = 46.
    EXPECT_EQ(Rect(0, 0, 100, 50).inset({1, 2, 3, 4}), Rect(2, 1, 94, 46));
}

TEST(GeometryTest, Transform3DProjectsToItsAffinePart) {
    // Row 3 holds the translation: x = 2 * 1 + 5 = 7 and y = 3 * 1 + 7 = 10.
    gfx::Transform3D t;
    t.m[0][0] = 2;
    t.m[1][1] = 3;
    t.m[3][0] = 5;
    t.m[3][1] = 7;
    t.m[2][2] = 9;  // depth is dropped
    expectNear(t.affine().apply({1, 1}), {7, 10});
}

}  // namespace
