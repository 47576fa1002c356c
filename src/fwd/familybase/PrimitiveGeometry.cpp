/*
 * Computes the vertices and indices of triangle, line and point primitives in CPU vectors and
 * packs them into a new geometry. A function fills its vectors first, then passes them to a
 * Builder, which gives each vertex attribute a buffer of its own, and ends with Finish, which
 * stores counts, topology and bounds. The line shapes share Lines for that second half, and the
 * box takes its normals from ComputeVertexNormals. Counts are passed by hand and not derived from
 * the index data, so a change to an index pattern needs the matching change in the count. Nothing
 * is kept between calls.
 */
#include "fwd/familybase/PrimitiveGeometry.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr float kPrimitiveTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

struct Float3 {
    float x = 0, y = 0, z = 0;
};

Float3 Sub(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float3 Cross(const Float3& a, const Float3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Unit length; a zero vector stays zero.
Float3 Normalise(const Float3& v)
{
    // The length is tested before dividing, so the difference of two equal points yields zeros and
    // not NaN, which would spread through the normal sums.
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Float3{v.x / length, v.y / length, v.z / length} : v;
}
// Maps -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. The box uses it for texture
// coordinates as well as for directions.
float Encode(float v) { return v * 0.5f + 0.5f; }

// A block handed to a buffer as its CPU copy (the buffer frees it).
template <class T>
uint8_t* CpuCopy(const std::vector<T>& data)
{
    auto* block = new uint8_t[data.size() * sizeof(T)];
    std::memcpy(block, data.data(), data.size() * sizeof(T));
    return block;
}

// The geometry under construction: streams and indices go into buffers the
// geometry alone holds.
class Builder {
public:
    // The geometry's first reference is made here and passes to the caller through Finish. The
    // builder has no destructor that would drop it, so every Builder must be carried through to
    // Finish.
    Builder() : m_geometry(new BaseGeometry()) {}

    template <class T>
    D3D11::VertexBuffer* Stream(const std::vector<T>& data, const char* semantic, uint32_t index, Gpu::Format format,
                                uint32_t stride)
    {
        auto* buffer = new D3D11::VertexBuffer();
        // One block serves both calls below. It is not deleted here, because the buffer owns it
        // after SetData.
        uint8_t* block = CpuCopy(data);
        buffer->Create(uint32_t(data.size() * sizeof(T)), false, block);
        buffer->SetData(block, true);
        Add(buffer, semantic, index, format, stride);
        // Drops the reference from new, leaving the geometry's own. The returned pointer is
        // therefore borrowed and is good only while the geometry holds the stream;
        // TextureCoordinates relies on that when it adds the buffer a second time.
        buffer->Release();
        return buffer;
    }
    // Each stream is a separate, tightly packed buffer, hence the byte offset of 0. The stride
    // must equal the size of one element of the format, such as 12 for three floats.
    void Add(D3D11::VertexBuffer* buffer, const char* semantic, uint32_t index, Gpu::Format format, uint32_t stride)
    {
        VertexStreamDesc desc;
        desc.m_element.SemanticName = semantic;
        desc.m_element.SemanticIndex = index;
        desc.m_element.Format = format;
        desc.m_element.AlignedByteOffset = 0;
        desc.m_stride = stride;
        m_geometry->AddVertexStream(buffer, desc);
    }
    void Positions(const std::vector<Float3>& p) { Stream(p, "POSITION", 0, Gpu::FORMAT_R32G32B32_FLOAT, 12); }
    void Normals(const std::vector<Float3>& n) { Stream(n, "NORMAL", 0, Gpu::FORMAT_R32G32B32_FLOAT, 12); }
    // Semantic indices 0 and 4 from one buffer.
    void TextureCoordinates(const std::vector<float>& uv)
    {
        D3D11::VertexBuffer* buffer = Stream(uv, "TEXCOORD", 0, Gpu::FORMAT_R32G32_FLOAT, 8);
        Add(buffer, "TEXCOORD", 4, Gpu::FORMAT_R32G32_FLOAT, 8);
    }
    void Tangents(const std::vector<float>& t) { Stream(t, "TANGENT", 0, Gpu::FORMAT_R32G32B32A32_FLOAT, 16); }
    void Colours(uint32_t vertexCount)
    {
        Stream(std::vector<uint32_t>(vertexCount, 0xFFFFFFFFu), "COLOR", 0, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
    }
    void Indices(const std::vector<uint32_t>& indices)
    {
        auto* buffer = new D3D11::IndexBuffer();
        uint8_t* block = CpuCopy(indices);
        buffer->Create(uint32_t(indices.size() * 4), false, block, false);
        buffer->SetData(block);
        m_geometry->SetIndexBuffer(buffer);
        buffer->Release();
    }
    // primitiveCount counts triangles, lines or points according to the topology, not indices. The
    // bounds are taken as given and are not checked against the positions.
    BaseGeometry* Finish(uint32_t vertexCount, uint32_t primitiveCount, const Float3& lo, const Float3& hi,
                         Gpu::PrimitiveTopology topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST)
    {
        m_geometry->m_vertexCount = vertexCount;
        m_geometry->m_primitiveCount = primitiveCount;
        m_geometry->m_topology = topology;
        const float minimum[3] = {lo.x, lo.y, lo.z}, maximum[3] = {hi.x, hi.y, hi.z};
        m_geometry->SetBounds(minimum, maximum);
        return m_geometry;
    }

private:
    BaseGeometry* m_geometry;
};

const Float3 kUnitMin{-1, -1, -1};
const Float3 kUnitMax{1, 1, 1};

// Starts from an inverted box so that the first point sets both ends. An empty list leaves it
// inverted, with lo above hi.
void Extent(const std::vector<Float3>& points, Float3& lo, Float3& hi)
{
    lo = {3.4e38f, 3.4e38f, 3.4e38f};
    hi = {-3.4e38f, -3.4e38f, -3.4e38f};
    for (const Float3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// A line list of positions only; bounds ±1 unless given.
BaseGeometry* Lines(const std::vector<Float3>& points, const std::vector<uint32_t>& pairs, uint32_t segments,
                    const Float3& lo = kUnitMin, const Float3& hi = kUnitMax)
{
    // The pairs hold two indices per segment, so segments must be half their number. The default
    // bounds suit shapes that fill or lie within the ±1 cube; the cones pass their own.
    Builder b;
    b.Positions(points);
    b.Indices(pairs);
    return b.Finish(uint32_t(points.size()), segments, lo, hi, Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
}

// The eight box corners c0..c7, unscaled.
const Float3 kBoxCorners[8] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1},
                               {-1, 1, 1},  {-1, 1, -1},  {1, 1, 1},  {1, 1, -1}};

// The cone gizmos' points: the apex, the axis' end and 16 rim points.
std::vector<Float3> ConePoints()
{
    // Index 0 is the apex at the origin, index 1 the end of the axis at z = 1, and the rim takes 2
    // to 17. The callers' index patterns use 2 + k for rim point k.
    std::vector<Float3> p = {{0, 0, 0}, {0, 0, 1}};
    const float step = kPrimitiveTwoPi * 0.0625f;
    float a = 0.0f;
    for (int k = 0; k < 16; ++k, a += step) p.push_back({std::cos(a), std::sin(a), 1.0f});
    return p;
}

} // namespace

void ComputeVertexNormals(const float* positions, float* normals, const uint32_t* indices, uint32_t vertexCount,
                          uint32_t triangleCount)
{
    // The sums start from zero, so the output array must not overlap the positions, which are read
    // afterwards.
    std::fill(normals, normals + size_t(vertexCount) * 3, 0.0f);
    auto at = [&](uint32_t i) { return Float3{positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; };
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = indices + 3 * t;
        // A triangle with an index past the vertices is skipped whole, before any position is
        // read; the others still count.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) continue;
        const Float3 p0 = at(tri[0]);
        // Unit edges keep the cross product from shrinking with the triangle's size. Its length is
        // still the sine of the angle between them, so it is normalised again to give each
        // triangle equal weight. A triangle with coinciding or collinear corners gives a zero
        // vector or close to it.
        const Float3 n = Normalise(Cross(Normalise(Sub(at(tri[1]), p0)), Normalise(Sub(at(tri[2]), p0))));
        for (int k = 0; k < 3; ++k) {
            normals[3 * tri[k]] += n.x;
            normals[3 * tri[k] + 1] += n.y;
            normals[3 * tri[k] + 2] += n.z;
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Float3 n = Normalise({normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]});
        normals[3 * v] = n.x;
        normals[3 * v + 1] = n.y;
        normals[3 * v + 2] = n.z;
    }
}

BaseGeometry* CreateFullScreenTriangleGeometry()
{
    Builder b;
    // One triangle that covers the whole ±1 square: its long edge runs along y = x - 6, well below
    // the corner (1, -1). There is no index buffer, so it is drawn as three plain vertices. The
    // bounds passed to Finish describe the ±1 square, not the outlying corners.
    b.Positions({{-3, 3, 0}, {-3, -9, 0}, {9, 3, 0}});
    b.Stream(std::vector<float>{-1, -1, -1, 3, 3, -1}, "TEXCOORD", 0, Gpu::FORMAT_R32G32_FLOAT, 8);
    return b.Finish(3, 1, kUnitMin, kUnitMax);
}

BaseGeometry* CreateQuadGeometry(bool normals, bool tangents, bool colours)
{
    Builder b;
    b.Positions({{-1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}});
    b.TextureCoordinates({0, 0, 0, 1, 1, 0, 1, 1});
    if (normals) b.Normals(std::vector<Float3>(4, Float3{0, 0, -1}));
    // Tangents are added only together with normals; asking for tangents alone adds no stream.
    if (normals && tangents) b.Tangents({1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1});
    if (colours) b.Colours(4);
    // Both triangles face -Z, in agreement with the normal above: for (2, 1, 0) the edges (-2, -2,
    // 0) and (-2, 0, 0) have the cross product (0, 0, -4).
    b.Indices({2, 1, 0, 3, 1, 2});
    return b.Finish(4, 2, kUnitMin, kUnitMax);
}

BaseGeometry* CreateBoxGeometry(bool separateFaces, bool normals, float sizeX, bool textureCoordinates, float sizeY,
                                float sizeZ)
{
    // The sizes are half extents: sizeX = 2 gives a box from -2 to 2. The bounds at the end assume
    // they are not negative.
    const Float3 size{sizeX, sizeY, sizeZ};
    auto corner = [&](int c) {
        return Float3{kBoxCorners[c].x * size.x, kBoxCorners[c].y * size.y, kBoxCorners[c].z * size.z};
    };
    std::vector<Float3> p;
    std::vector<uint32_t> indices;
    if (separateFaces) {
        // Four corners per face, then a winding flag. Listing corners in rising order makes some
        // faces turn inwards, and flag 1 reverses their triangles so that all six face outwards.
        // The bottom face 0, 1, 2 already gives -Y, while the top face 4, 5, 6 has to be taken as
        // 6, 5, 4 to give +Y.
        static const int kFaces[6][5] = {{0, 1, 2, 3, 0}, {4, 5, 6, 7, 1}, {0, 1, 4, 5, 1},
                                         {2, 3, 6, 7, 0}, {0, 2, 4, 6, 0}, {1, 3, 5, 7, 1}};
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t base = 4 * k;
            for (int c = 0; c < 4; ++c) p.push_back(corner(kFaces[k][c]));
            if (kFaces[k][4] == 0)
                indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
            else
                indices.insert(indices.end(), {base + 2, base + 1, base, base + 3, base + 1, base + 2});
        }
    } else {
        // With shared corners a normal blends three faces, weighted by how many triangles of each
        // face meet there. Corner 0 has one from each and gets an even diagonal; corner 1 has two,
        // two and one, and gets (-2, -2, -1) / 3.
        for (int c = 0; c < 8; ++c) p.push_back(corner(c));
        indices = {0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 5, 6, 4, 1, 0, 5, 1, 4,
                   2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 5, 3, 1, 7, 3, 5};
    }
    const uint32_t vertexCount = uint32_t(p.size());

    Builder b;
    b.Positions(p);
    std::vector<Float3> n(vertexCount);
    if (normals) {
        ComputeVertexNormals(&p[0].x, &n[0].x, indices.data(), vertexCount, 12);
        // From here on the array holds encoded normals, which the tangent step below has to decode
        // before use.
        for (Float3& v : n) v = {Encode(v.x), Encode(v.y), Encode(v.z)};
        b.Normals(n);
    }
    // Texture coordinates and tangents differ from face to face, so they need the 24 separate
    // vertices; the tangents also need the normals. If one of the three flags is off, both streams
    // are left out.
    if (separateFaces && normals && textureCoordinates) {
        std::vector<float> uv(size_t(vertexCount) * 2), tangents(size_t(vertexCount) * 4);
        for (uint32_t t = 0; t < 12; ++t) {
            const uint32_t* tri = &indices[3 * t];
            const Float3 face = Cross(Sub(p[tri[1]], p[tri[0]]), Sub(p[tri[2]], p[tri[0]]));
            const float ax = std::fabs(face.x), ay = std::fabs(face.y), az = std::fabs(face.z);
            for (int k = 0; k < 3; ++k) {
                const Float3& q = p[tri[k]];
                float u = q.x, v = q.y;
                // Projects along the axis the face looks down, so that neither coordinate is
                // constant over the face. Faces along X use (z, y), faces along Y use (z, -x) and
                // faces along Z keep (x, y). The positions are already scaled, so half extents of
                // 1 give 0..1 and half extents of 2 give -0.5..1.5.
                if (ax > ay && ax > az) u = q.z, v = q.y;
                else if (ay > ax && ay > az) u = q.z, v = -q.x;
                uv[2 * tri[k]] = Encode(u);
                uv[2 * tri[k] + 1] = Encode(v);
            }
        }
        for (uint32_t t = 0; t < 12; ++t) {
            const uint32_t* tri = &indices[3 * t];
            // Solves the two edges for T and B, the directions in which u and v grow. On the
            // bottom face of a unit box, e1 = (0, 0, -2) with (du, dv) = (-1, 0) and e2 = (2, 0,
            // 0) with (0, -1), so det = 1, T = (0, 0, 2) and B = (-2, 0, 0).
            const Float3 e1 = Sub(p[tri[1]], p[tri[0]]), e2 = Sub(p[tri[2]], p[tri[0]]);
            const float du1 = uv[2 * tri[1]] - uv[2 * tri[0]], dv1 = uv[2 * tri[1] + 1] - uv[2 * tri[0] + 1];
            const float du2 = uv[2 * tri[2]] - uv[2 * tri[0]], dv2 = uv[2 * tri[2] + 1] - uv[2 * tri[0] + 1];
            const float det = dv2 * du1 - dv1 * du2;
            // A texture mapping with almost no area would divide by nearly zero, so the scale
            // falls back to 1.
            const float r = std::fabs(det) > 1e-5f ? 1.0f / det : 1.0f;
            const Float3 T{(e1.x * dv2 - e2.x * dv1) * r, (e1.y * dv2 - e2.y * dv1) * r, (e1.z * dv2 - e2.z * dv1) * r};
            const Float3 B{(e2.x * du1 - e1.x * du2) * r, (e2.y * du1 - e1.y * du2) * r, (e2.z * du1 - e1.z * du2) * r};
            // The four vertices of a separate face share one normal, so the first corner's stands
            // for the whole triangle.
            const Float3& stored = n[tri[0]];
            const Float3 N{stored.x * 2 - 1, stored.y * 2 - 1, stored.z * 2 - 1};
            const float d = Dot(N, T);
            // Removes the part of T along the normal, so that the tangent lies in the surface, and
            // then scales it to unit length.
            const Float3 tangent = Normalise({T.x - N.x * d, T.y - N.y * d, T.z - N.z * d});
            // Records on which side B lies, since a shader cannot tell mirrored mappings from
            // normal and tangent alone. In the bottom-face example T × N is (2, 0, 0), its dot
            // product with B is -4, and w is -1; the tangent is stored as (1, 0.5, 0.5, -1).
            const float w = Dot(B, Cross(T, N)) < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k) {
                float* out = &tangents[4 * tri[k]];
                out[0] = Encode(tangent.z);
                out[1] = Encode(tangent.y);
                out[2] = Encode(tangent.x);
                out[3] = w;
            }
        }
        b.TextureCoordinates(uv);
        b.Tangents(tangents);
    }
    b.Colours(vertexCount);
    b.Indices(indices);
    return b.Finish(vertexCount, 12, {-sizeX, -sizeY, -sizeZ}, {sizeX, sizeY, sizeZ});
}

BaseGeometry* CreatePlaneGeometry(uint32_t columns, uint32_t rows, float sizeX, uint32_t plane, float sizeSecond)
{
    const bool xz = plane == kPlaneXZ;
    std::vector<Float3> p;
    std::vector<float> uv;
    for (uint32_t o = 0; o <= rows; ++o)
        for (uint32_t i = 0; i <= columns; ++i) {
            // Both counts are divisors and must be at least 1. The loops run to the count
            // inclusive, so a grid of 2 by 3 cells has 3 × 4 = 12 vertices.
            const float fu = float(i) / float(columns), fv = float(o) / float(rows);
            const float x = (fu * 2 - 1) * sizeX, s = (fv * 2 - 1) * sizeSecond;
            p.push_back(xz ? Float3{x, 0, s} : Float3{x, s, 0});
            uv.insert(uv.end(), {fu, fv});
        }
    std::vector<uint32_t> indices;
    for (uint32_t o = 0; o < rows; ++o)
        for (uint32_t j = 0; j < columns; ++j) {
            // v is the cell's first vertex in this row, while u is only the start of the next row
            // and still needs j added. A single cell has v = 0 and u = 2, which gives (3, 0, 2)
            // and (1, 0, 3).
            const uint32_t v = o * (columns + 1) + j, u = (o + 1) * (columns + 1);
            indices.insert(indices.end(), {u + j + 1, v, u + j, v + 1, v, u + j + 1});
        }
    const uint32_t vertexCount = uint32_t(p.size());
    Builder b;
    b.Positions(p);
    b.Normals(std::vector<Float3>(vertexCount, xz ? Float3{0.5f, 1, 0.5f} : Float3{0.5f, 0.5f, 1}));
    b.TextureCoordinates(uv);
    std::vector<float> tangents;
    for (uint32_t v = 0; v < vertexCount; ++v)
        tangents.insert(tangents.end(), {0.5f, xz ? 0.5f : 1.0f, xz ? 1.0f : 0.5f, 1.0f});
    b.Tangents(tangents);
    b.Colours(vertexCount);
    b.Indices(indices);
    // The flat axis gets a thickness of 0.001 each way, so that the bounds enclose a volume.
    const Float3 hi = xz ? Float3{sizeX, 0.001f, sizeSecond} : Float3{sizeX, sizeSecond, 0.001f};
    return b.Finish(vertexCount, 2 * columns * rows, {-hi.x, -hi.y, -hi.z}, hi);
}

BaseGeometry* CreateSphereGeometry(uint32_t longitudeSegments, uint32_t latitudeSegments, float radius)
{
    const uint32_t n = longitudeSegments, m = latitudeSegments;
    // Both segment counts are divisors and must not be zero.
    const float thetaStep = kPrimitiveTwoPi / float(n), phiStep = kPi / float(m);
    std::vector<Float3> p;
    std::vector<float> uv;
    float theta = 0.0f;
    // The column at the full turn repeats the positions of the first, because the seam needs u = 1
    // as well as u = 0. With 4 by 2 segments there are 5 × 3 = 15 vertices.
    for (uint32_t i = 0; i <= n; ++i, theta += thetaStep) {
        float phi = 0.0f;
        for (uint32_t j = 0; j <= m; ++j, phi += phiStep) {
            p.push_back({radius * std::cos(theta) * std::sin(phi), radius * std::cos(phi),
                         radius * std::sin(theta) * std::sin(phi)});
            uv.insert(uv.end(), {theta / kPrimitiveTwoPi, phi / kPi});
        }
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < m; ++j) {
            // Columns are stored one after another, m + 1 vertices each, from the +Y pole down.
            // With m = 2, cell i = 1, j = 0 has o = 3 and t = 6, giving (3, 6, 4) and (4, 6, 7).
            // Next to a pole one triangle of each cell has no area, but it stays in the count of
            // 2nm.
            const uint32_t o = j + (m + 1) * i, t = j + (m + 1) * (i + 1);
            indices.insert(indices.end(), {o, t, o + 1, o + 1, t, t + 1});
        }
    Float3 lo, hi;
    // Measured from the points because a coarse sphere does not fill its radius: three longitude
    // segments reach only -0.5 × radius in x.
    Extent(p, lo, hi);
    Builder b;
    b.Positions(p);
    b.TextureCoordinates(uv);
    b.Colours(uint32_t(p.size()));
    b.Indices(indices);
    return b.Finish(uint32_t(p.size()), 2 * n * m, lo, hi);
}

BaseGeometry* CreateCylinderGeometry(uint32_t segments, bool caps, float bottomRadius, bool normals, float topRadius,
                                     uint32_t axis, float halfHeight)
{
    const uint32_t n = segments;
    auto place = [axis](float x, float y, float z) { return axis == 2 ? Float3{x, z, y} : Float3{x, y, z}; };
    const float step = kPrimitiveTwoPi / float(n);
    std::vector<Float3> p;
    std::vector<float> uv;
    float theta = 0.0f;
    for (uint32_t i = 0; i < n; ++i, theta += step) {
        // Vertices alternate between the rings: 2i at -halfHeight, 2i + 1 at +halfHeight. Both
        // index loops rely on this.
        p.push_back(place(std::cos(theta) * bottomRadius, -halfHeight, std::sin(theta) * bottomRadius));
        p.push_back(place(std::cos(theta) * topRadius, halfHeight, std::sin(theta) * topRadius));
        uv.insert(uv.end(), {theta / kPrimitiveTwoPi, 1.0f, theta / kPrimitiveTwoPi, 0.0f});
    }
    Float3 lo, hi;
    Extent(p, lo, hi);
    if (caps) {
        // The cap centres come last, at 2n and 2n + 1. With three or more segments they lie inside
        // the extent already measured, so it need not be taken again.
        p.push_back(place(0, -halfHeight, 0));
        p.push_back(place(0, halfHeight, 0));
        uv.insert(uv.end(), {0, 1, 0, 0});
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < n; ++i) {
        // The ring has no repeated seam vertex, so the last segment wraps round to vertex 0.
        const uint32_t k = (i + 1) % n;
        indices.insert(indices.end(), {2 * i, 2 * i + 1, 2 * k, 2 * k, 2 * i + 1, 2 * k + 1});
    }
    if (caps)
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t k = (i + 1) % n;
            indices.insert(indices.end(), {2 * n, 2 * i, 2 * k, 2 * k + 1, 2 * i + 1, 2 * n + 1});
        }
    Builder b;
    b.Positions(p);
    if (normals) {
        std::vector<Float3> nv;
        for (const Float3& q : p) {
            // A normal points from the shape's centre through the vertex, and side and cap share
            // it. With radius and half height 1, the first top vertex (1, 1, 0) gets (0.707,
            // 0.707, 0), stored as about (0.854, 0.854, 0.5).
            const Float3 d = Normalise(q);
            nv.push_back({Encode(d.x), Encode(d.y), Encode(d.z)});
        }
        b.Normals(nv);
    }
    b.TextureCoordinates(uv);
    b.Colours(uint32_t(p.size()));
    b.Indices(indices);
    // The side takes two triangles per segment and each cap one, so 8 segments with caps make 32
    // triangles.
    return b.Finish(uint32_t(p.size()), caps ? 4 * n : 2 * n, lo, hi);
}

