/*
 * Builds simple shapes as plain arrays in memory, and works out which points, edges and triangles
 * of a mesh touch. A builder first sizes the arrays with Allocate, then writes the shared points,
 * the corners and polygons that refer to them by number, and last the half-extents. Corners come
 * in drawing order, three to a triangle or two to a line segment, and carry their own normal,
 * tangent and UV, so one point can look different on each face. Polygons are kept beside them as
 * offset and count pairs into a list of point numbers. The edge table is made from those polygons
 * and feeds the point neighbours, while the point triangles come from the corner remap.
 */
#include "fwd/geometry/PrimitiveMeshGenerators.h"

#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd::PrimitiveMesh {

namespace {

constexpr const char* kPrimitiveMeshGeneratorsSource = "Primitive3DNode.cpp";
constexpr float kPrimitiveMeshGeneratorsPi = 3.14159265358979323846f;
constexpr float kFlat = 0.001f; // the thickness of a flat shape's bounds

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float PrimitiveMeshGeneratorsDot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 PrimitiveMeshGeneratorsCross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector of length 0 comes back unchanged instead of being divided by 0. ComputeTriangleTangents
// depends on this for triangles that yield no tangent.
V3 PrimitiveMeshGeneratorsNormalise(V3 a)
{
    const float length = std::sqrt(PrimitiveMeshGeneratorsDot(a, a));
    return length > 0.0f ? a * (1.0f / length) : a;
}

// Sizes every array for the counts; the polygon indices get their own size.
void Allocate(Mesh& m, uint32_t points, uint32_t corners, uint32_t polygons, uint32_t polygonIndices)
{
    // Starting from a fresh Mesh drops all that an earlier build left, so this has to run before
    // anything is set. Points, normals and tangents take four floats each, UVs two.
    m = Mesh{};
    m.m_points.assign(size_t(points) * 4, 0.0f);
    m.m_pointNormals.assign(size_t(points) * 4, 0.0f);
    m.m_pointUVs.assign(size_t(points) * 2, 0.0f);
    m.m_cornerNormals.assign(size_t(corners) * 4, 0.0f);
    m.m_cornerTangents.assign(size_t(corners) * 4, 0.0f);
    m.m_cornerUVs.assign(size_t(corners) * 2, 0.0f);
    m.m_cornerRemap.assign(corners, 0);
    m.m_polygonList.assign(size_t(polygons) * 2, 0);
    m.m_polygonIndices.assign(polygonIndices, 0);
    m.m_polygonCount = polygons;
}

void SetPoint(Mesh& m, uint32_t p, V3 position, V3 normal, float u, float v)
{
    float* pos = &m.m_points[size_t(p) * 4];
    pos[0] = position.x, pos[1] = position.y, pos[2] = position.z, pos[3] = 0.0f;
    float* n = &m.m_pointNormals[size_t(p) * 4];
    n[0] = normal.x, n[1] = normal.y, n[2] = normal.z, n[3] = 0.0f;
    m.m_pointUVs[size_t(p) * 2] = u;
    m.m_pointUVs[size_t(p) * 2 + 1] = v;
}

V3 PointPosition(const Mesh& m, uint32_t p) { return {m.m_points[p * 4], m.m_points[p * 4 + 1], m.m_points[p * 4 + 2]}; }

// Corner c takes point p with its own normal, tangent and UV.
void SetCorner(Mesh& m, uint32_t c, uint32_t p, V3 normal, const float tangent[4], float u, float v)
{
    m.m_cornerRemap[c] = p;
    float* n = &m.m_cornerNormals[size_t(c) * 4];
    n[0] = normal.x, n[1] = normal.y, n[2] = normal.z, n[3] = 0.0f;
    // Without a tangent the zeros from Allocate stay, for shapes that call ComputeTriangleTangents
    // afterwards.
    if (tangent) std::copy(tangent, tangent + 4, &m.m_cornerTangents[size_t(c) * 4]);
    m.m_cornerUVs[size_t(c) * 2] = u;
    m.m_cornerUVs[size_t(c) * 2 + 1] = v;
}

V3 PointNormal(const Mesh& m, uint32_t p)
{
    return {m.m_pointNormals[p * 4], m.m_pointNormals[p * 4 + 1], m.m_pointNormals[p * 4 + 2]};
}

// A corner that takes everything from its point but the tangent.
void SetCornerFromPoint(Mesh& m, uint32_t c, uint32_t p, const float tangent[4])
{
    SetCorner(m, c, p, PointNormal(m, p), tangent, m.m_pointUVs[p * 2], m.m_pointUVs[p * 2 + 1]);
}

void SetPolygon(Mesh& m, uint32_t polygon, uint32_t offset, std::initializer_list<uint32_t> corners)
{
    // The caller keeps the offset, which has to equal the summed sizes of the polygons before this
    // one. In a mesh of quads the third polygon starts at 8.
    m.m_polygonList[size_t(polygon) * 2] = offset;
    m.m_polygonList[size_t(polygon) * 2 + 1] = uint32_t(corners.size());
    std::copy(corners.begin(), corners.end(), m.m_polygonIndices.begin() + offset);
}

// Positions of the flat shapes: (across, along) on the axis' plane.
V3 PlacePlanar(int32_t axis, float across, float along)
{
    switch (axis) {
    case 0: return {0.0f, across, along};
    case 1: return {across, 0.0f, along};
    default: return {across, along, 0.0f};
    }
}

// Differs from PlacePlanar in the default case alone, where along means x and not y. The extents
// in BuildLine follow the same layout.
V3 PlaceLinear(int32_t axis, float across, float along)
{
    switch (axis) {
    case 0: return {0.0f, across, along};
    case 1: return {across, 0.0f, along};
    default: return {along, across, 0.0f};
    }
}

V3 AxisUnit(int32_t axis)
{
    return {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
}

// The normal of the plane, the circle: the side a default view sees.
V3 PlanarNormal(int32_t axis)
{
    switch (axis) {
    case 0: return {-1.0f, 0.0f, 0.0f};
    case 1: return {0.0f, 1.0f, 0.0f};
    default: return {0.0f, 0.0f, -1.0f};
    }
}

void AxisTangent(int32_t axis, float out[4])
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    // Picks the direction two places after the axis, wrapping round: axis 0 gives z, 1 gives x and
    // 2 gives y. The axis has to be in 0 to 2, as it ends up as an array index.
    out[(axis + 2) % 3] = 1.0f;
}

// Half-extents of a flat shape: thin along the axis.
void FlatExtents(Mesh& m, int32_t axis, float first, float second)
{
    const float x[3][3] = {{kFlat, first, second}, {first, kFlat, second}, {first, second, kFlat}};
    // Clamped so that an axis outside 0 to 2 cannot read past the table.
    std::copy(x[std::clamp(axis, 0, 2)], x[std::clamp(axis, 0, 2)] + 3, m.m_halfExtents);
}

void SetExtents(Mesh& m, float x, float y, float z)
{
    m.m_halfExtents[0] = x, m.m_halfExtents[1] = y, m.m_halfExtents[2] = z;
}

// Every corner with the same normal as its point and the same tangent.
void CornersFromPointsWithTangent(Mesh& m, const float tangent[4])
{
    // Reads the remap that SetTriangle or the caller has filled, so it has to come after all
    // triangles and points are set.
    for (uint32_t c = 0; c < m.GetCornerCount(); ++c) SetCornerFromPoint(m, c, m.m_cornerRemap[c], tangent);
}

void SetTriangle(Mesh& m, uint32_t t, uint32_t a, uint32_t b, uint32_t c)
{
    m.m_cornerRemap[3 * t] = a;
    m.m_cornerRemap[3 * t + 1] = b;
    m.m_cornerRemap[3 * t + 2] = c;
}

} // namespace

