// "Clone To Mesh" generates its records on the GPU from a small mesh handed
// over by a test object: each case's records, read back and sorted by clone
// index, are compared with a reference worked out here on the CPU from the
// same mesh (vertices, polygon centres, edge centres, spread over the
// surface), with the source's world matrix, offsets, rotations, scales,
// colours and cut-offs of the case. Degenerate polygons give finite
// records, and more clones than a buffer holds stop at its capacity.
#include "SourceClonerTestSupport.h"

#include "core/math/PrimeTable.h"
#include "fwd/cloners/CloneToMeshNode.h"
#include "fwd/objects/ObjectNode.h"

using namespace TessTest;

namespace {

using Tessarine::Fwd::CloneToMeshNode;
constexpr float kCloneMeshPi = 3.14159265358979f;

// A small mesh in plain lists. CloneMeshTestObject turns it into GPU buffers and
// CloneMeshReference reads it directly, so both sides start from the same numbers.
struct CloneMeshData {
    std::vector<SourceV3> positions;
    std::vector<SourceV3> normals;
    std::vector<uint32_t> colours; // red in the low byte
    bool float4Colours = false;    // handed over as float4 records instead
    // Each polygon is a list of vertex indices of its own length. The reference reads the first
    // three corners for direction and size, so a polygon needs at least three.
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<std::array<uint32_t, 2>> edges;
};

// The words' channels as float4 records.
std::vector<float> CloneMeshColourRecords(const std::vector<uint32_t>& words)
{
    std::vector<float> records;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) records.push_back(float((w >> (8 * k)) & 255u) / 255.0f);
    return records;
}

// An object whose geometry is the test's buffers.
class CloneMeshTestObject : public Tessarine::Fwd::ObjectNode {
public:
    // Builds the seven buffers in the layout that FillObjectInstance hands out by position: the
    // order of the m_buffers list and the indices used there have to change together.
    explicit CloneMeshTestObject(const CloneMeshData& mesh)
    {
        std::vector<float> positions, normals, uvs;
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            // A vertex without a normal gets straight up, so the normal buffer is as long as the
            // position buffer.
            const SourceV3 n = v < mesh.normals.size() ? mesh.normals[v] : SourceV3{0, 1, 0};
            positions.insert(positions.end(), {mesh.positions[v][0], mesh.positions[v][1], mesh.positions[v][2], 1});
            normals.insert(normals.end(), {n[0], n[1], n[2], 0});
            uvs.insert(uvs.end(), {0.5f, 0.5f});
        }
        std::vector<uint32_t> list, indices, edges;
        for (const auto& polygon : mesh.polygons) {
            // Each polygon becomes a pair of start and corner count. The start is the index count
            // before its corners are appended, so the cube's quads give (0, 4), (4, 4), (8, 4) and
            // so on.
            list.insert(list.end(), {uint32_t(indices.size()), uint32_t(polygon.size())});
            indices.insert(indices.end(), polygon.begin(), polygon.end());
        }
        // An edge record is 16 bytes: the two vertex indices, then two words left at 0.
        for (const auto& e : mesh.edges) edges.insert(edges.end(), {e[0], e[1], 0, 0});
        std::vector<uint32_t> colours = mesh.colours;
        // Vertices without a colour become opaque white, the same default that VertexColour
        // applies on the CPU side.
        colours.resize(mesh.positions.size(), 0xFFFFFFFFu);
        namespace OC = Tessarine::Fwd::ObjectCompute;
        m_buffers = {OC::Make(uint32_t(mesh.positions.size()), 16, positions.data()),
                     OC::Make(uint32_t(mesh.positions.size()), 16, normals.data()),
                     OC::Make(uint32_t(mesh.positions.size()), 8, uvs.data()),
                     mesh.float4Colours ? OC::Make(uint32_t(colours.size()), 16, CloneMeshColourRecords(colours).data())
                                        : OC::Make(uint32_t(colours.size()), 4, colours.data()),
                     OC::Make(uint32_t(mesh.polygons.size()), 8, list.data()),
                     OC::Make(uint32_t(indices.size()), 4, indices.data()),
                     OC::Make(uint32_t(mesh.edges.size()), 16, edges.data())};
        m_vertices = uint32_t(mesh.positions.size());
        m_polygons = uint32_t(mesh.polygons.size());
        m_edges = uint32_t(mesh.edges.size());
        SetEndTime(100000);
    }
    ~CloneMeshTestObject() override
    {
        // The object owns its buffers and releases them here. An entry may be null, so each is
        // tested first.
        for (D3D11::StructuredBuffer* b : m_buffers)
            if (b) b->Release();
    }
    // Hands out the raw buffer pointers without giving up ownership, so the object has to outlive
    // the cloner's use of them.
    bool FillObjectInstance(Tessarine::Fwd::ObjectInstanceData& r, Tessarine::Fwd::RenderContext&, bool,
                            float) override
    {
        r.m_world = m_testWorld;
        r.m_vertexBuffer = m_buffers[0];
        r.m_vertexNormalBuffer = m_buffers[1];
        r.m_vertexUVBuffer = m_buffers[2];
        r.m_colourBuffer = m_buffers[3];
        r.m_polygonListBuffer = m_buffers[4];
        r.m_polygonIndexBuffer = m_buffers[5];
        r.m_wingedEdgeBuffer = m_buffers[6];
        r.m_vertexCount = m_vertices;
        r.m_polygonCount = m_polygons;
        r.m_wingedEdgeCount = m_edges;
        return true;
    }

    Tessarine::Core::Matrix44 m_testWorld;
    // Vertices, normals, UVs, colours, polygon list, polygon indices and edges, in that order.
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    uint32_t m_vertices = 0, m_polygons = 0, m_edges = 0;
};