BaseGeometry* CreateDiscGeometry(uint32_t segments, float radius)
{
    const uint32_t n = segments;
    std::vector<Float3> p = {{0, 0, 0}};
    std::vector<float> uv = {0.5f, 0.5f};
    for (uint32_t k = 0; k < n; ++k) {
        const float a = float(k) / float(n) * kPrimitiveTwoPi;
        p.push_back({std::sin(a) * radius, std::cos(a) * radius, 0});
        uv.insert(uv.end(), {std::sin(a) * 0.5f + 0.5f, std::cos(a) * 0.5f + 0.5f});
    }
    std::vector<uint32_t> indices;
    // A fan round vertex 0. The remainder is taken before adding 1 so that the last triangle
    // returns to rim vertex 1 and not to the centre: with n = 4 and k = 3 it is (0, 4, 1).
    for (uint32_t k = 0; k < n; ++k) indices.insert(indices.end(), {0, k + 1, (k + 1) % n + 1});
    Builder b;
    b.Positions(p);
    b.Normals(std::vector<Float3>(p.size(), Float3{0, 0, 1}));
    b.TextureCoordinates(uv);
    b.Colours(uint32_t(p.size()));
    b.Indices(indices);
    return b.Finish(n + 1, n, {-radius, -radius, -0.001f}, {radius, radius, 0.001f});
}

