// The 3D plasma deformer's kernel on the 4 x 4 grid against its CPU
// reference: the three direction modes, spikiness, spike counts and time,
// the crest of 1.2, the clamp before the blend amount, the falloff,
// chunks moving rigidly, and a displacement amount that is not a number.
#include "SurfaceDeformerTestSupport.h"

#include "core/math/Matrix44.h"
#include "fwd/deformers/SpikeDeformerNode.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::SpikeDeformerNode;

namespace {

namespace R = TessTest::DeformReference;

// Each case gives every member, as there are no defaults. A spike count multiplies a coordinate
// before the sine, so a count of 0 makes that axis's wave the same everywhere.
struct SpikeCase {
    const char* name;
    int mode;
    float amount, spikes[3], spikiness, maxDisplacement, blend, time;
    bool falloff;
    float falloffRange;
    R::M4 world;
};

// Flattens row by row, so row 2, the Z axis read in SpikeReference, lies at 8 to 10 and the
// translation of "moved" at 12 to 14.
R::M4 SpikeMatrix(const Tessarine::Core::Matrix44& m)
{
    R::M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.m[r][c];
    return out;
}

// The kernel on the CPU: deformer space = the world matrix, falloff in the
// deformer's own space (no falloff node, identity parent).
std::vector<R::F4> SpikeReference(const SpikeCase& c, const SurfaceMesh& mesh)
{
    Tessarine::Core::Matrix44 world;
    std::memcpy(&world.m[0][0], c.world.data(), sizeof(float) * 16);
    const R::M4 inverse = SpikeMatrix(Tessarine::Core::MatrixInverse(nullptr, world));
    R::Falloff f;
    f.transform = inverse;
    f.enabled = c.falloff;
    f.range = c.falloffRange;
    std::vector<R::F4> out = mesh.positions;
    for (size_t i = 0; i < out.size(); ++i) {
        // With chunks, every vertex takes its chunk centre for its own position, so all vertices
        // of a chunk get the same delta. The normal is then the direction from the origin to that
        // centre.
        const bool chunked = !mesh.chunkIndex.empty();
        const R::F3 p = chunked ? R::Xyz(mesh.chunkCentres[mesh.chunkIndex[i]]) : R::Xyz(mesh.positions[i]);
        const R::F3 n = chunked ? R::Normalize(p) : R::Normalize(R::Xyz(mesh.normals[i]));
        const R::F3 q = R::MulPoint(p, c.world);
        R::F3 d = n;
        // Undoing the world matrix gives p again, so the spherical direction is p normalised; the
        // push is nevertheless added to q, in deformer space.
        if (c.mode == 1) d = R::Normalize(R::MulPoint(q, inverse));
        if (c.mode == 2) d = R::Normalize({inverse[8], inverse[9], inverse[10]});
        float plasma = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // Each wave runs from 0 to 1, and a higher spikiness narrows it: at the middle value
            // 0.5 a spikiness of 2 leaves 0.25 and one of 40 practically nothing. Three waves at 1
            // times 0.4 give the crest of 1.2.
            const float b = 0.5f * std::sin(q[k] * c.spikes[k] + c.time) + 0.5f;
            plasma += b > 0.0f ? std::pow(b, c.spikiness) : 0.0f;
        }
        plasma *= 0.4f;
        // In "clamped, then blended" all waves are at their crest: 10 * 1.2 = 12 is limited to
        // 0.5, then halved to 0.25. Blending first would give 0.5.
        const float a = std::fmin(std::fmax(c.amount * R::FalloffCurve(f, p) * plasma, -c.maxDisplacement), c.maxDisplacement);
        const R::F3 moved = R::MulPoint(R::Add(q, R::Scale(d, a * c.blend)), inverse);
        const R::F3 delta = R::Sub(moved, p);
        // Tiny moves are left out, so rounding on the way through the matrix and back does not
        // shift a vertex that has no push.
        if (R::Length(delta) > 0.000001f)
            for (int k = 0; k < 3; ++k) out[i][k] += delta[k];
    }
    return out;
}

class SpikeDeformerGpuTest : public SurfaceDeformerGpuFixture {
protected:
    void Apply(SpikeDeformerNode& node, const SpikeCase& c)
    {
        // Defaults comes first because the case's values have to replace what it sets.
        Defaults(node, m_context.get());
        std::memcpy(&node.m_worldMatrix.m[0][0], c.world.data(), sizeof(float) * 16);
        node.m_displacementDirection = c.mode;
        node.m_displacementAmount.SetValue(c.amount);
        node.m_numSpikesX.SetValue(c.spikes[0]);
        node.m_numSpikesY.SetValue(c.spikes[1]);
        node.m_numSpikesZ.SetValue(c.spikes[2]);
        node.m_spikiness.SetValue(c.spikiness);
        node.m_maxDisplacement.SetValue(c.maxDisplacement);
        node.m_blendAmount.SetValue(c.blend);
        node.m_falloffEnabled = c.falloff ? 1 : 0;
        node.m_falloffRange.SetValue(c.falloffRange);
        // SpikeReference gives its falloff no inner range or curve power, so both are pinned here.
        node.m_falloffInnerRange.SetValue(0.0f);
        node.m_falloffCurvePower.SetValue(1.0f);
        node.SetAnimationTime(c.time);
    }
};