// Solves each triangle's edges against its UV differences, then fits the tangent to each corner's
// normal. Points (0,0,0), (1,0,0), (0,1,0) with UVs (0,0), (1,0), (0,1) give d = 1, tangent
// (1,0,0) and bitangent (0,1,0). The remap, the UVs and unit-length normals have to be ready
// before the call.
void ComputeTriangleTangents(float* tangents, const float* cornerUVs, const float* cornerNormals, const float* points,
                             const uint32_t* remap, uint32_t triangleCount)
{
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t c0 = 3 * t;
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float* q = points + size_t(remap[c0 + k]) * 4;
            p[k] = {q[0], q[1], q[2]};
        }
        const float* uv = cornerUVs + size_t(c0) * 2;
        const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3], u2 = uv[4], v2 = uv[5];
        const V3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const float d = (v2 - v0) * (u1 - u0) - (v1 - v0) * (u2 - u0);
        // UVs that span almost no area give a d near 0, and 1 is used then to avoid a huge or
        // infinite scale. If all three UVs are equal the tangent becomes zero.
        const float r = std::fabs(d) > 0.00001f ? 1.0f / d : 1.0f;
        const V3 tangent = (e1 * (v2 - v0) - e2 * (v1 - v0)) * r;
        const V3 bitangent = (e2 * (u1 - u0) - e1 * (u2 - u0)) * r;
        for (int k = 0; k < 3; ++k) {
            const float* nn = cornerNormals + size_t(c0 + k) * 4;
            const V3 n{nn[0], nn[1], nn[2]};
            // Taking away the part along the normal makes the tangent perpendicular to this
            // corner's own normal, which may differ from the face's.
            const V3 orthogonal = PrimitiveMeshGeneratorsNormalise(tangent - n * PrimitiveMeshGeneratorsDot(n, tangent));
            float* out = tangents + size_t(c0 + k) * 4;
            out[0] = orthogonal.x, out[1] = orthogonal.y, out[2] = orthogonal.z;
            // The fourth value holds the handedness. In the example above a normal of (0,0,1)
            // makes the cross product (0,-1,0), whose dot product with the bitangent is -1, so -1
            // is stored.
            out[3] = PrimitiveMeshGeneratorsDot(bitangent, PrimitiveMeshGeneratorsCross(tangent, n)) < 0.0f ? -1.0f : 1.0f;
        }
    }
}

