// The combine node: capacities with bit 14 set, totals summed in 64 bits
// and held at 2,097,152, and on a device an object drawn once and then
// with a stand-in clone context of three transforms: the counters and the
// combined positions against the source's, placed by its world and by
// each clone's transform on the CPU, and the record another node reading
// the combine node gets; a deformer child moves the combined positions;
// the corner list, the edge lines and the tangents of every combined
// corner against CPU values, under a mirroring world.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/TransformDeformerNode.h"
#include "fwd/geometry/CombineGeometryNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "resource/ObjectImportProperties.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::CombineGeometryNode;

namespace {

// Needs no device: CapacityOf and Totals are plain arithmetic on the CPU.
TEST(CombineGeometryCountsTest, CapacitiesAndTotals)
{
    struct CapacityCase {
        // Bit 14 is worth 16384 and is ORed in, not added. 10 becomes 16394 and 40000, whose bit
        // 14 is clear, becomes 56384, but 20000 has the bit already and stays as it is. A count of
        // 0 still gives 16384, so a capacity is never zero.
        uint32_t count, capacity;
    } capacities[] = {{10, 16394}, {20000, 20000}, {40000, 56384}, {0, 16384}, {2097152, 2113536}};
    for (const CapacityCase& c : capacities) EXPECT_EQ(CombineGeometryNode::CapacityOf(c.count), c.capacity) << c.count;

    // 70,000 clones of 70,000 vertices wrap 32 bits; the 64-bit sum clamps.
    CombineGeometryNode::Totals totals;
    // 70000 x 70000 is 4,900,000,000, past the 32-bit limit of 4,294,967,296. A wrapped sum would
    // be 605,032,704, which still clamps to the maximum, so only the check on the raw m_vertices
    // can tell the two apart. The triangles, 7,000,000, clamp as well.
    totals.Add(70000, 70000, 100);
    EXPECT_EQ(totals.m_vertices, 4900000000ull);
    EXPECT_EQ(totals.ClampedVertices(), CombineGeometryNode::kMaxCount);
    EXPECT_EQ(totals.ClampedTriangles(), 2097152u);
    CombineGeometryNode::Totals small;
    // Add accumulates copies times size: 8 + 24 = 32 vertices and 12 + 36 = 48 triangles, far
    // below the maximum, so clamping leaves them alone.
    small.Add(1, 8, 12);
    small.Add(3, 8, 12);
    EXPECT_EQ(small.ClampedVertices(), 32u);
    EXPECT_EQ(small.ClampedTriangles(), 48u);
}

// Holds one object node and one combine node, which each test links and fills itself. The usual
// order is DrawObject, then Combine, then reading buffers back, then ResetFrame on the manager.
class CombineGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Fwd::ObjectLoaderHandler();
        // The properties are handed over by address; they are a fixture member, so they outlive
        // the handler that TearDown releases.
        m_handler->SetImportProperties(&m_properties);
        m_object = std::make_unique<Fwd::ObjectNode>();
        m_combine = std::make_unique<CombineGeometryNode>();
    }
    void TearDown() override
    {
        m_combine.reset();
        m_object.reset();
        m_handler->Release();
        for (auto* b : m_standIns) b->Release();
        FwdGpuFixture::TearDown();
    }
    // The object's element this frame, queued by its own Render.
    Fwd::MeshRenderElement* DrawObject()
    {
        // Starts a frame but does not run it, so the queued element is still there for Combine.
        // The caller ends the frame with ResetFrame once it is done with the element; null means
        // that nothing was queued.
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_object->Update(nullptr, m_context.get(), m_manager);
        m_context->m_currentNode = m_object.get();
        m_object->Render(m_context.get(), m_manager);
        return m_manager->GetMeshElementCount() > 0 ? m_manager->GetMeshElement(0) : nullptr;
    }
    // The fixture keeps the reference and drops it in TearDown, so callers must not release the
    // result. A failed Make is returned as null and not listed, which keeps the release loop free
    // of null pointers.
    D3D11::StructuredBuffer* StandIn(uint32_t count, uint32_t size, const void* data)
    {
        D3D11::StructuredBuffer* b = Fwd::ObjectCompute::Make(count, size, data);
        if (b) m_standIns.push_back(b);
        return b;
    }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::unique_ptr<Fwd::ObjectNode> m_object;
    std::unique_ptr<CombineGeometryNode> m_combine;
    std::vector<D3D11::StructuredBuffer*> m_standIns;
};