BaseGeometry* CreateVolumeSliceGeometry(uint32_t sliceCount)
{
    std::vector<Float3> p;
    std::vector<float> uvw;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < sliceCount; ++i) {
        // Slices start at the near end of the range and stop one step short of the far end. Four
        // slices lie at z = -1, -0.5, 0 and 0.5, with third texture coordinates 0, 0.25, 0.5 and
        // 0.75.
        const float bz = float(i) / float(sliceCount), z = 2 * bz - 1;
        p.insert(p.end(), {{-1, 1, z}, {-1, -1, z}, {1, 1, z}, {1, -1, z}});
        uvw.insert(uvw.end(), {0, 0, bz, 0, 1, bz, 1, 0, bz, 1, 1, bz});
        const uint32_t base = 4 * i;
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    Builder b;
    b.Positions(p);
    b.Stream(uvw, "TEXCOORD", 0, Gpu::FORMAT_R32G32B32_FLOAT, 12);
    b.Indices(indices);
    return b.Finish(4 * sliceCount, 2 * sliceCount, kUnitMin, kUnitMax);
}

BaseGeometry* CreatePointGeometry()
{
    Builder b;
    // The vertex holds a single float and there is neither a position nor an index stream, so a
    // vertex shader has to produce the position itself.
    b.Stream(std::vector<float>{0.0f}, "TEXCOORD", 0, Gpu::FORMAT_R32_FLOAT, 4);
    return b.Finish(1, 1, kUnitMin, kUnitMax, Gpu::PRIMITIVE_TOPOLOGY_POINTLIST);
}