// The sphere has a columns and b rings between two pole points, and b has to be at least 1, since
// the caps use ring b - 1. With a = 4 and b = 2 there are 10 points and 12 polygons. The index
// array allows four entries per polygon, so the triangular caps leave 2 * a unused zeros at its
// end.
void BuildSphere(Mesh& m, float r, uint32_t a, uint32_t b)
{
    Allocate(m, a * b + 2, 6 * a * b, a * (b + 1), 4 * a * (b + 1));
    // Points 0 and 1 are the poles, so the rings start at 2, column by column. The modulo brings
    // column a back to column 0: with a = 8 and b = 3, Q(8, 1) is Q(0, 1), point 3.
    auto Q = [&](uint32_t i, uint32_t j) { return 2 + (i % a) * b + j; };
    SetPoint(m, 0, {0.0f, r, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f);
    SetPoint(m, 1, {0.0f, -r, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, 1.0f);
    std::vector<float> tangent(size_t(a) * 4);
    for (uint32_t i = 0; i < a; ++i) {
        const float phi = 2.0f * kPrimitiveMeshGeneratorsPi * float(i) / float(a);
        const float t[4] = {-std::sin(phi), 0.0f, std::cos(phi), 1.0f};
        std::copy(t, t + 4, &tangent[size_t(i) * 4]);
        for (uint32_t j = 0; j < b; ++j) {
            // Dividing by b + 1 keeps the rings off the poles: b = 3 gives 45, 90 and 135 degrees.
            const float theta = float(j + 1) * kPrimitiveMeshGeneratorsPi / float(b + 1);
            const V3 direction{std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)};
            SetPoint(m, Q(i, j), direction * r, direction, float(i) / float(a), float(j + 1) / float(b + 1));
        }
    }
    auto T = [&](uint32_t column) { return &tangent[size_t(column % a) * 4]; };
    const float fa = float(a), ring = 1.0f / float(b + 1), lastRing = float(b) / float(b + 1);
    uint32_t c = 0, polygon = 0, offset = 0;
    for (uint32_t f = 0; f < a; ++f) { // north cap
        SetCorner(m, c++, Q(f + 1, 0), PointNormal(m, Q(f + 1, 0)), T(f + 1), float(f + 1) / fa, ring);
        SetCorner(m, c++, Q(f, 0), PointNormal(m, Q(f, 0)), T(f), float(f) / fa, ring);
        // The pole is one point but gets a corner per cap triangle, so its u can follow the column
        // where a single point UV could not.
        SetCorner(m, c++, 0, PointNormal(m, 0), T(f + 1), float(f) / fa, 0.0f);
        SetPolygon(m, polygon++, offset, {Q(f + 1, 0), Q(f, 0), 0});
        offset += 3;
    }
    for (uint32_t f = 0; f < a; ++f) { // south cap
        SetCorner(m, c++, 1, PointNormal(m, 1), T(f), float(f) / fa, 1.0f);
        SetCorner(m, c++, Q(f, b - 1), PointNormal(m, Q(f, b - 1)), T(f), float(f) / fa, lastRing);
        SetCorner(m, c++, Q(f + 1, b - 1), PointNormal(m, Q(f + 1, b - 1)), T(f + 1), float(f + 1) / fa, lastRing);
        SetPolygon(m, polygon++, offset, {1, Q(f, b - 1), Q(f + 1, b - 1)});
        offset += 3;
    }
    // The body: corners on column i + 1 take u = (i + 1) / a, so the last
    // column's seam reaches u = 1 rather than wrapping to 0.
    auto corner = [&](uint32_t i, uint32_t j) {
        const uint32_t p = Q(i, j);
        SetCorner(m, c++, p, PointNormal(m, p), T(i), float(i) / fa, m.m_pointUVs[p * 2 + 1]);
    };
    // With b = 1 the inner loop does not run and the two caps share the single ring. Writing j + 1
    // < b also avoids a subtraction on an unsigned count.
    for (uint32_t i = 0; i < a; ++i)
        for (uint32_t j = 0; j + 1 < b; ++j) {
            corner(i, j), corner(i + 1, j), corner(i, j + 1);
            corner(i, j + 1), corner(i + 1, j), corner(i + 1, j + 1);
            SetPolygon(m, polygon++, offset, {Q(i + 1, j), Q(i + 1, j + 1), Q(i, j + 1), Q(i, j)});
            offset += 4;
        }
    m.m_primitiveCount = 2 * a * b;
    SetExtents(m, r, r, r);
}

// The sizes are half-lengths, since the unit corners lie at -1 and 1. Eight points are shared,
// while 36 corners give each face its own flat normal and UVs.
void BuildBox(Mesh& m, float sx, float sy, float sz)
{
    static const float kCorners[8][3] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1},
                                         {-1, 1, 1},  {-1, 1, -1},  {1, 1, 1},  {1, 1, -1}};
    static const uint32_t kTriangles[12][3] = {{0, 1, 2}, {2, 1, 3}, {6, 5, 4}, {7, 5, 6}, {4, 1, 0}, {5, 1, 4},
                                               {2, 3, 6}, {6, 3, 7}, {0, 2, 4}, {4, 2, 6}, {5, 3, 1}, {7, 3, 5}};
    static const uint32_t kQuads[6][4] = {{1, 3, 2, 0}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                          {3, 7, 6, 2}, {2, 6, 4, 0}, {1, 5, 7, 3}};
    Allocate(m, 8, 36, 6, 24);
    for (uint32_t k = 0; k < 8; ++k) {
        const V3 unit{kCorners[k][0], kCorners[k][1], kCorners[k][2]};
        // The point normal is the diagonal of the unit cube, so uneven sizes do not tilt it.
        SetPoint(m, k, {unit.x * sx, unit.y * sy, unit.z * sz}, PrimitiveMeshGeneratorsNormalise(unit), 0.0f, 0.0f);
    }
    for (uint32_t t = 0; t < 12; ++t) {
        const V3 p0 = PointPosition(m, kTriangles[t][0]), p1 = PointPosition(m, kTriangles[t][1]),
                 p2 = PointPosition(m, kTriangles[t][2]);
        const V3 n = PrimitiveMeshGeneratorsNormalise(PrimitiveMeshGeneratorsCross(PrimitiveMeshGeneratorsNormalise(p1 - p0), PrimitiveMeshGeneratorsNormalise(p2 - p0)));
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t point = kTriangles[t][k];
            const V3 p = PointPosition(m, point);
            float u = p.x, v = p.y;
            // The UVs are a projection along the largest part of the face normal, with z-facing
            // sides keeping x and y. They come from scaled positions: a half-size of 1 gives 0 to
            // 1, a half-size of 2 gives -0.5 to 1.5.
            if (ax > ay && ax > az) u = p.z, v = p.y;
            else if (ay > ax && ay > az) u = p.z, v = -p.x;
            u = u * 0.5f + 0.5f, v = v * 0.5f + 0.5f;
            SetCorner(m, 3 * t + k, point, n, nullptr, u, v);
            m.m_pointUVs[point * 2] = u; // the last corner using the point wins
            m.m_pointUVs[point * 2 + 1] = v;
        }
    }
    for (uint32_t q = 0; q < 6; ++q)
        SetPolygon(m, q, 4 * q, {kQuads[q][0], kQuads[q][1], kQuads[q][2], kQuads[q][3]});
    // Has to follow the corner loop, because it reads the remap, normals and UVs written there.
    ComputeTriangleTangents(m.m_cornerTangents.data(), m.m_cornerUVs.data(), m.m_cornerNormals.data(),
                            m.m_points.data(), m.m_cornerRemap.data(), 12);
    m.m_primitiveCount = 12;
    SetExtents(m, sx, sy, sz);
}