TEST_F(CombineGeometryNodeGpuTest, OneCopyDrawnOnceAndThreeThroughAThreeCloneContext)
{
    auto handle = m_handler->LoadObject("/usr/share/assimp/models/OBJ/box.obj", 0);
    ASSERT_NE(handle, nullptr);
    m_object->SetObject(m_handler, handle);
    m_object->m_active = true;
    m_object->m_endTime = 100000; // hundredths: in range at the context's time
    m_object->m_worldMatrix.SetIdentity();
    // Translation sits in row 3 of the matrix, so this moves the object by 2 along x; the expected
    // positions below add the same 2.
    m_object->m_worldMatrix.m[3][0] = 2.0f;
    m_combine->m_geometrySources.AddLink(m_object.get());
    m_context->m_renderManager = m_manager;

    // The clones move along y and z while the world moves along x, so a wrong coordinate shows
    // which of the transforms went missing.
    const float translations[3][3] = {{0, 0, 0}, {0, 5, 0}, {0, 0, -3}};
    // The first round has no clone context and must give one copy; the second reuses the same
    // combine node, which must then follow the larger count.
    for (int clones : {0, 3}) {
        SCOPED_TRACE(clones);
        Fwd::MeshRenderElement* element = DrawObject();
        ASSERT_NE(element, nullptr);
        if (clones) {
            std::vector<float> transforms(16 * 3, 0.0f);
            for (int k = 0; k < 3; ++k) {
                // Steps of 5 walk the diagonal of a 4 x 4 matrix (0, 5, 10, 15), and elements 12
                // to 14 are its translation. Element 15 is then overwritten with the clone index,
                // so it is no homogeneous weight: dividing by it would halve the third clone's
                // positions and fail the checks below.
                for (int d = 0; d < 4; ++d) transforms[k * 16 + d * 5] = 1.0f;
                for (int c = 0; c < 3; ++c) transforms[k * 16 + 12 + c] = translations[k][c];
                transforms[k * 16 + 15] = float(k); // the clone index rides in [3][3]
            }
            // The clone count is the first of four 32-bit values; the transforms are three
            // elements of 64 bytes, 16 floats each.
            const uint32_t count[4] = {3, 0, 0, 0};
            element->m_clones.m_transformBuffer = StandIn(3, 64, transforms.data());
            element->m_clones.m_argumentBuffer = StandIn(4, 4, count);
        }
        // The clone buffers have to be on the element before this call, since the number of copies
        // comes from the element queued this frame.
        ASSERT_TRUE(m_combine->Combine(m_context.get(), m_manager));
        ASSERT_EQ(m_combine->GetItems().size(), 1u);
        // One source gives one item however many clones it has; the copies show only in the totals
        // and counters. The reference is fetched anew in each round, after Combine.
        const Fwd::ObjectInstanceData& source = m_combine->GetItems()[0].m_instance;
        const uint32_t copies = clones ? 3 : 1;
        ASSERT_GT(source.m_vertexCount, 0u);
        EXPECT_EQ(m_combine->GetTotals().m_vertices, uint64_t(copies) * source.m_vertexCount);
        EXPECT_EQ(m_combine->GetTotals().m_triangles, uint64_t(copies) * source.m_triangleCount);
        EXPECT_EQ(ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kVertexCounter))[0],
                  copies * source.m_vertexCount);
        EXPECT_EQ(ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kTriangleCounter))[0],
                  copies * source.m_triangleCount);
        EXPECT_EQ(ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kIndexCounter))[0],
                  3 * copies * source.m_triangleCount);

        const std::vector<float> in = ReadBack<float>(source.m_vertexBuffer);
        const std::vector<float> out = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kPositions));
        const std::vector<uint32_t> indices = ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kIndices));
        const std::vector<uint32_t> sourceIndices = ReadBack<uint32_t>(source.m_triangleIndexBuffer);
        const uint32_t n = source.m_vertexCount;
        for (uint32_t k = 0; k < copies; ++k) {
            for (uint32_t v = 0; v < n; ++v)
                for (int c = 0; c < 3; ++c) {
                    // Positions take four floats a vertex, and copy k starts at vertex k * n. A
                    // vertex (x, y, z) of the second clone is expected at (x + 2, y + 5, z).
                    const float expected = in[v * 4 + c] + (c == 0 ? 2.0f : 0.0f) + (clones ? translations[k][c] : 0);
                    EXPECT_NEAR(out[(k * n + v) * 4 + c], expected, 1e-4f) << "copy " << k << " vertex " << v;
                }
            for (uint32_t i = 0; i < 3 * source.m_triangleCount; ++i)
                EXPECT_EQ(indices[k * 3 * source.m_triangleCount + i], k * n + sourceIndices[i]) << k << " " << i;
        }
        // Another node reading the combine node sees the combined buffers
        // with the GPU counters.
        m_combine->m_active = true;
        m_combine->m_endTime = 100000;
        Fwd::ObjectNodeInput reader("Reader", 1);
        reader.AddLink(m_combine.get());
        Fwd::ObjectInstanceData combined;
        ASSERT_TRUE(reader.GetObjectInstance(combined, *m_context, false, 0));
        EXPECT_EQ(combined.m_vertexBuffer, m_combine->GetBuffer(CombineGeometryNode::kPositions));
        EXPECT_EQ(combined.m_vertexCountBuffer, m_combine->GetBuffer(CombineGeometryNode::kVertexCounter));
        // The record's counts are padded capacities, not the real numbers: 24 combined vertices
        // would read as 16408. A reader that needs the true count has to take it from the counter
        // buffer.
        EXPECT_EQ(combined.m_vertexCount, CombineGeometryNode::CapacityOf(copies * n));
        EXPECT_EQ(combined.m_triangleCount, CombineGeometryNode::CapacityOf(copies * source.m_triangleCount));
        element->m_clones.Reset();
        m_manager->ResetFrame();
    }
}