BaseGeometry* CreateTriangleMeshGeometry(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                                         uint32_t indexCount)
{
    // Positions and indices are copied, so the caller may free its arrays afterwards. With no
    // vertices the bounds stay inverted, as Extent leaves them.
    std::vector<Float3> p(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) p[i] = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
    Float3 lo, hi;
    Extent(p, lo, hi);
    Builder b;
    b.Positions(p);
    b.Indices(std::vector<uint32_t>(indices, indices + indexCount));
    return b.Finish(vertexCount, indexCount / 3, lo, hi);
}

BaseGeometry* CreateBoxLinesGeometry()
{
    return Lines(std::vector<Float3>(kBoxCorners, kBoxCorners + 8),
                 {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7}, 12);
}

BaseGeometry* CreateCircleLinesGeometry(uint32_t pointCount)
{
    const uint32_t n = pointCount;
    std::vector<Float3> p;
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = float(i) / float(n) * kPrimitiveTwoPi;
        p.push_back({std::sin(a), std::cos(a), 0});
        // The remainder joins the last point to the first, so there are as many segments as
        // points.
        pairs.insert(pairs.end(), {i, (i + 1) % n});
    }
    return Lines(p, pairs, n);
}

BaseGeometry* CreateCylinderLinesGeometry(uint32_t segments)
{
    const uint32_t n = segments;
    std::vector<Float3> p(2 * size_t(n));
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = float(i) / float(n) * kPrimitiveTwoPi;
        p[i] = {std::sin(a), -1, std::cos(a)};
        p[n + i] = {std::sin(a), 1, std::cos(a)};
        pairs.insert(pairs.end(), {i, (i + 1) % n, n + i, n + (i + 1) % n});
    }
    // Four uprights at the quarter points, with integer division: 16 segments put them at 0, 4, 8
    // and 12, and 10 segments at 0, 2, 5 and 7. Four are added whatever n is, which is the + 4 in
    // the count.
    for (uint32_t q : {0u, n / 4, 2 * n / 4, 3 * n / 4}) pairs.insert(pairs.end(), {q, n + q});
    return Lines(p, pairs, 2 * n + 4);
}