// Lays a grid of a by b cells from -s1 to s1 and from -s2 to s2. Both counts have to be at least
// 1, as the UVs divide by them.
void BuildPlane(Mesh& m, uint32_t a, uint32_t b, int32_t axis, float s1, float s2)
{
    Allocate(m, (a + 1) * (b + 1), 6 * a * b, a * b, 4 * a * b);
    const V3 normal = PlanarNormal(axis);
    for (uint32_t k = 0; k <= b; ++k)
        for (uint32_t c = 0; c <= a; ++c) {
            const float u = float(c) / float(a), v = float(k) / float(b);
            SetPoint(m, k * (a + 1) + c, PlacePlanar(axis, (2.0f * u - 1.0f) * s1, (2.0f * v - 1.0f) * s2), normal, u,
                     v);
        }
    uint32_t t = 0, polygon = 0;
    for (uint32_t k = 0; k < b; ++k)
        for (uint32_t c = 0; c < a; ++c) {
            // The cell's first point; the next row lies a + 1 points further on. With a = 2 the
            // first cell has triangles (4, 0, 3) and (1, 0, 4) and the quad (3, 4, 1, 0).
            const uint32_t n = k * (a + 1) + c;
            SetTriangle(m, t++, n + a + 2, n, n + a + 1);
            SetTriangle(m, t++, n + 1, n, n + a + 2);
            SetPolygon(m, polygon, 4 * polygon, {n + a + 1, n + a + 2, n + 1, n});
            ++polygon;
        }
    float tangent[4];
    AxisTangent(axis, tangent);
    CornersFromPointsWithTangent(m, tangent);
    m.m_primitiveCount = 2 * a * b;
    FlatExtents(m, axis, s1, s2);
}

