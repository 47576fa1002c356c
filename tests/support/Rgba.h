#pragma once
// Test helper: one pixel's channels as integers (0 to 255).

namespace TessTest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

} // namespace TessTest