BaseGeometry* CreateSphereLinesGeometry(uint32_t pointsPerCircle, uint32_t circleCount)
{
    const uint32_t pc = pointsPerCircle, c = circleCount;
    std::vector<Float3> p;
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i < c; ++i) {
        // Half a turn is enough, because each circle is a full one through both Y poles. Two
        // circles lie in the XY and YZ planes.
        const float theta = float(i) / float(c) * kPi;
        for (uint32_t j = 0; j < pc; ++j) {
            const float phi = float(j) / float(pc) * kPrimitiveTwoPi;
            p.push_back({std::cos(phi) * std::cos(theta), std::sin(phi), -std::cos(phi) * std::sin(theta)});
            pairs.insert(pairs.end(), {i * pc + j, i * pc + (j + 1) % pc});
        }
    }
    return Lines(p, pairs, c * pc);
}

BaseGeometry* CreateGridLinesGeometry(uint32_t columns, uint32_t rows, uint32_t plane)
{
    const uint32_t c = columns, r = rows;
    std::vector<Float3> p;
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i <= r; ++i)
        for (uint32_t j = 0; j <= c; ++j) {
            const float x = float(j) / float(c) * 2 - 1, s = float(i) / float(r) * 2 - 1;
            p.push_back(plane == kPlaneXZ ? Float3{x, 0, s} : Float3{x, s, 0});
            const uint32_t d = j + (c + 1) * i;
            // Each point links to the next row and the next column where there is one. That makes
            // r(c + 1) + c(r + 1) segments, which equals the count below: 2 columns and 3 rows
            // give 9 + 8 = 17.
            if (i < r) pairs.insert(pairs.end(), {d, d + c + 1});
            if (j < c) pairs.insert(pairs.end(), {d, d + 1});
        }
    return Lines(p, pairs, r + c * (2 * r + 1));
}