void BuildCylinder(Mesh& m, float r0, uint32_t a, uint32_t b, float r1, int32_t axis, float h)
{
    // The axis picks a row of the extents table at the end, so a bad one is logged and clamped
    // before use.
    if (axis < 0 || axis > 2) {
        TESS_LOG(2, kPrimitiveMeshGeneratorsSource, "axis >= 0 && axis <= 2") << "";
        axis = std::clamp(axis, 0, 2);
    }
    // The side points come first, b + 1 per column, and the two cap centres take the last two
    // numbers.
    const uint32_t bottom = a * (b + 1), top = bottom + 1;
    Allocate(m, a * (b + 1) + 2, 6 * a * (b + 1), a * (b + 2), 4 * a * (b + 2));
    auto C = [&](uint32_t i, uint32_t k) { return (i % a) * (b + 1) + k; };
    for (uint32_t i = 0; i < a; ++i) {
        const float phi = 2.0f * kPrimitiveMeshGeneratorsPi * float(i) / float(a), cs = std::cos(phi), sn = std::sin(phi);
        for (uint32_t k = 0; k <= b; ++k) {
            const float y = 2.0f * h * float(k) / float(b) - h;
            // The radius runs evenly from r0 at the bottom to r1 at the top: 1 and 0 with b = 2
            // give 1, 0.5 and 0. Here b has to be at least 1, and h is half the height.
            const float rho = r0 + (r1 - r0) * float(k) / float(b);
            V3 position, normal;
            // The minus signs make the other two axes rotations of the axis 1 case and not mirror
            // images, so one winding order serves all three.
            if (axis == 1) position = {rho * cs, y, rho * sn}, normal = {cs, 0.0f, sn};
            else if (axis == 0) position = {y, -rho * cs, rho * sn}, normal = {0.0f, -cs, sn};
            else position = {rho * cs, -rho * sn, y}, normal = {cs, -sn, 0.0f};
            SetPoint(m, C(i, k), position, normal, float(i) / float(a), 1.0f - float(k) / float(b));
        }
    }
    const V3 unit = AxisUnit(axis);
    SetPoint(m, bottom, unit * -h, unit * -1.0f, 0.0f, 1.0f);
    SetPoint(m, top, unit * h, unit, 0.0f, 0.0f);

    uint32_t c = 0;
    // Side corners: the last column's corners on column 0 reach u = 1.
    auto side = [&](uint32_t i, uint32_t k) {
        const uint32_t p = C(i, k);
        SetCorner(m, c++, p, PointNormal(m, p), nullptr, float(i) / float(a), m.m_pointUVs[p * 2 + 1]);
    };
    for (uint32_t i = 0; i < a; ++i)
        for (uint32_t k = 0; k < b; ++k) {
            side(i, k), side(i, k + 1), side(i + 1, k);
            side(i + 1, k), side(i, k + 1), side(i + 1, k + 1);
            SetPolygon(m, i * b + k, 4 * (i * b + k), {C(i, k + 1), C(i + 1, k + 1), C(i + 1, k), C(i, k)});
        }
    // Cap polygons follow the a * b side quads, with bottom and top taking turns. They have three
    // corners, so the offset is counted on by 3 from the end of the quads.
    uint32_t polygon = a * b, offset = 4 * a * b;
    const V3 down = unit * -1.0f;
    for (uint32_t i = 0; i < a; ++i) {
        const float u0 = float(i) / float(a), u1 = float(i + 1) / float(a);
        // The caps get corners of their own on the rim points, with the flat cap normal, which
        // keeps the rim a hard edge.
        SetCorner(m, c++, bottom, down, nullptr, u0, 1.0f);
        SetCorner(m, c++, C(i, 0), down, nullptr, u0, 1.0f);
        SetCorner(m, c++, C(i + 1, 0), down, nullptr, u1, 1.0f);
        SetPolygon(m, polygon++, offset, {bottom, C(i, 0), C(i + 1, 0)});
        offset += 3;
        SetCorner(m, c++, C(i + 1, b), unit, nullptr, u1, 0.0f);
        SetCorner(m, c++, C(i, b), unit, nullptr, u0, 0.0f);
        SetCorner(m, c++, top, unit, nullptr, u0, 0.0f);
        SetPolygon(m, polygon++, offset, {C(i + 1, b), C(i, b), top});
        offset += 3;
    }
    m.m_primitiveCount = 2 * a * (b + 1);
    ComputeTriangleTangents(m.m_cornerTangents.data(), m.m_cornerUVs.data(), m.m_cornerNormals.data(),
                            m.m_points.data(), m.m_cornerRemap.data(), m.m_primitiveCount);
    const float widest = std::max(r0, r1);
    const float x[3][3] = {{h, widest, widest}, {widest, h, widest}, {widest, widest, h}};
    SetExtents(m, x[axis][0], x[axis][1], x[axis][2]);
}

namespace {

// The points of one line of a line array (or of the line), from the first
// point index on: rows k = 0..n, columns j per row.
void LinePoints(Mesh& m, uint32_t first, uint32_t n, uint32_t columns, int32_t axis, float width, float acrossBase,
                bool radial)
{
    const V3 normal = AxisUnit(axis);
    for (uint32_t k = 0; k <= n; ++k)
        for (uint32_t j = 0; j < columns; ++j) {
            // Two columns lie at -width and +width round the base. A single column has j = 0, so
            // its callers pass a width of 0 to keep it on the base.
            float across = (2.0f * float(j) - 1.0f) * width + acrossBase;
            float along = 2.0f * float(k) / float(n) - 1.0f;
            if (radial) {
                // Across from -1 to 1 becomes a full turn and along from -1 to 1 becomes a radius
                // from 0 to 1. Across 0 and along 1 give half a turn at radius 1, which is the
                // point (0, -1).
                const float angle = 2.0f * kPrimitiveMeshGeneratorsPi * (across * 0.5f + 0.5f), rho = along * 0.5f + 0.5f;
                across = std::sin(angle) * rho;
                along = std::cos(angle) * rho;
            }
            SetPoint(m, first + k * columns + j, PlaceLinear(axis, across, along), normal, float(k) / float(n),
                     2.0f * float(j) - 1.0f);
        }
}

// The ribbon triangles and quads of n segments from the first point,
// triangle and polygon on.
void RibbonSegments(Mesh& m, uint32_t first, uint32_t n, uint32_t& triangle, uint32_t& polygon)
{
    for (uint32_t k = 0; k < n; ++k) {
        // Each row holds two points, so p is the near row and p + 2 the far one; p = 0 gives the
        // quad (2, 3, 1, 0). The counters are references, so the next line carries on where this
        // one stopped.
        const uint32_t p = first + 2 * k;
        SetTriangle(m, triangle++, p + 3, p, p + 2);
        SetTriangle(m, triangle++, p + 1, p, p + 3);
        SetPolygon(m, polygon, 4 * polygon, {p + 2, p + 3, p + 1, p});
        ++polygon;
    }
}

} // namespace