TEST_F(SpikeDeformerGpuTest, KernelMatchesTheReference)
{
    // A turn about z with cosine 0.8 and sine 0.6 plus a translation: lengths are kept, so a push
    // has the same size on both sides of the matrix.
    const R::M4 moved = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0.2f, -0.3f, 0.5f, 1};
    const SpikeCase cases[] = {
        {"normal", 0, 0.3f, {3, 2, 1}, 2.0f, 10.0f, 1.0f, 0.7f, false, 20.0f, R::Identity4()},
        {"spherical, moved", 1, 0.25f, {1, 4, 2}, 3.0f, 10.0f, 1.0f, 1.3f, false, 20.0f, moved},
        {"planar, moved", 2, -0.4f, {2, 2, 2}, 1.0f, 10.0f, 0.8f, 0.2f, false, 20.0f, moved},
        {"falloff", 0, 0.5f, {3, 3, 3}, 2.0f, 10.0f, 1.0f, 0.0f, true, 2.0f, R::Identity4()},
        {"clamped, then blended", 0, 10.0f, {0, 0, 0}, 1.0f, 0.5f, 0.5f, 1.5707964f, false, 20.0f, R::Identity4()},
        {"flat spikes", 0, 0.2f, {5, 5, 5}, 40.0f, 10.0f, 1.0f, 0.0f, false, 20.0f, R::Identity4()},
    };
    for (const SpikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpikeDeformerNode node;
        Apply(node, c);
        const SurfaceMesh mesh;
        ExpectPointsNear(Deform(node, mesh), SpikeReference(c, mesh), 2e-5f, c.name);
    }
}

TEST_F(SpikeDeformerGpuTest, CrestsReachOnePointTwoAndChunksMoveRigidly)
{
    // No spikes on any axis and time pi / 2: every wave at its crest.
    SpikeDeformerNode node;
    SpikeCase crest = {"crest", 0, 1.0f, {0, 0, 0}, 5.0f, 10.0f, 1.0f, 1.5707964f, false, 20.0f, R::Identity4()};
    Apply(node, crest);
    const SurfaceMesh mesh;
    const std::vector<R::F4> moved = Deform(node, mesh);
    // Spikiness does not matter at the crest, since 1 to the 5th is 1.
    for (size_t i = 0; i < moved.size(); ++i) EXPECT_NEAR(moved[i][1], 1.2f, 1e-5f) << i;

    // Two chunks: each vertex moves by its chunk centre's push.
    SurfaceMesh chunked;
    chunked.chunkIndex.resize(16);
    for (uint32_t i = 0; i < 16; ++i) chunked.chunkIndex[i] = i < 8 ? 0 : 1;
    chunked.chunkCentres = {{0.5f, 1.0f, -1.0f, 0.0f}, {-0.3f, 0.2f, 1.0f, 0.0f}};
    SpikeCase c = {"chunks", 0, 0.3f, {3, 2, 1}, 2.0f, 10.0f, 1.0f, 0.7f, false, 20.0f, R::Identity4()};
    SpikeDeformerNode chunks;
    Apply(chunks, c);
    chunks.m_vertexSourceMode = 1;
    const std::vector<R::F4> got = Deform(chunks, chunked);
    ExpectPointsNear(got, SpikeReference(c, chunked), 2e-5f, "chunks");
    // Checked without the reference: the vertices of the first chunk share one displacement.
    for (uint32_t i = 1; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][k] - chunked.positions[i][k], got[0][k] - chunked.positions[0][k], 1e-5f);
}

TEST_F(SpikeDeformerGpuTest, AnAmountThatIsNotANumberMovesNothing)
{
    SpikeDeformerNode node;
    SpikeCase c = {"nan", 0, std::nanf(""), {3, 2, 1}, 2.0f, 10.0f, 1.0f, 0.7f, false, 20.0f, R::Identity4()};
    Apply(node, c);
    LogCapture log;
    const SurfaceMesh mesh;
    // Compared with the mesh itself, since SpikeReference would turn the bad amount into a full
    // push: fmax passes over the NaN and gives -10.
    ExpectPointsNear(Deform(node, mesh), mesh.positions, 0.0f, "not a number");
    Deform(node, mesh);
    int records = 0;
    for (const LogRecord& r : log.Records()) records += r.file == "Deformers\\BaseObjectDeformerNode";
    EXPECT_EQ(records, 1) << "one record for the bad amount";
    // A huge amount is clamped by "Max Displacement".
    c.amount = 1e30f;
    c.maxDisplacement = 0.25f;
    Apply(node, c);
    for (const R::F4& p : Deform(node, mesh)) EXPECT_LE(std::fabs(p[1]), 0.25f + 1e-6f);
}

} // namespace
