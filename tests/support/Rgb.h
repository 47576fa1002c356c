#pragma once
// A colour of 8 bits a channel as tests compare it; -1s mean "not read".

namespace TessTest {

struct Rgb {
    int r = -1, g = -1, b = -1;
};

} // namespace TessTest