TEST_F(CombineGeometryNodeGpuTest, ADeformerChildMovesTheCombinedPositions)
{
    auto handle = m_handler->LoadObject("/usr/share/assimp/models/OBJ/box.obj", 0);
    ASSERT_NE(handle, nullptr);
    m_object->SetObject(m_handler, handle);
    m_object->m_active = true;
    m_object->m_endTime = 100000;
    // Both worlds are the identity, so any difference between source and combined positions comes
    // from the deformer.
    m_object->m_worldMatrix.SetIdentity();
    m_combine->m_geometrySources.AddLink(m_object.get());
    m_combine->m_worldMatrix.SetIdentity();
    m_context->m_renderManager = m_manager;
    auto plain = std::make_unique<Fwd::TransformDeformerNode>();
    plain->SetEndTime(100000);
    plain->m_amount.SetDefault(1.0f);
    plain->m_effector[0].SetDefault(0.25f); // position x
    for (int k = 6; k < 9; ++k) plain->m_effector[size_t(k)].SetDefault(1.0f);
    m_combine->AddChild(plain.get());

    ASSERT_NE(DrawObject(), nullptr);
    // The combine node has a child in this test, so it is updated itself before Combine; the other
    // tests call Combine directly.
    m_combine->Update(nullptr, m_context.get(), m_manager);
    ASSERT_TRUE(m_combine->Combine(m_context.get(), m_manager));
    ASSERT_EQ(m_combine->GetItems().size(), 1u);
    const Fwd::ObjectInstanceData& source = m_combine->GetItems()[0].m_instance;
    const std::vector<float> in = ReadBack<float>(source.m_vertexBuffer);
    const std::vector<float> out = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kPositions));
    for (uint32_t v = 0; v < source.m_vertexCount; ++v) {
        // The source is read back after Combine, so this also shows that the deformer works on the
        // combined copy: had it moved the source buffer in place, both sides would carry the shift
        // and differ by 0, not 0.25.
        EXPECT_NEAR(out[v * 4], in[v * 4] + 0.25f, 1e-4f) << v;
        EXPECT_NEAR(out[v * 4 + 1], in[v * 4 + 1], 1e-4f) << v;
        EXPECT_NEAR(out[v * 4 + 2], in[v * 4 + 2], 1e-4f) << v;
    }
    // The child is a local that dies with the test body, while the combine node lives until
    // TearDown, so it is unlinked first.
    m_combine->RemoveChild(plain.get());
    m_manager->ResetFrame();
}

