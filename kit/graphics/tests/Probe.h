/*
 * Test helpers that compare a pixel colour against an expected one within a tolerance, and write
 * images as PNG snapshots under the snapshot directory for inspection.
 */
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "kit/graphics/Image.h"

// Pixel probes shared by the drawing tests.
inline ::testing::AssertionResult colorNear(const kit::Color& actual, const kit::Color& expected,
                                            double tolerance = 2.5 / 255) {
    auto off = [&](double a, double b) { return std::abs(a - b) > tolerance; };
    // Alpha is always compared. The colour channels are compared only when the expected alpha is
    // above zero, so any colour matches an expected fully transparent pixel.
    if (off(actual.alpha, expected.alpha) ||
        (expected.alpha > 0 && (off(actual.red, expected.red) || off(actual.green, expected.green) ||
                                off(actual.blue, expected.blue))))
        return ::testing::AssertionFailure()
               << "got rgba(" << actual.red << ", " << actual.green << ", " << actual.blue << ", " << actual.alpha
               << ") expected rgba(" << expected.red << ", " << expected.green << ", " << expected.blue << ", "
               << expected.alpha << ")";
    return ::testing::AssertionSuccess();
}

// Creates the graphics subdirectory first, then writes `<name>.png` into it, replacing any earlier
// snapshot of that name.
inline void writeSnapshot(const kit::Image& image, const std::string& name) {
    std::filesystem::path dir = VELMORA_SNAPSHOT_DIR;
    std::filesystem::create_directories(dir / "graphics");
    image.writePNG(dir / "graphics" / (name + ".png"));
}