// A ribbon is made of triangles with t as its half-width; otherwise the line is a list of
// two-corner segments and t is ignored. The count n has to be at least 1, as the positions divide
// by it.
void BuildLine(Mesh& m, uint32_t n, bool ribbon, int32_t axis, float t)
{
    const uint32_t columns = ribbon ? 2 : 1;
    if (ribbon) {
        Allocate(m, (n + 1) * 2, 6 * n, n, 4 * n);
        uint32_t triangle = 0, polygon = 0;
        RibbonSegments(m, 0, n, triangle, polygon);
        m.m_primitiveCount = 2 * n;
    } else {
        Allocate(m, n + 1, 2 * n, n, 2 * n);
        for (uint32_t k = 0; k < n; ++k) {
            m.m_cornerRemap[2 * k] = k;
            m.m_cornerRemap[2 * k + 1] = k + 1;
            SetPolygon(m, k, 2 * k, {k, k + 1});
        }
        m.m_primitiveCount = n;
        // Marks the corners as pairs, so whoever uses the mesh must not read them three at a time.
        m.m_lineList = true;
    }
    LinePoints(m, 0, n, columns, axis, ribbon ? t : 0.0f, 0.0f, false);
    float tangent[4];
    AxisTangent(axis, tangent);
    CornersFromPointsWithTangent(m, tangent);
    const float width = ribbon ? t : 0.0f;
    // The rows follow PlaceLinear, so for axis 2 the length lies along x. The axis is not clamped
    // here and has to be 0 to 2.
    const float x[3][3] = {{kFlat, width, 1.0f}, {width, kFlat, 1.0f}, {1.0f, width, kFlat}};
    SetExtents(m, x[axis][0], x[axis][1], x[axis][2]);
}

void BuildLineArray(Mesh& m, uint32_t n, uint32_t lines, bool ribbon, int32_t axis, float t, bool radial)
{
    // Taking at least 2 lines avoids dividing by 0 for a single one. Five lines give 0.25 and
    // centres at -1, -0.5, 0, 0.5 and 1; a single line sits at -1.
    const float spacing = 1.0f / float(std::max(lines, 2u) - 1);
    // This is a half-width, and centres lie two spacings apart, so at t = 1 neighbouring ribbons
    // just meet when the lines are parallel.
    const float width = ribbon ? spacing * t : 0.0f;
    const uint32_t columns = ribbon ? 2 : 1, perLine = (n + 1) * columns;
    if (ribbon) {
        Allocate(m, perLine * lines, 6 * n * lines, n * lines, 4 * n * lines);
        uint32_t triangle = 0, polygon = 0;
        for (uint32_t q = 0; q < lines; ++q) RibbonSegments(m, q * perLine, n, triangle, polygon);
        m.m_primitiveCount = 2 * n * lines;
    } else {
        // Degenerate triangles: the thin lines show through the edge drawing.
        Allocate(m, perLine * lines, 3 * n * lines, n * lines, 2 * n * lines);
        uint32_t triangle = 0;
        for (uint32_t q = 0; q < lines; ++q)
            for (uint32_t k = 0; k < n; ++k) {
                // The end point of the segment. Lines are n + 1 points apart while k stops at n -
                // 1, so no segment joins two lines.
                const uint32_t point = q * (n + 1) + k + 1;
                SetPolygon(m, triangle, 2 * triangle, {point - 1, point});
                SetTriangle(m, triangle++, point - 1, point, point);
            }
        m.m_primitiveCount = n * lines;
    }
    for (uint32_t q = 0; q < lines; ++q)
        LinePoints(m, q * perLine, n, columns, axis, width, 2.0f * float(q) * spacing - 1.0f, radial);
    float tangent[4];
    AxisTangent(axis, tangent);
    CornersFromPointsWithTangent(m, tangent);
    FlatExtents(m, axis, 1.0f, 1.0f);
}