// The tangent of a corner from its triangle's positions and UVs: the
// direction of growing u, made perpendicular to the normal, w = -1 where
// the UVs run mirrored; across the normal where the UVs span no area.
std::array<float, 4> CombineReferenceTangent(const float n[3], const float* p[3], const float* uv[3])
{
    auto sub = [](const float* a, const float* b, int k) { return a[k] - b[k]; };
    const float d1u = uv[1][0] - uv[0][0], d1v = uv[1][1] - uv[0][1];
    const float d2u = uv[2][0] - uv[0][0], d2v = uv[2][1] - uv[0][1];
    // Twice the signed area of the triangle in UV space, negative where the UVs run mirrored. For
    // UVs (0,0), (0,1), (1,0) it is 0 * 0 - 1 * 1 = -1; t then comes out as the second edge and b
    // as the first.
    const float r = d1u * d2v - d2u * d1v;
    float t[3], b[3];
    for (int k = 0; k < 3; ++k) {
        // Dividing by 1 when r is 0 only keeps the numbers finite; the test on r below throws that
        // result away.
        t[k] = (sub(p[1], p[0], k) * d2v - sub(p[2], p[0], k) * d1v) / (r != 0 ? r : 1);
        b[k] = (sub(p[2], p[0], k) * d1u - sub(p[1], p[0], k) * d2u) / (r != 0 ? r : 1);
    }
    // Removes the part of t along the normal, which leaves a vector in the surface's plane.
    const float nt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
    float o[3] = {t[0] - n[0] * nt, t[1] - n[1] * nt, t[2] - n[2] * nt};
    float len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    // The length test also catches a t parallel to the normal, where nothing is left to normalise.
    if (std::fabs(r) > 1e-12f && len > 1e-10f) {
        // The cross product of normal and tangent is compared with b, the direction of growing v;
        // only the sign counts, so o need not be normalised yet.
        const float c[3] = {n[1] * o[2] - n[2] * o[1], n[2] * o[0] - n[0] * o[2], n[0] * o[1] - n[1] * o[0]};
        const float w = c[0] * b[0] + c[1] * b[1] + c[2] * b[2] < 0 ? -1.0f : 1.0f;
        return {o[0] / len, o[1] / len, o[2] / len, w};
    }
    // Starts from the x axis, or from the y axis when the normal lies close to x, so the
    // projection cannot shrink to nothing: normal (0,0,1) gives (1,0,0), and (1,0,0) gives
    // (0,1,0). The z term is missing from na because a[2] is 0.
    const float a[3] = {std::fabs(n[0]) < 0.9f ? 1.0f : 0.0f, std::fabs(n[0]) < 0.9f ? 0.0f : 1.0f, 0.0f};
    const float na = n[0] * a[0] + n[1] * a[1];
    float q[3] = {a[0] - n[0] * na, a[1] - n[1] * na, a[2] - n[2] * na};
    len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    return {q[0] / len, q[1] / len, q[2] / len, 1.0f};
}

