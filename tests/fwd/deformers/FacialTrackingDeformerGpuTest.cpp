// The face tracking deformer on the GPU: vertex i takes landmark i of the
// first enabled face tracking geometry node linked to "Face Tracker"
// (keeping its offset from its chunk's position with chunks); vertices from
// 68 on have no landmark and stay; without a source with landmarks nothing
// moves.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/FacialTrackingDeformerNode.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <array>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::DeformerBuffers;
using Tessarine::Fwd::FacialTrackingDeformerNode;
using Tessarine::Fwd::FacialTrackingGeometryNode;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using FaceF4 = std::array<float, 4>;
// Taken from the node, so the point array below and the boundary between moved and unmoved
// vertices both follow its count.
constexpr uint32_t kFaceLandmarks = FacialTrackingGeometryNode::kLandmarkCount;

class FacialTrackingDeformerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base goes first, as the next line already uses m_context.
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // No two landmarks are alike: x climbs from -1 in steps of 2/68, y falls from 0.5 to
        // -0.17. A vertex that took its neighbour's landmark would miss by far more than the 1e-5
        // tolerance.
        for (uint32_t i = 0; i < kFaceLandmarks; ++i) {
            m_points[i][0] = -1.0f + 2.0f * float(i) / float(kFaceLandmarks);
            m_points[i][1] = 0.5f - 0.01f * float(i);
        }
        m_face = std::make_unique<FacialTrackingGeometryNode>();
        m_face->UpdateFacePoints(m_points);
        // A face without a buffer is passed over as a source, so the tests that expect movement
        // would fail for a misleading reason. Stop here instead.
        ASSERT_NE(m_face->GetPositionBuffer(), nullptr);
    }
    void TearDown() override
    {
        // Released before the base tears down, the reverse of the order in SetUp.
        m_face.reset();
        FwdGpuFixture::TearDown();
    }

    // The vertices after one run of the deformer.
    std::vector<FaceF4> Deform(FacialTrackingDeformerNode& deformer, const std::vector<FaceF4>& vertices,
                               const std::vector<uint32_t>& chunkIndex = {}, const std::vector<FaceF4>& chunks = {})
    {
        // The deformer works in place: this buffer goes in as input and is read back as the
        // result. The index and centres below are made without the extra flag.
        Ref<D3D11::StructuredBuffer> positions(OC::Make(uint32_t(vertices.size()), 16, vertices.data(), true));
        // An empty list becomes a null buffer, which is how a test runs the deformer without
        // chunks.
        Ref<D3D11::StructuredBuffer> index(chunkIndex.empty() ? nullptr : OC::Make(uint32_t(chunkIndex.size()), 4, chunkIndex.data()));
        Ref<D3D11::StructuredBuffer> centres(chunks.empty() ? nullptr : OC::Make(uint32_t(chunks.size()), 16, chunks.data()));
        DeformerBuffers buffers;
        buffers.m_positions = positions;
        buffers.m_chunkIndex = index;
        buffers.m_chunkCentres = centres;
        deformer.DeformMesh(m_context.get(), buffers);
        return ReadStructuredBuffer<FaceF4>(positions);
    }

    float m_points[kFaceLandmarks][2] = {};
    std::unique_ptr<FacialTrackingGeometryNode> m_face;
};

TEST_F(FacialTrackingDeformerGpuTest, VerticesTakeTheirLandmarksAndThoseBeyondStay)
{
    FacialTrackingDeformerNode deformer;
    deformer.m_faceTracker.AddLink(m_face.get());
    // Ten vertices more than there are landmarks.
    std::vector<FaceF4> vertices(kFaceLandmarks + 10);
    // The z of -2 and w of 0.25 differ from the usual 0 and 1, so a component that is wrongly kept
    // or overwritten shows.
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {float(i), 3.0f, -2.0f, 0.25f};
    const std::vector<FaceF4> out = Deform(deformer, vertices);
    ASSERT_EQ(out.size(), vertices.size());
    for (uint32_t i = 0; i < kFaceLandmarks; ++i) {
        EXPECT_NEAR(out[i][0], m_points[i][0], 1e-5f) << i;
        EXPECT_NEAR(out[i][1], m_points[i][1], 1e-5f) << i;
        // Landmarks have only x and y; a moved vertex loses its z of -2 and lands on the plane z =
        // 0.
        EXPECT_NEAR(out[i][2], 0.0f, 1e-5f) << i;
        EXPECT_EQ(out[i][3], 0.25f) << "w is carried through";
    }
    for (size_t i = kFaceLandmarks; i < vertices.size(); ++i) EXPECT_EQ(out[i], vertices[i]) << "no landmark " << i;
}

TEST_F(FacialTrackingDeformerGpuTest, ChunksKeepTheirVerticesOffsets)
{
    FacialTrackingDeformerNode deformer;
    deformer.m_vertexSourceMode = 1;
    deformer.m_faceTracker.AddLink(m_face.get());
    // Vertex 1 at (2, 1, 0) lies (1, 1, 0) from chunk 0, so it ends at landmark 1 plus that
    // offset, about (0.03, 1.49, 0).
    const std::vector<FaceF4> vertices = {{1, 1, 0, 1}, {2, 1, 0, 1}, {5, 5, 5, 1}};
    const std::vector<FaceF4> chunks = {{1, 0, 0, 0}, {5, 5, 4, 0}};
    const std::vector<FaceF4> out = Deform(deformer, vertices, {0, 0, 1}, chunks);
    for (int v = 0; v < 3; ++v) {
        const FaceF4& c = chunks[v < 2 ? 0 : 1];
        const float landmark[3] = {m_points[v][0], m_points[v][1], 0.0f};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[size_t(v)][size_t(k)], vertices[size_t(v)][size_t(k)] + landmark[k] - c[size_t(k)], 1e-5f)
                << v << "." << k;
    }
}

TEST_F(FacialTrackingDeformerGpuTest, OnlyAnEnabledSourceWithLandmarksActs)
{
    const std::vector<FaceF4> vertices = {{4, 4, 4, 1}, {5, 5, 5, 1}};
    FacialTrackingGeometryNode empty; // no landmarks yet: no buffer
    struct Case {
        const char* what;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        bool disableFace;
        bool moves;
    } cases[] = {
        {"nothing linked", {}, false, false},
        {"a source without landmarks", {&empty}, false, false},
        {"the source without landmarks skipped for the next", {&empty, m_face.get()}, false, true},
        {"a disabled source", {m_face.get()}, true, false},
    };
    for (const Case& c : cases) {
        // A new deformer for each case, since links added to one would pile up over the cases.
        FacialTrackingDeformerNode deformer;
        for (auto* node : c.links) deformer.m_faceTracker.AddLink(node);
        // The face is shared by the cases, so its flag is set in each one and not only where it is
        // disabled.
        m_face->m_enabled = c.disableFace ? 0 : 1;
        const std::vector<FaceF4> out = Deform(deformer, vertices);
        // The first two landmarks lie near (-1, 0.5, 0), far from both vertices, so a plain
        // inequality is enough to detect a move.
        EXPECT_EQ(out != vertices, c.moves) << c.what;
    }
    m_face->m_enabled = 1;
}

} // namespace
