// Triangulates polygons given as bytes: random loops, indices outside the
// points, negative or mismatched loop sizes, NaN, infinite and huge
// coordinates, duplicate and collinear points. Refused input must answer
// false with no triangles; accepted input must name only existing points.
//
// Layout: flags byte (bit 0 orientation; bits 1-2 the call: 2D, 3D, fan,
// 2D inserted from the middle; bit 3 coordinates as raw doubles instead of
// small grid values), point count, loop count, first insertion index, then
// one signed byte per loop size, one signed byte per index (as many as the
// sizes add up to, when positive), then the coordinates.
#include "sdk/fbx/core/FbxTriangulation.h"
#include "sdk/fbx/core/FbxTypedArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    double Real(bool raw)
    {
        if (!raw) return double(int8_t(Byte())) * 0.25;
        double value = 0;
        if (at + sizeof value <= size) std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return value;
    }
};

void Check(bool ok, const FbxTypedArray& output, int32_t pointCount)
{
    if (output.GetCount() % 3 != 0 || (!ok && output.GetCount() != 0)) std::abort();
    for (int32_t i = 0; i < output.GetCount(); ++i) {
        const int32_t index = output.Items<int32_t>()[i];
        if (index < 0 || index >= pointCount) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint8_t flags = in.Byte();
    const int32_t mode = (flags >> 1) & 3;
    const bool raw = (flags & 8) != 0;
    const int32_t pointCount = in.Byte() % 97;
    const int32_t loopCount = in.Byte() % 6;
    const int32_t first = int32_t(in.Byte()) % (pointCount + 2) - (flags & 16 ? 1 : 0);
    std::vector<int32_t> loops;
    int32_t total = 0;
    for (int32_t i = 0; i < loopCount; ++i) {
        loops.push_back(int8_t(in.Byte()));
        if (loops.back() > 0) total += loops.back();
    }
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < total; ++i) {
        const int8_t value = int8_t(in.Byte());
        indices.push_back(value >= 0 && pointCount > 0 && !(flags & 32) ? value % pointCount : value);
    }
    const int32_t dimension = mode == 1 ? 3 : 2;
    std::vector<double> coordinates;
    for (int32_t i = 0; i < pointCount * dimension; ++i) coordinates.push_back(in.Real(raw));

    FbxTypedArray output;
    const FbxTriangulationPoints points{coordinates.data(), pointCount};
    const FbxTriangulationIndices indexList{indices.data(), int32_t(indices.size())};
    const FbxTriangulationIndices sizes{loops.data(), int32_t(loops.size())};
    bool ok = false;
    if (mode == 1) {
        ok = TriangulatePolygon3D(points, indexList, sizes, output);
    } else if (mode == 2) {
        ok = TriangulateFan(indexList, output);
        if (ok) return 0; // the fan names the given indices as they are
    } else {
        FbxPolygonTriangulator triangulator;
        ok = triangulator.Triangulate(points, mode == 3 ? first : 0, indexList, sizes, (flags & 1) != 0, output);
    }
    Check(ok, output, pointCount);
    return 0;
}