// The tests fill this with designated initialisers, which C++ requires in declaration order, so
// moving a field breaks the cases that name it.
struct CloneMeshCase {
    const char* name;
    CloneMeshData mesh;
    int32_t mode = CloneToMeshNode::kVertex;
    float numClones = 100;
    float firstClone = 0;
    float cloneScale = 0.5f;
    // A distance in world units along the clone's direction: the source's scale of 2 does not
    // stretch it.
    float offset = 0;
    int32_t rotationMode = CloneToMeshNode::kRotationNone;
    int32_t scaleBySize = 0;
    int32_t colourClones = 0;
    int32_t cutoffMode = 0;
    float cutoff = 0;
    int32_t randomise = 0;
    int32_t seed = 0;
    // With 0 the clones are shared out from numClones; with any other value density sets the
    // share, and numClones is just the upper limit.
    int32_t spreadMode = 0;
    float density = 500;
};

// ---- the CPU reference

SourceV3 Sub(const SourceV3& a, const SourceV3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
SourceV3 Add(const SourceV3& a, const SourceV3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
SourceV3 Mul(const SourceV3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Length(const SourceV3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A vector of almost no length gives zero instead of a division by zero, so a clone without a
// direction gets neither an offset nor a turn.
SourceV3 Unit(const SourceV3& a)
{
    const float l = Length(a);
    return l > 1e-12f ? Mul(a, 1.0f / l) : SourceV3{0, 0, 0};
}
SourceV3 Cross(const SourceV3& a, const SourceV3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The source's world matrix in every case: scale 2, then a move.
const float kCloneMeshWorldScale = 2.0f;
const SourceV3 kCloneMeshWorldMove = {1, 2, 3};
// Scale first, then move: (1, 0, 0) becomes (3, 2, 3). Generate sets the same transform on the
// test object.
SourceV3 WorldPoint(const SourceV3& p) { return Add(Mul(p, kCloneMeshWorldScale), kCloneMeshWorldMove); }

// Expects a unit direction and returns pitch, heading and roll in radians. No alignment, or a zero
// direction, gives no rotation.
SourceV3 Orientation(const CloneMeshCase& c, const SourceV3& d)
{
    if (c.rotationMode != CloneToMeshNode::kRotationAlignToNormals || Length(d) <= 0.001f) return {0, 0, 0};
    // Near x = 0 the quotient z / x would blow up, so the heading is picked from the sign of z.
    // Elsewhere it is not wrapped to one turn: +x gives 2.5 pi and -x gives 1.5 pi.
    float h = std::fabs(d[0]) < 0.001f ? (d[2] <= 0 ? kCloneMeshPi : 0.0f)
                                       : (d[0] >= 0 ? 2.5f * kCloneMeshPi : 1.5f * kCloneMeshPi) - std::atan(d[2] / d[0]);
    // Rounding can leave a unit vector's y just beyond 1, for which asin returns NaN; the clamp
    // prevents that.
    const float p = std::asin(std::clamp(d[1], -1.0f, 1.0f));
    return {-p, h, 0}; // heading and pitch axes on
}

std::array<float, 4> VertexColour(const CloneMeshCase& c, uint32_t v)
{
    const uint32_t w = v < c.mesh.colours.size() ? c.mesh.colours[v] : 0xFFFFFFFFu;
    return {float(w & 255) / 255, float((w >> 8) & 255) / 255, float((w >> 16) & 255) / 255, float(w >> 24) / 255};
}

// White has a luminance of 0.9999, so a cut-off of 1 drops it in mode 0, while the alpha of an
// opaque colour is exactly 1 and passes in mode 1.
bool Passes(const CloneMeshCase& c, const std::array<float, 4>& colour)
{
    const float l = (colour[0] + colour[1] + colour[2]) * 0.3333f;
    const float value = c.cutoffMode == 0 ? l : (c.cutoffMode == 1 ? colour[3] : colour[3] * l);
    return value >= c.cutoff;
}

// Works out the expected records for a case. The element modes make one clone per vertex, polygon
// or edge; the surface mode shares the clones out by area. Both pass through emit, which applies
// the colour choice, cut-off, world transform, offset and rotation.
std::vector<SourceCloneExpectation> CloneMeshReference(const CloneMeshCase& c)
{
    std::vector<SourceCloneExpectation> out;
    const CloneMeshData& m = c.mesh;
    const float s = std::max(c.cloneScale, 0.0f);
    auto emit = [&](uint32_t index, const SourceV3& point, const SourceV3& localDirection, const SourceV3& scale,
                    const std::array<float, 4>& colour) {
        // With clone colours off the cut-off sees white, not the mesh's own colour. A dropped
        // clone keeps its index, so the indices that remain can have gaps.
        const std::array<float, 4> used = c.colourClones ? colour : std::array<float, 4>{1, 1, 1, 1};
        if (!Passes(c, used)) return;
        const SourceV3 d = Unit(localDirection); // a uniform scale keeps directions
        // The offset is added after the world transform: 0.25 moves the clone 0.25 and not 0.5.
        out.push_back({index, Add(WorldPoint(point), Mul(d, c.offset)), Orientation(c, d), scale, used});
    };
    const uint32_t elements = c.mode == CloneToMeshNode::kVertex       ? uint32_t(m.positions.size())
                              : c.mode == CloneToMeshNode::kEdgeCentre ? uint32_t(m.edges.size())
                                                                       : uint32_t(m.polygons.size());
    const uint32_t n = uint32_t(c.numClones);
    // Relies on the order of the enumerators: vertex, polygon centre and edge centre come no later
    // than kEdgeCentre, and the surface mode after it.
    if (c.mode <= CloneToMeshNode::kEdgeCentre) {
        const uint32_t prime = c.randomise ? Tessarine::Core::PrimeTable().FloorPrime(elements) : 0;
        // Each element gives at most one clone, so 100 clones asked of a cube's 8 points make 8
        // records.
        for (uint32_t i = uint32_t(c.firstClone); i < std::min(n, elements); ++i) {
            uint32_t e = i;
            if (c.randomise) {
                const uint32_t j = i + uint32_t(c.seed);
                e = j;
                if (j < prime) {
                    // A shuffle by squares modulo a prime. With 7 points, j = 2 gives 4, and j = 4
                    // gives 16 % 7 = 2, which is past the half and is mirrored to 5. For a prime
                    // such as 7 or 11, which leaves 3 when divided by 4, every value from 0 to
                    // prime - 1 comes up once.
                    const uint32_t r = (j * j) % prime;
                    e = j <= prime / 2 ? r : prime - r;
                }
                // Indices at or above the prime skip the squaring, and a seed can carry j beyond
                // the element count: seed 5 on 11 points makes i = 6 into j = 11, which wraps to
                // 0.
                e %= elements;
            }
            // Indices count from the first clone kept, so with First Clone 3 point 3 gets index 0.
            const uint32_t index = i - uint32_t(c.firstClone);
            if (c.mode == CloneToMeshNode::kVertex) {
                emit(index, m.positions[e], m.normals[e], {s, s, s}, VertexColour(c, e));
            } else if (c.mode == CloneToMeshNode::kPolygonCentre) {
                const auto& p = m.polygons[e];
                SourceV3 centre{0, 0, 0};
                for (uint32_t v : p) centre = Add(centre, m.positions[v]);
                // The centre is the mean of all the corners, while size, colour and direction
                // below come from the first three alone.
                centre = Mul(centre, 1.0f / float(p.size()));
                const SourceV3 &a = m.positions[p[0]], &b = m.positions[p[1]], &cc = m.positions[p[2]];
                // Half the lengths of the first two sides scale x and y; z keeps the plain scale.
                // The cube's unit sides with a scale of 0.5 give (0.25, 0.25, 0.5).
                const SourceV3 scale = c.scaleBySize ? SourceV3{s * 0.5f * Length(Sub(b, a)), s * 0.5f * Length(Sub(cc, b)), s}
                                                     : SourceV3{s, s, s};
                std::array<float, 4> colour{};
                for (int k = 0; k < 4; ++k)
                    colour[k] = (VertexColour(c, p[0])[k] + VertexColour(c, p[1])[k] + VertexColour(c, p[2])[k]) / 3;
                // The direction comes from the corners and their winding, not from the vertex
                // normals. The cross product of two unit sides need not have length 1, but emit
                // normalises it.
                emit(index, centre, Cross(Unit(Sub(b, a)), Unit(Sub(cc, a))), scale, colour);
            } else {
                const SourceV3 &a = m.positions[m.edges[e][0]], &b = m.positions[m.edges[e][1]];
                const SourceV3 scale = c.scaleBySize ? SourceV3{s, s, s * 0.5f * Length(Sub(b, a))} : SourceV3{s, s, s};
                // An edge clone points from the edge's first vertex to its second, so swapping the
                // pair turns it round. It has no colour of its own and passes white to the
                // cut-off.
                emit(index, Mul(Add(a, b), 0.5f), Sub(b, a), scale, {1, 1, 1, 1});
            }
        }
        return out;
    }
    // Spread over the surface: areas x 10,000 in 64 bits, then each
    // polygon's share of the clones.
    std::vector<double> sums;
    double total = 0;
    for (const auto& p : m.polygons) {
        double area = 0;
        // Splits the polygon into a fan of triangles around its first corner; fewer than three
        // corners add no area.
        for (size_t t = 0; p.size() > 2 && t + 2 < p.size(); ++t) {
            const SourceV3 x = Cross(Sub(m.positions[p[t + 1]], m.positions[p[0]]), Sub(m.positions[p[t + 2]], m.positions[p[0]]));
            // Adds the absolute components instead of taking the length of the cross product. The
            // two agree for polygons facing along an axis, as the strips and triangles here do.
            area += 0.5 * (std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]));
        }
        // A running total of whole units: two triangles of area 0.5 give 5,000 and 10,000. With
        // sides of 3,000 each triangle alone adds 45,000,000,000, more than 32 bits hold.
        total += std::floor(area * 10000.0);
        sums.push_back(total);
    }
    const uint64_t scale = c.spreadMode == 0 ? n : uint64_t(c.density);
    for (size_t i = 0; i < m.polygons.size(); ++i) {
        // A polygon owns the clones from its predecessor's share up to its own, so neighbouring
        // ranges meet without gap or overlap. For two equal triangles and 10 clones these are 0 to
        // 4 and 5 to 9.
        const uint64_t hi = uint64_t(std::floor(sums[i] * double(scale) / total));
        const uint64_t lo = i ? uint64_t(std::floor(sums[i - 1] * double(scale) / total)) : 0;
        const auto& p = m.polygons[i];
        const SourceV3 &a = m.positions[p[0]], &b = m.positions[p[1]], &cc = m.positions[p[2]];
        // The k < n test matters with a fixed density: three unit quads at 500 would give the
        // first quad 166 clones, so with numClones at 100 that quad takes them all.
        for (uint32_t k = uint32_t(std::min(lo, hi)); k < hi && k < n; ++k) {
            // Each clone uses three consecutive random numbers, 3k to 3k + 2, so its place depends
            // on its index alone and not on the order of the work. A pair summing to more than 1
            // lies outside the triangle and is folded back.
            float u = SourceNormalisedRand(3 * k), v = SourceNormalisedRand(3 * k + 1);
            if (u + v > 1) {
                u = 1 - u;
                v = 1 - v;
            }
            // The third number picks a triangle of the fan: a quad gives 0 or 1 and a triangle
            // always 0. The upper bound is unsigned, so it needs a polygon of three or more
            // corners.
            const uint32_t t = std::min(uint32_t(float(p.size() - 2) * SourceNormalisedRand(3 * k + 2) * 0.9999f),
                                        uint32_t(p.size() - 3));
            const SourceV3 &q1 = m.positions[p[t + 1]], &q2 = m.positions[p[t + 2]];
            const SourceV3 point = Add(a, Add(Mul(Sub(q1, a), u), Mul(Sub(q2, a), v)));
            emit(k, point, Cross(Unit(Sub(b, a)), Unit(Sub(cc, a))), {s, s, s}, {1, 1, 1, 1});
        }
    }
    return out;
}

// ---- meshes

CloneMeshData Cube()
{
    // The bits of k choose the corner: 4 for +x, 2 for +y and 1 for +z. Vertex 5 is therefore
    // (0.5, -0.5, 0.5).
    CloneMeshData m;
    for (int k = 0; k < 8; ++k) {
        const SourceV3 p = {k & 4 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 1 ? 0.5f : -0.5f};
        m.positions.push_back(p);
        m.normals.push_back(Unit(p));
        // Dark on the -x half, white on the +x half.
        m.colours.push_back(k & 4 ? 0xFFFFFFFFu : 0xFF202020u);
    }
    m.polygons = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Half of the cube's twelve edges: the three that meet at corner 0 and the three that meet at
    // corner 7, which run in the negative directions.
    m.edges = {{0, 1}, {0, 2}, {0, 4}, {7, 3}, {7, 5}, {7, 6}};
    return m;
}

// Loose points without polygons or edges. Since x equals the point's number, the order in which
// points were picked can be read back from the clone positions.
CloneMeshData Fan(uint32_t count, const SourceV3& normal)
{
    CloneMeshData m;
    for (uint32_t k = 0; k < count; ++k) {
        m.positions.push_back({float(k), float(k % 3), 0});
        m.normals.push_back(normal);
    }
    return m;
}

// count unit quads side by side in the plane z = 0, each of side `side`.
CloneMeshData Strip(uint32_t count, float side)
{
    CloneMeshData m;
    // One more column than quads, each with a lower vertex 2k and an upper vertex 2k + 1;
    // neighbouring quads share a column.
    for (uint32_t k = 0; k <= count; ++k) {
        m.positions.push_back({float(k) * side, 0, 0});
        m.positions.push_back({float(k) * side, side, 0});
    }
    m.normals.assign(m.positions.size(), {0, 0, -1});
    for (uint32_t k = 0; k < count; ++k) m.polygons.push_back({2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1});
    return m;
}

CloneMeshData TwoTriangles(float side)
{
    CloneMeshData m;
    m.positions = {{0, 0, 0}, {side, 0, 0}, {0, side, 0}, {side, side, 0}};
    m.normals.assign(4, {0, 0, -1});
    // The triangles share the diagonal x + y = side and have equal areas, so a clone's triangle
    // can be told from its x + y.
    m.polygons = {{0, 1, 2}, {1, 3, 2}};
    return m;
}

class CloneToMeshGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }

    // Runs the node over the case's mesh within the frame begun in SetUp and returns its records.
    // The two output pointers may be left out when a test has no use for the buffer's capacity or
    // count.
    std::vector<SourceClone> Generate(const CloneMeshCase& c, uint32_t* capacity = nullptr, uint32_t* count = nullptr)
    {
        // Declared before the node, so it is destroyed after it and the node's link does not
        // outlive its target.
        CloneMeshTestObject object(c.mesh);
        object.m_testWorld.SetScale(kCloneMeshWorldScale, kCloneMeshWorldScale, kCloneMeshWorldScale);
        object.m_testWorld.m[3][0] = kCloneMeshWorldMove[0];
        object.m_testWorld.m[3][1] = kCloneMeshWorldMove[1];
        object.m_testWorld.m[3][2] = kCloneMeshWorldMove[2];
        CloneToMeshNode node;
        Tessarine::Scenegraph::Node child;
        child.SetEndTime(100000);
        node.AddChild(&child);
        node.SetEndTime(100000);
        node.m_sourceObject.AddLink(&object);
        node.m_mode = c.mode;
        node.m_numClones.SetValue(c.numClones);
        node.m_firstClone.SetValue(c.firstClone);
        node.m_cloneScale.SetValue(c.cloneScale);
        node.m_cloneOffset.SetValue(c.offset);
        node.m_rotationMode = c.rotationMode;
        node.m_scaleBySize = c.scaleBySize;
        node.m_colourClones = c.colourClones;
        // Switched on in every case, so colourClones alone decides whether the mesh's colours
        // reach the clones.
        node.m_useVertexColours = 1;
        node.m_colourCutoffMode = c.cutoffMode;
        node.m_colourCutoff.SetValue(c.cutoff);
        node.m_randomiseMeshOrder = c.randomise;
        node.m_meshOrderSeed = c.seed;
        node.m_surfaceSpreadMode = c.spreadMode;
        node.m_surfaceSpreadDensity.SetValue(c.density);
        std::vector<SourceClone> records = GenerateSourceClones(node, *m_context, *m_manager, capacity, count);
        node.ReleaseFrameResources();
        // child is destroyed before node, being declared later, so it is taken out of the node
        // first.
        node.RemoveChild(&child);
        return records;
    }
};

TEST_F(CloneToMeshGpuTest, RecordsMatchTheReferenceInEveryMode)
{
    std::vector<CloneMeshCase> cases;
    cases.push_back({.name = "vertices: one clone a point of 8 for 100 asked", .mesh = Cube()});
    cases.push_back({.name = "First Clone 3 skips points 0 to 2", .mesh = Cube(), .firstClone = 3});
    cases.push_back({.name = "offset along the normals, turned to them", .mesh = Cube(), .offset = 0.25f,
                     .rotationMode = CloneToMeshNode::kRotationAlignToNormals});
    // The dark half has a luminance of about 0.125 and is dropped; the white half passes at
    // 0.9999, which leaves four clones.
    cases.push_back({.name = "vertex colours and a luminance cut-off", .mesh = Cube(), .colourClones = 1, .cutoff = 0.5f});
    CloneMeshData recordCube = Cube();
    recordCube.float4Colours = true;
    cases.push_back({.name = "vertex colours as float4 records", .mesh = recordCube, .colourClones = 1, .cutoff = 0.5f});
    cases.push_back({.name = "cut-off 1 drops even white (0.9999)", .mesh = Cube(), .cutoff = 1});
    cases.push_back({.name = "alpha cut-off keeps opaque points", .mesh = Cube(), .cutoffMode = 1, .cutoff = 1});
    cases.push_back({.name = "a shuffled order of 7 points", .mesh = Fan(7, {0, 1, 0}), .randomise = 1});
    // The seed moves j to 5 through 15, so this case covers both the squared indices below 11 and
    // the wrapped ones from 11 on.
    cases.push_back({.name = "a shuffled order with a seed", .mesh = Fan(11, {1, 0, 0}),
                     .rotationMode = CloneToMeshNode::kRotationAlignToNormals, .randomise = 1, .seed = 5});
    cases.push_back({.name = "polygon centres sized by their sides", .mesh = Cube(),
                     .mode = CloneToMeshNode::kPolygonCentre, .scaleBySize = 1, .colourClones = 1});
    cases.push_back({.name = "edge centres sized by their length", .mesh = Cube(),
                     .mode = CloneToMeshNode::kEdgeCentre, .rotationMode = CloneToMeshNode::kRotationAlignToNormals,
                     .scaleBySize = 1});
    cases.push_back({.name = "two equal triangles share 10 clones 5 and 5", .mesh = TwoTriangles(1),
                     .mode = CloneToMeshNode::kSurface, .numClones = 10});
    cases.push_back({.name = "triangles whose area x 10,000 passes 32 bits", .mesh = TwoTriangles(3000),
                     .mode = CloneToMeshNode::kSurface, .numClones = 10});
    // Each quad has an area of 0.25, or 2,500 units of a total of 500,000, so each gets exactly
    // one of the 200 clones. An error in the running sum shows up as a clone on the wrong quad.
    cases.push_back({.name = "200 quads summed over several blocks", .mesh = Strip(200, 0.5f),
                     .mode = CloneToMeshNode::kSurface, .numClones = 200});
    cases.push_back({.name = "a fixed density keeps the clones below Num Clones", .mesh = Strip(3, 1),
                     .mode = CloneToMeshNode::kSurface, .numClones = 100, .spreadMode = 1, .density = 500});
    for (const CloneMeshCase& c : cases) {
        const std::vector<SourceCloneExpectation> want = CloneMeshReference(c);
        ExpectSourceClones(Generate(c), want, c.name, 2e-3f);
    }

    // The shuffle of 7 points in the order the residues of 7 give.
    CloneMeshCase shuffled{.name = "order", .mesh = Fan(7, {0, 1, 0}), .cloneScale = 1, .randomise = 1};
    std::vector<float> xs;
    // Undoes the world move of 1 and the scale of 2, which leaves the number of the point.
    for (const SourceClone& r : Generate(shuffled)) xs.push_back((r.m_position.x - 1) / 2);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 4, 2, 5, 3, 6}));

    // A normal straight up faces (-pi / 2, pi, 0); the split of two equal
    // triangles is 5 and 5, huge or not.
    CloneMeshCase up{.name = "up", .mesh = Fan(1, {0, 1, 0}), .rotationMode = CloneToMeshNode::kRotationAlignToNormals};
    const std::vector<SourceClone> upRecords = Generate(up);
    ASSERT_EQ(upRecords.size(), 1u);
    EXPECT_NEAR(upRecords[0].m_rotation.x, -kCloneMeshPi / 2, 1e-4f);
    EXPECT_NEAR(upRecords[0].m_rotation.y, kCloneMeshPi, 1e-4f);
    for (float side : {1.0f, 3000.0f}) {
        CloneMeshCase halves{.name = "halves", .mesh = TwoTriangles(side), .mode = CloneToMeshNode::kSurface, .numClones = 10};
        int inFirst = 0;
        const std::vector<SourceClone> records = Generate(halves);
        ASSERT_EQ(records.size(), 10u) << side;
        // Back in mesh space, a point belongs to the first triangle when x + y is at most side.
        // The factor 1.0001 lets in points that rounding has put just past the diagonal.
        for (const SourceClone& r : records)
            inFirst += (r.m_position.x - 1) / 2 + (r.m_position.y - 2) / 2 <= side * 1.0001f ? 1 : 0;
        EXPECT_EQ(inFirst, 5) << side;
    }
    uint32_t capacity = 0;
    CloneMeshCase fixed{.name = "fixed", .mesh = Strip(3, 1), .mode = CloneToMeshNode::kSurface, .numClones = 100,
                        .spreadMode = 1, .density = 500};
    EXPECT_LE(Generate(fixed, &capacity).size(), 100u);
    // The 100 clones rounded up to a multiple of 16 make 112.
    EXPECT_GE(capacity, 112u);
}

