/*
 * Checks Rect edge standardisation, half-open containment, intersection and union, insets and
 * integral rounding. Also checks AffineTransform concatenation order, rotation direction,
 * inversion and the bounds of a transformed rectangle.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Rect.h"

using namespace kit;

TEST(Rect, EdgesOfNegativeSizesAreStandardized) {
    // With a negative size the origin is the bottom-right corner, so the edges come from 10 − 4
    // and 20 − 6.
    Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
}

TEST(Rect, ContainsIsHalfOpen) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.99, 9.99}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    // A rectangle of zero width is empty and contains nothing, not even its origin.
    EXPECT_FALSE((Rect{0, 0, 0, 10}).contains(Point{0, 0}));
}

TEST(Rect, IntersectionAndUnion) {
    Rect a{0, 0, 10, 10}, b{5, 5, 10, 10}, far{20, 20, 1, 1};
    EXPECT_EQ(a.intersection(b), (Rect{5, 5, 5, 5}));
    EXPECT_TRUE(a.intersection(far).isEmpty());
    EXPECT_FALSE(a.intersects(Rect{10, 0, 5, 5})) << "touching edges do not overlap";
    EXPECT_EQ(a.unionWith(b), (Rect{0, 0, 15, 15}));
    EXPECT_EQ(a.unionWith(Rect{}), a) << "an empty rectangle does not grow the union";
}

TEST(Rect, InsetsAndIntegral) {
    EXPECT_EQ((Rect{0, 0, 10, 20}).insetBy(2, 3), (Rect{2, 3, 6, 14}));
    // The result {2,1,4,16} shows the four insets in the order top 1, left 2, bottom 3, right 4:
    // width is 10 − 2 − 4 and height is 20 − 1 − 3.
    EXPECT_EQ((Rect{0, 0, 10, 20}).inset({1, 2, 3, 4}), (Rect{2, 1, 4, 16}));
    EXPECT_EQ((Rect{0.5, 1.2, 2, 2}).integral(), (Rect{0, 1, 3, 3}));
}

TEST(AffineTransform, ConcatAppliesLeftThenRight) {
    // a.concat(b) applies a first. (1,1) is scaled to (2,3) and then moved to (12,23). In the
    // reversed order it is moved to (11,21) and then scaled to (22,63).
    auto t = AffineTransform::scaling(2, 3).concat(AffineTransform::translation(10, 20));
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 23}));
    auto u = AffineTransform::translation(10, 20).concat(AffineTransform::scaling(2, 3));
    EXPECT_EQ(u.apply(Point{1, 1}), (Point{22, 63}));
}

TEST(AffineTransform, RotationTurnsXTowardsY) {
    // Because y grows downwards, a positive quarter turn takes the x axis onto +y, which points
    // down.
    Point p = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(AffineTransform, InverseUndoesAndSingularHasNone) {
    auto t = AffineTransform::translation(5, -3).rotated(0.7).scaled(2, 0.5);
    auto inv = t.inverted();
    ASSERT_TRUE(inv);
    Point p = inv->apply(t.apply(Point{3, 4}));
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, 4, 1e-9);
    // Scaling x by 0 collapses the plane, so the transform has no inverse.
    EXPECT_FALSE(AffineTransform::scaling(0, 1).inverted());
}

TEST(AffineTransform, RectBoundsOfRotatedRect) {
    // The 4×2 rectangle turned a quarter turn lies at x −2…0 and y 0…4, so the width and height
    // swap.
    Rect r = AffineTransform::rotation(M_PI / 2).apply(Rect{0, 0, 4, 2});
    EXPECT_NEAR(r.minX(), -2, 1e-9);
    EXPECT_NEAR(r.width(), 2, 1e-9);
    EXPECT_NEAR(r.height(), 4, 1e-9);
}
