// The chunk effector deformer on the GPU: the chunks of a two-box mesh
// become clone records, a linked plain effector moves, turns and scales
// them, and every vertex follows its chunk's record about the chunk
// position (checked against the record's rows computed on the CPU).
// Without effectors the mesh comes back as it was; disabled effectors and
// non-effector links are skipped; a mesh without chunk positions is left
// untouched.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/deformers/ChunkEffectorDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <array>
#include <cmath>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::ChunkEffectorDeformerNode;
using Tessarine::Fwd::DeformerBuffers;
namespace OC = Tessarine::Fwd::ObjectCompute;
using ChunkEffector = Tessarine::Scenegraph::BaseMoEffectorNode;

namespace {

using ChunkF4 = std::array<float, 4>;
using ChunkV3 = std::array<float, 3>;

// Two unit boxes, one about (-2, 0, 0) and one about (3, 1, 0); eight
// corners each.
struct ChunkMesh {
    std::vector<ChunkF4> positions;
    // Runs parallel to positions: entry i is the row of centres that vertex i belongs to, so both
    // vectors must grow together.
    std::vector<uint32_t> chunkIndex;
    std::vector<ChunkF4> centres = {{-2, 0, 0, 1}, {3, 1, 0, 1}};
};

// Appends all eight corners of chunk 0 and then those of chunk 1, so vertex i belongs to chunk i /
// 8.
ChunkMesh MakeChunkMesh()
{
    ChunkMesh m;
    for (uint32_t c = 0; c < 2; ++c)
        for (int k = 0; k < 8; ++k) {
            // The bits of k choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z.
            // For chunk 1 and k = 5 the corner is (3.5, 0.5, 0.5).
            m.positions.push_back({m.centres[c][0] + ((k & 1) ? 0.5f : -0.5f), m.centres[c][1] + ((k & 2) ? 0.5f : -0.5f),
                                   m.centres[c][2] + ((k & 4) ? 0.5f : -0.5f), 1.0f});
            m.chunkIndex.push_back(c);
        }
    return m;
}

// The vertex carried by a record at position p with rotation (pitch a,
// heading b, bank c) and scale s, about the chunk centre, identity parent.
ChunkV3 ChunkCarry(const ChunkF4& v, const ChunkF4& centre, const ChunkV3& p, const ChunkV3& r, const ChunkV3& s)
{
    const float a = r[0], b = r[1], c = r[2];
    // The rows are the images of the chunk's x, y and z axes for a row vector: bank first, then
    // pitch, then heading. Each row carries its own scale factor, so scaling acts along the
    // chunk's axes before the turn. Zero angles and unit scale give the identity.
    const ChunkV3 rows[3] = {
        {s[0] * (std::cos(c) * std::cos(b) + std::sin(c) * std::sin(b) * std::sin(a)), s[0] * std::cos(a) * std::sin(c),
         s[0] * (-std::cos(c) * std::sin(b) + std::sin(c) * std::sin(a) * std::cos(b))},
        {s[1] * (-std::sin(c) * std::cos(b) + std::cos(c) * std::sin(b) * std::sin(a)), s[1] * std::cos(a) * std::cos(c),
         s[1] * (std::sin(c) * std::sin(b) + std::cos(c) * std::sin(a) * std::cos(b))},
        {s[2] * std::sin(b) * std::cos(a), -s[2] * std::sin(a), s[2] * std::cos(a) * std::cos(b)}};
    const float d[3] = {v[0] - centre[0], v[1] - centre[1], v[2] - centre[2]};
    ChunkV3 out{};
    // The offset from the centre is turned and scaled, then p is added in place of the centre. p
    // must therefore be the chunk's full new position, not just the distance it moved.
    for (int j = 0; j < 3; ++j) out[j] = d[0] * rows[0][j] + d[1] * rows[1][j] + d[2] * rows[2][j] + p[j];
    return out;
}

class ChunkEffectorDeformerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next line already uses m_context.
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    // Uploads the mesh, runs the deformer once and returns the positions read back from the GPU.
    // The mesh itself stays const, so callers can compare the result with its original positions.
    std::vector<ChunkF4> Deform(ChunkEffectorDeformerNode& deformer, const ChunkMesh& mesh, bool chunks = true)
    {
        // The element sizes must match the C++ types: 16 bytes for ChunkF4, 4 for a uint32_t
        // index. Only the positions, which are read back after the run, are made with the extra
        // true.
        Ref<D3D11::StructuredBuffer> positions(OC::Make(uint32_t(mesh.positions.size()), 16, mesh.positions.data(), true));
        Ref<D3D11::StructuredBuffer> index(OC::Make(uint32_t(mesh.chunkIndex.size()), 4, mesh.chunkIndex.data()));
        Ref<D3D11::StructuredBuffer> centres(OC::Make(uint32_t(mesh.centres.size()), 16, mesh.centres.data()));
        DeformerBuffers buffers;
        buffers.m_positions = positions;
        buffers.m_chunkIndex = index;
        // With chunks false only the centres are withheld; the chunk index is still bound, so the
        // missing centres alone must stop the deformer.
        buffers.m_chunkCentres = chunks ? centres.Get() : nullptr;
        deformer.DeformMesh(m_context.get(), buffers);
        return ReadStructuredBuffer<ChunkF4>(positions);
    }