TEST_F(CloneToMeshGpuTest, DegenerateMeshesFullBuffersAndEmptySourcesMakeNoBadRecords)
{
    // Polygons whose first three points coincide, and an edge of one point.
    CloneMeshData flat;
    // Three points coincide and the normals are zero, so no polygon has an area and most
    // directions have no length. CloneMeshReference would divide by that zero total, so these
    // records are checked for finite values only.
    flat.positions = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}};
    flat.normals.assign(4, {0, 0, 0});
    flat.polygons = {{0, 1, 2, 3}, {0, 1, 2}};
    flat.edges = {{0, 1}};
    for (int32_t mode : {int32_t(CloneToMeshNode::kVertex), int32_t(CloneToMeshNode::kPolygonCentre),
                         int32_t(CloneToMeshNode::kEdgeCentre), int32_t(CloneToMeshNode::kSurface)}) {
        // Offset, alignment and scaling by size are all on, so each mode also puts its zero-length
        // directions and sides to use. A mode that makes no records passes as well.
        CloneMeshCase c{.name = "degenerate", .mesh = flat, .mode = mode, .offset = 1,
                        .rotationMode = CloneToMeshNode::kRotationAlignToNormals, .scaleBySize = 1};
        for (const SourceClone& r : Generate(c)) {
            for (float v : {r.m_position.x, r.m_position.y, r.m_position.z, r.m_rotation.x, r.m_rotation.y,
                            r.m_rotation.z, r.m_scale.x, r.m_scale.y, r.m_scale.z})
                EXPECT_TRUE(std::isfinite(v)) << "mode " << mode;
        }
    }
    // More clones asked for than a buffer holds: the buffer fills and its
    // count stops at its capacity.
    uint32_t capacity = 0, count = 0;
    Generate({.name = "over", .mesh = Strip(64, 0.01f), .mode = CloneToMeshNode::kSurface, .numClones = 300000},
             &capacity, &count);
    // 300,000 clones are asked for, but the buffer is held to 262,144 records; the count must
    // match that, or later steps would read past its end.
    EXPECT_EQ(capacity, 262144u);
    EXPECT_EQ(count, capacity);
    // No clones asked for, or a mode without its elements.
    EXPECT_TRUE(Generate({.name = "none", .mesh = Cube(), .numClones = 0}).empty());
    // Only the node is run here, since converting NaN to an unsigned integer, as the reference
    // does, is undefined in C++.
    EXPECT_TRUE(Generate({.name = "nan", .mesh = Cube(), .numClones = std::nanf("")}).empty());
    EXPECT_TRUE(Generate({.name = "no polygons", .mesh = Fan(3, {0, 1, 0}), .mode = CloneToMeshNode::kSurface}).empty());
}

} // namespace