BaseGeometry* CreateConeLinesGeometry()
{
    const std::vector<Float3> p = ConePoints();
    std::vector<uint32_t> pairs;
    for (uint32_t k = 0; k < 16; ++k) pairs.insert(pairs.end(), {2 + k, 0, 2 + k, 2 + (k + 1) % 16});
    Float3 lo, hi;
    // The cone fills only z = 0 to 1, so its bounds are measured instead of using the ±1 default.
    Extent(p, lo, hi);
    return Lines(p, pairs, 32, lo, hi);
}

BaseGeometry* CreateConeAxisLinesGeometry()
{
    const std::vector<Float3> p = ConePoints();
    std::vector<uint32_t> pairs;
    for (uint32_t k = 0; k < 16; ++k) pairs.insert(pairs.end(), {2 + k, 2 + (k + 1) % 16});
    // Every second rim point gets a line to the apex and one to the axis' end, 16 in all beside
    // the 16 of the rim.
    for (uint32_t k = 0; k < 16; k += 2) pairs.insert(pairs.end(), {2 + k, 0, 1, 2 + k});
    Float3 lo, hi;
    Extent(p, lo, hi);
    return Lines(p, pairs, 32, lo, hi);
}

BaseGeometry* CreatePyramidLinesGeometry()
{
    // The apex is at the origin and the square base at z = 1; four sides and four base edges make
    // 8 segments.
    return Lines({{0, 0, 0}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
                 {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1}, 8);
}

BaseGeometry* CreateCameraGizmoLinesGeometry()
{
    // Two pyramids share the tip at z = 1: a wide one with its base at z = 0.25 and a narrow one
    // reaching back to z = -1. Each has four sides and four base edges, hence 16 segments.
    return Lines({{0, 0, 1},
                  {-0.4f, 0.4f, 0.25f},
                  {-0.4f, -0.4f, 0.25f},
                  {0.4f, -0.4f, 0.25f},
                  {0.4f, 0.4f, 0.25f},
                  {-0.1f, 0.1f, -1},
                  {-0.1f, -0.1f, -1},
                  {0.1f, -0.1f, -1},
                  {0.1f, 0.1f, -1}},
                 {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1, 0, 5, 0, 6, 0, 7, 0, 8, 5, 6, 6, 7, 7, 8, 8, 5}, 16);
}

} // namespace Tessarine::Fwd