TEST_F(CombineGeometryNodeGpuTest, CornerListEdgesAndTangentsOfTheCombinedCorners)
{
    // The box (no UVs) and a triangle with UVs, each under a world that
    // mirrors: a corner with a tangent of its source takes it turned by the
    // world, its handedness flipped; one without gets the tangent of its
    // triangle's combined positions and UVs.
    TempFolder folder;
    const std::string triangle = folder.Disk("triangle.obj");
    {
        // The inner scope closes the stream, so the file is complete before the loader opens it.
        // Its UVs turn the opposite way to its positions, and the raised third corner tilts the
        // normal off the axes.
        std::ofstream obj(triangle);
        obj << "v 0 0 0\nv 2 0 0\nv 0 1 0.5\nvt 0 0\nvt 0 1\nvt 1 0\nf 1/1 2/2 3/3\n";
    }
    Core::Matrix44 turn, mirror;
    turn.SetRotationY(0.6f);
    mirror.SetScale(-1.0f, 1.0f, 1.0f);
    // Linked once, outside the loop: the node stays the same and only the object it shows is
    // exchanged.
    m_combine->m_geometrySources.AddLink(m_object.get());
    m_context->m_renderManager = m_manager;
    uint32_t copied = 0, made = 0;
    for (const std::string& path : {std::string("/usr/share/assimp/models/OBJ/box.obj"), triangle}) {
        SCOPED_TRACE(path);
        auto handle = m_handler->LoadObject(path.c_str(), 0);
        ASSERT_NE(handle, nullptr);
        m_object->SetObject(m_handler, handle);
        m_object->m_active = true;
        m_object->m_endTime = 100000;
        // With row vectors the mirror applies first and the turn second. The product's determinant
        // is negative, which is what flips the handedness; the turn mixes x and z, so a tangent
        // copied without being turned would be noticed.
        m_object->m_worldMatrix = mirror * turn;
        ASSERT_NE(DrawObject(), nullptr);
        ASSERT_TRUE(m_combine->Combine(m_context.get(), m_manager));
        ASSERT_EQ(m_combine->GetItems().size(), 1u);
        const Fwd::ObjectInstanceData& source = m_combine->GetItems()[0].m_instance;
        const uint32_t triangles = ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kTriangleCounter))[0];
        ASSERT_EQ(triangles, source.m_triangleCount);
        const auto indices = ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kIndices));
        const auto corners = ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kSpare));
        const auto lines = ReadBack<uint32_t>(m_combine->GetBuffer(CombineGeometryNode::kLineIndices));
        for (uint32_t t = 0; t < triangles; ++t)
            for (uint32_t k = 0; k < 3; ++k) {
                // The corner list simply numbers the corners, whereas kIndices maps a corner to
                // its vertex.
                EXPECT_EQ(corners[3 * t + k], 3 * t + k);
                // Six line indices a triangle, as the pairs 0-1, 1-2 and 2-0; the modulo closes
                // the loop. An edge shared by two triangles appears once for each.
                EXPECT_EQ(lines[6 * t + 2 * k], indices[3 * t + k]) << t << " " << k;
                EXPECT_EQ(lines[6 * t + 2 * k + 1], indices[3 * t + (k + 1) % 3]) << t << " " << k;
            }
        const auto positions = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kPositions));
        const auto uvs = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kUVs));
        const auto normals = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kNormals));
        const auto tangents = ReadBack<float>(m_combine->GetBuffer(CombineGeometryNode::kTangents));
        // A source without a tangent buffer leaves this empty, which sends all its corners to the
        // computed branch.
        const std::vector<float> own =
            source.m_tangentBuffer ? ReadBack<float>(source.m_tangentBuffer) : std::vector<float>();
        const Core::Matrix44& w = m_object->m_worldMatrix;
        for (uint32_t c = 0; c < 3 * triangles; ++c) {
            const float* s = c * 4 + 3 < own.size() ? &own[4 * c] : nullptr;
            std::array<float, 4> expected;
            // A tangent of zero length counts as none, so such a corner is computed from its
            // triangle too.
            if (s && s[0] * s[0] + s[1] * s[1] + s[2] * s[2] > 0) {
                ++copied;
                float e[3];
                // The tangent is a direction: only the upper 3 x 3 of the world applies, without
                // the translation.
                for (int k = 0; k < 3; ++k) e[k] = s[0] * w.m[0][k] + s[1] * w.m[1][k] + s[2] * w.m[2][k];
                const float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
                // The flip of w holds only because this world mirrors; under a plain rotation the
                // source's sign would stay.
                expected = {e[0] / len, e[1] / len, e[2] / len, s[3] < 0 ? 1.0f : -1.0f};
            } else {
                ++made;
                const uint32_t t = c / 3;
                const float* p[3];
                const float* uv[3];
                for (int k = 0; k < 3; ++k) {
                    // Positions are stored per vertex and reached through the indices, but UVs,
                    // normals and tangents are stored per corner. The combined positions already
                    // contain the world, so it is not applied again here.
                    p[k] = &positions[4 * indices[3 * t + k]];
                    uv[k] = &uvs[2 * (3 * t + k)];
                }
                expected = CombineReferenceTangent(&normals[4 * c], p, uv);
            }
            for (int a = 0; a < 4; ++a) EXPECT_NEAR(tangents[4 * c + a], expected[size_t(a)], 1e-3f) << c << " " << a;
        }
        m_manager->ResetFrame();
    }
    // Which branch a corner takes depends on the tangents the loader supplies, so the split is
    // only recorded; the test insists just that some corner was compared.
    RecordProperty("CopiedTangents", int(copied));
    RecordProperty("MadeTangents", int(made));
    EXPECT_GT(copied + made, 0u);
}

} // namespace
