#pragma once
// A layer's corner values laid out one per corner (a corner's row of the
// value arrays copied to its place), as the layer's readers see them.

#include "resource/ObjectLayer.h"

#include <algorithm>
#include <vector>

namespace TessTest {

// `width` floats a corner from `values` (one of the data's value arrays);
// empty when the array is, zeros for a corner without a row.
inline std::vector<float> PerCornerValues(const Tessarine::TessarineResource::LayerPolygonData& data,
                                          const std::vector<float>& values, size_t width)
{
    if (values.empty()) return {};
    std::vector<float> out(size_t(data.GetNumCorners()) * width, 0.0f);
    for (size_t c = 0; c < data.GetNumCorners(); ++c) {
        const size_t row = data.ValueOf(c);
        if (width * row + width <= values.size())
            std::copy_n(values.begin() + long(width * row), width, out.begin() + long(width * c));
    }
    return out;
}

} // namespace TessTest