void BuildCurvedPlane(Mesh& m, float angle, uint32_t b)
{
    Allocate(m, 2 * (b + 1), 6 * b, b, 4 * b);
    // Used as a divisor below, so the angle must not be 0 or a full turn, where this sine is 0.
    const float s = std::sin(-angle * 0.5f);
    for (uint32_t i = 0; i <= b; ++i) {
        const float theta = -angle * 0.5f + float(i) * angle / float(b);
        // Dividing by s stretches the arc so that x runs from 1 to -1 at any angle. An angle of pi
        // gives s = -1, with (x, z) going from (1, 0) through (0, 1) to (-1, 0).
        const float x = std::sin(theta) / s, z = std::cos(theta);
        // The surface's own normal, on its convex side (towards +z).
        const V3 normal = PrimitiveMeshGeneratorsNormalise({-std::sin(theta), 0.0f, -std::cos(theta) / s});
        const float u = 1.0f - float(i) / float(b);
        SetPoint(m, 2 * i, {x, -1.0f, z}, normal, u, 1.0f);
        SetPoint(m, 2 * i + 1, {x, 1.0f, z}, normal, u, 0.0f);
    }
    uint32_t t = 0;
    for (uint32_t i = 0; i < b; ++i) {
        SetTriangle(m, t++, 2 * i + 2, 2 * i + 1, 2 * i);
        SetTriangle(m, t++, 2 * i + 3, 2 * i + 1, 2 * i + 2);
        SetPolygon(m, i, 4 * i, {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    }
    const float tangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    CornersFromPointsWithTangent(m, tangent);
    m.m_primitiveCount = 2 * b;
    SetExtents(m, 1.0f, 1.0f, 1.0f);
}

// The circle is a fan of n triangles round point 0, with the rim in points 1 to n. The rim starts
// on the second in-plane direction, as the sine goes across and the cosine along.
void BuildCircle(Mesh& m, float radius, uint32_t n, int32_t axis)
{
    Allocate(m, n + 1, 3 * n, n, 3 * n);
    const V3 normal = PlanarNormal(axis);
    SetPoint(m, 0, {0.0f, 0.0f, 0.0f}, normal, 0.5f, 0.5f);
    for (uint32_t k = 0; k < n; ++k) {
        const float theta = 2.0f * kPrimitiveMeshGeneratorsPi * float(k) / float(n), sn = std::sin(theta), cs = std::cos(theta);
        SetPoint(m, k + 1, PlacePlanar(axis, radius * sn, radius * cs), normal, sn * 0.5f + 0.5f, cs * 0.5f + 0.5f);
    }
    for (uint32_t d = 1; d <= n; ++d) {
        // The modulo closes the fan: with n = 4 the last triangle is (0, 4, 1).
        SetTriangle(m, d - 1, 0, d, d % n + 1);
        SetPolygon(m, d - 1, 3 * (d - 1), {0, d, d % n + 1});
    }
    float tangent[4];
    AxisTangent(axis, tangent);
    CornersFromPointsWithTangent(m, tangent);
    m.m_primitiveCount = n;
    FlatExtents(m, axis, radius, radius);
}

void BuildRing(Mesh& m, float ri, uint32_t n, int32_t axis, float ro)
{
    // The order of these limits matters. The inner radius is first held just below the outer one
    // and then raised to 0, so an outer radius of 0 ends with both at 0 and not with a negative
    // inner one.
    if (ro < 0.0f) ro = 0.0f;
    if (ri >= ro - 0.000099f) ri = ro - 0.000099f;
    if (ri <= 0.0f) ri = 0.0f;
    // A ring of outer radius 0 has no inner UV circle to scale.
    const float ratio = ro > 0.0f ? ri / ro : 0.0f;
    Allocate(m, 2 * n, 6 * n, n, 4 * n);
    const V3 normal = AxisUnit(axis);
    for (uint32_t k = 0; k < n; ++k) {
        const float theta = 2.0f * kPrimitiveMeshGeneratorsPi * float(k) / float(n), sn = std::sin(theta), cs = std::cos(theta);
        const V3 d = PlacePlanar(axis, sn, cs);
        SetPoint(m, 2 * k, d * ro, normal, sn * 0.5f + 0.5f, cs * 0.5f + 0.5f);
        // Scaling the inner UVs by the ratio lays the texture flat across the ring. Radii 0.5 and
        // 1 put the inner circle between 0.25 and 0.75.
        SetPoint(m, 2 * k + 1, d * ri, normal, sn * ratio * 0.5f + 0.5f, cs * ratio * 0.5f + 0.5f);
    }
    uint32_t t = 0;
    for (uint32_t k = 0; k < n; ++k) {
        // Outer points are even and inner ones odd, so c is the next outer point and c + 1 its
        // inner partner. The last segment wraps back to point 0.
        const uint32_t c = 2 * ((k + 1) % n);
        SetTriangle(m, t++, 2 * k, c, 2 * k + 1);
        SetTriangle(m, t++, 2 * k + 1, c, c + 1);
        SetPolygon(m, k, 4 * k, {c, c + 1, 2 * k + 1, 2 * k});
    }
    float tangent[4];
    AxisTangent(axis, tangent);
    CornersFromPointsWithTangent(m, tangent);
    m.m_primitiveCount = 2 * n;
    FlatExtents(m, axis, ro, ro);
}

// ---- adjacency

std::vector<EdgeRecord> BuildEdgeTable(const uint32_t* indices, const uint32_t* list, uint32_t polygonCount,
                                       uint32_t pointCount)
{
    // Visits the edges of each polygon, the closing one included, with the smaller point first so
    // that both directions give the same pair. Edges with equal or out-of-range points are left
    // out. Both passes below use it, so the slots counted are enough for those filled.
    auto forEachEdge = [&](auto&& visit) {
        for (uint32_t p = 0; p < polygonCount; ++p) {
            const uint32_t offset = list[2 * p], n = list[2 * p + 1];
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t a = indices[offset + k], b = indices[offset + (k + 1) % n];
                if (a != b && a < pointCount && b < pointCount) visit(p, std::min(a, b), std::max(a, b));
            }
        }
    };
    // Upper bounds of the records per smaller point, then their slots.
    std::vector<uint32_t> start(size_t(pointCount) + 1, 0), used(pointCount, 0);
    // Counting one place higher lets the running sum give each point's first slot: counts 2, 0, 1
    // become starts 0, 2, 2, 3.
    forEachEdge([&](uint32_t, uint32_t lo, uint32_t) { ++start[lo + 1]; });
    for (uint32_t i = 0; i < pointCount; ++i) start[i + 1] += start[i];
    std::vector<EdgeRecord> slots(start[pointCount]);
    // An edge seen again is found among the records of its smaller point and gets its second
    // polygon. A third polygon on the same edge replaces the second.
    forEachEdge([&](uint32_t p, uint32_t lo, uint32_t hi) {
        EdgeRecord* first = &slots[start[lo]];
        for (uint32_t r = 0; r < used[lo]; ++r)
            if (first[r].m_hi == hi) {
                first[r].m_second = p;
                return;
            }
        first[used[lo]++] = {lo, hi, p, kNoPolygon};
    });
    std::vector<EdgeRecord> edges;
    edges.reserve(slots.size());
    // Shared edges leave slots empty, so just the used part of each range is copied. The result is
    // ordered by smaller point, then by first appearance.
    for (uint32_t i = 0; i < pointCount; ++i) edges.insert(edges.end(), &slots[start[i]], &slots[start[i]] + used[i]);

    // Polygon numbers become the corner opposite the edge in each polygon.
    auto opposite = [&](uint32_t p, uint32_t lo, uint32_t hi) -> uint32_t {
        // Looks for lo and then for hi on either side of it. In the triangle (0, 1, 2), edge 0-1
        // runs forwards and gives 2; edge 0-2 runs backwards and gives 1 with kReversedEdge added,
        // so the direction is kept too.
        const uint32_t offset = list[2 * p], n = list[2 * p + 1];
        for (uint32_t j = 0; j < n; ++j) {
            if (indices[offset + j] != lo) continue;
            if (indices[offset + (j + 1) % n] == hi) return indices[offset + (j + 2) % n];
            if (indices[offset + (j + n - 1) % n] != hi)
                TESS_LOG(2, kPrimitiveMeshGeneratorsSource, "polyIndices[poff + prevJ] == i1") << "";
            return indices[offset + (j + 1) % n] | kReversedEdge;
        }
        TESS_LOG(2, kPrimitiveMeshGeneratorsSource, "found") << "";
        return p;
    };
    for (EdgeRecord& e : edges) {
        // The fields change meaning here, from polygon numbers to point numbers with the direction
        // flag. A border edge keeps kNoPolygon in m_second.
        e.m_first = opposite(e.m_first, e.m_lo, e.m_hi);
        if (e.m_second != kNoPolygon) e.m_second = opposite(e.m_second, e.m_lo, e.m_hi);
    }
    return edges;
}

namespace {

// Turns counts into offsets and then clears them, so that Append can use the same array to track
// how far each range is filled. Counts 2, 0, 3 give offsets 0, 2, 2 and five items; a point
// without items keeps an empty range.
PointLists FromCounts(std::vector<uint32_t>& counts)
{
    PointLists out;
    out.m_list.resize(counts.size() * 2);
    uint32_t offset = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        out.m_list[2 * i] = offset;
        offset += counts[i];
        counts[i] = 0;
    }
    out.m_items.resize(offset);
    return out;
}

void Append(PointLists& lists, std::vector<uint32_t>& filled, uint32_t point, uint32_t item)
{
    // The stored count grows with each item, so the list is complete once both passes have seen
    // the same items in the same ranges.
    lists.m_items[lists.m_list[2 * point] + filled[point]++] = item;
    lists.m_list[2 * point + 1] = filled[point];
}

} // namespace