    static void ConfigurePlain(Tessarine::Fwd::PlainMoEffectorNode& e, const ChunkV3& move, const ChunkV3& turn,
                               const ChunkV3& grow)
    {
        // An infinite falloff and a blend amount of 1 apply the effector in full to each chunk.
        // ChunkCarry has no weight, so any partial strength would break the comparison.
        e.m_falloffMode = ChunkEffector::kFalloffInfinite;
        e.m_spaceMode = ChunkEffector::kSpaceCloner;
        e.m_activeChannels = 7;
        e.m_blendAmount.SetValue(1.0f);
        e.SetEndTime(100000);
        for (int a = 0; a < 3; ++a) {
            // Adding a to the X constants relies on the X, Y and Z envelopes being consecutive.
            // The rotation envelopes below are named one by one, in the pitch, heading, bank order
            // that ChunkCarry reads.
            e.m_effectorEnvelopes[size_t(ChunkEffector::kPositionX + a)].SetValue(move[size_t(a)]);
            e.m_effectorEnvelopes[size_t(ChunkEffector::kScaleX + a)].SetValue(grow[size_t(a)]);
        }
        e.m_effectorEnvelopes[ChunkEffector::kRotationP].SetValue(turn[0]);
        e.m_effectorEnvelopes[ChunkEffector::kRotationH].SetValue(turn[1]);
        e.m_effectorEnvelopes[ChunkEffector::kRotationB].SetValue(turn[2]);
    }
};

TEST_F(ChunkEffectorDeformerGpuTest, UntouchedClonesGiveTheMeshBack)
{
    const ChunkMesh mesh = MakeChunkMesh();
    ChunkEffectorDeformerNode deformer;
    Tessarine::Scenegraph::Node notAnEffector;
    deformer.m_effectors.AddLink(&notAnEffector); // not an effector: skipped
    // The only link is skipped, so the records keep the chunk centres with no turn and unit scale.
    // The vertices still pass through the deformer's arithmetic, hence a small tolerance rather
    // than equality.
    const std::vector<ChunkF4> out = Deform(deformer, mesh);
    ASSERT_EQ(out.size(), mesh.positions.size());
    for (size_t i = 0; i < out.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[i][size_t(k)], mesh.positions[i][size_t(k)], 1e-6f) << i;
}

TEST_F(ChunkEffectorDeformerGpuTest, APlainEffectorMovesTurnsAndScalesEveryChunkAboutItsPosition)
{
    const ChunkMesh mesh = MakeChunkMesh();
    // Every axis and angle gets a different value, so swapped components would show up. The y
    // growth of 0 means a scale of 1, as growth is added to 1.
    const ChunkV3 move = {1, 2, -0.5f}, turn = {0.3f, 0.5f, -0.2f}, grow = {0.5f, 0, 0.25f};
    Tessarine::Fwd::PlainMoEffectorNode plain, disabled;
    ConfigurePlain(plain, move, turn, grow);
    // Were this effector applied, the vertices would be off by 50 on each axis, far outside the
    // tolerance.
    ConfigurePlain(disabled, {50, 50, 50}, {0, 0, 0}, {0, 0, 0});
    disabled.m_enabled = 0;
    ChunkEffectorDeformerNode deformer;
    deformer.m_effectors.AddLink(&disabled);
    deformer.m_effectors.AddLink(&plain);
    const std::vector<ChunkF4> out = Deform(deformer, mesh);
    for (size_t i = 0; i < out.size(); ++i) {
        const ChunkF4& c = mesh.centres[mesh.chunkIndex[i]];
        // The record's position is the centre plus the move: (-1, 2, -0.5) for chunk 0 and (4, 3,
        // -0.5) for chunk 1.
        const ChunkV3 p = {c[0] + move[0], c[1] + move[1], c[2] + move[2]};
        const ChunkV3 s = {1 + grow[0], 1 + grow[1], 1 + grow[2]};
        const ChunkV3 expected = ChunkCarry(mesh.positions[i], c, p, turn, s);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i][size_t(k)], expected[size_t(k)], 1e-5f) << i << "." << k;
        // Compared exactly, since moving a vertex must not disturb its w.
        EXPECT_EQ(out[i][3], 1.0f);
    }
}

TEST_F(ChunkEffectorDeformerGpuTest, AMeshWithoutChunkPositionsIsLeftAlone)
{
    const ChunkMesh mesh = MakeChunkMesh();
    Tessarine::Fwd::PlainMoEffectorNode plain;
    ConfigurePlain(plain, {1, 0, 0}, {0, 0, 0}, {0, 0, 0});
    ChunkEffectorDeformerNode deformer;
    deformer.m_effectors.AddLink(&plain);
    // Exact equality, because nothing may be written at all. The linked effector would shift x by
    // 1 if it ran.
    EXPECT_EQ(Deform(deformer, mesh, false), mesh.positions);
}

} // namespace