// Each edge is entered at both of its ends. The range test has to be the same in both loops, or
// Append would write past a point's share.
PointLists BuildPointNeighbours(const std::vector<EdgeRecord>& edges, uint32_t pointCount)
{
    std::vector<uint32_t> counts(pointCount, 0);
    for (const EdgeRecord& e : edges)
        if (e.m_lo < pointCount && e.m_hi < pointCount) ++counts[e.m_lo], ++counts[e.m_hi];
    PointLists out = FromCounts(counts);
    for (const EdgeRecord& e : edges)
        if (e.m_lo < pointCount && e.m_hi < pointCount) {
            Append(out, counts, e.m_lo, e.m_hi);
            Append(out, counts, e.m_hi, e.m_lo);
        }
    return out;
}

// Corner c belongs to triangle c / 3, so corner 7 is in triangle 2; this needs a remap with three
// corners per triangle. A triangle that names a point twice is listed twice for it.
PointLists BuildPointTriangles(const std::vector<uint32_t>& remap, uint32_t pointCount)
{
    std::vector<uint32_t> counts(pointCount, 0);
    for (uint32_t p : remap)
        if (p < pointCount) ++counts[p];
    PointLists out = FromCounts(counts);
    for (uint32_t c = 0; c < remap.size(); ++c)
        if (remap[c] < pointCount) Append(out, counts, remap[c], c / 3);
    return out;
}

} // namespace Tessarine::Fwd::PrimitiveMesh
