// The depth-camera mesh emitter on the headless device, fed by a Kinect
// mesh node whose mesh buffers hold a fixture (a tilted quad, a triangle, a
// face naming a vertex past the buffer and a face past the count record):
// the 2D silhouette against a CPU rasterisation of the faces, the 3D
// density against the CPU distance to the faces with the slice and texel
// bounds of the distance pass, the mesh and emitter transforms, the last
// Kinect link as the source, and no link.
#include "fields/FieldTestSupport.h"
#include "support/FieldEmitterReference.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/FieldKinectMeshEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;
namespace OC = Tessarine::Fwd::ObjectCompute;
using Tessarine::Fwd::FieldKinectMeshEmitterNode;
using Tessarine::Fwd::KinectMeshNode;
using V3 = std::array<float, 3>;

namespace {

// A face record with this value as its fourth index is a triangle; any other fourth index makes it
// a quad.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The mesh is moved by 0.2 in x and the emitter scaled by 2, so the results match only if both
// transforms are applied. A change here carries through to the stored positions and both matrices
// in SetUp, while the corners stay in emitter space.
constexpr float kMeshShiftX = 0.2f, kEmitterScale = 2.0f;

// Corners in the emitter's space: a quad tilted in depth and a triangle;
// the last three only serve the face that lies past the count.
const V3 kCorners[] = {{-0.6f, -0.5f, -0.2f}, {0.1f, -0.5f, -0.2f}, {0.1f, 0.4f, 0.3f}, {-0.6f, 0.4f, 0.3f},
                       {0.3f, 0.2f, 0.5f},    {0.8f, 0.2f, 0.5f},   {0.55f, 0.7f, 0.5f}, {0.5f, -0.9f, 0.0f},
                       {0.9f, -0.9f, 0.0f},   {0.9f, -0.5f, 0.0f}};
// There are ten corners, so index 99 lies past the position buffer and that face must leave no
// mark. The fourth face is well formed and would show up as a triangle at the lower right if the
// count of 3 were ignored.
const uint32_t kFaces[4][4] = {{0, 1, 2, 3}, {4, 5, 6, kNone}, {0, 1, 99, kNone}, {7, 8, 9, kNone}};
constexpr uint32_t kFaceCount = 3;

// The triangles each usable face stands for (the quad's strip 1, 0, 2, 3).
std::vector<std::array<V3, 3>> Triangles()
{
    // The first two triangles wind in opposite directions. That is harmless here because Inside2D
    // looks for mixed signs, not for a particular sign.
    return {{kCorners[1], kCorners[0], kCorners[2]}, {kCorners[0], kCorners[2], kCorners[3]},
            {kCorners[4], kCorners[5], kCorners[6]}};
}

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Mad(const V3& a, const V3& d, float t) { return {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t}; }

// Distance from p to the triangle, by brute force over its plane and edges.
float TriangleDistance(const V3& p, const V3& a, const V3& b, const V3& c)
{
    // Distance to one edge: p is projected onto the line and t is clamped to 0..1, so a point
    // beyond an end measures to that end. The floor of 1e-20 keeps a zero-length edge from
    // dividing by zero; t is then 0 and the distance is the one to s.
    auto segment = [&](const V3& s, const V3& e) {
        const V3 d = Sub(e, s);
        const float t = std::clamp(Dot(Sub(p, s), d) / std::max(Dot(d, d), 1e-20f), 0.0f, 1.0f);
        const V3 q = Sub(p, Mad(s, d, t));
        return std::sqrt(Dot(q, q));
    };
    // The edges give the answer whenever p projects outside the triangle; the plane distance below
    // can only lower it.
    float best = std::min({segment(a, b), segment(b, c), segment(c, a)});
    const V3 ab = Sub(b, a), ac = Sub(c, a);
    const V3 n = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    const float nn = Dot(n, n);
    // nn is the squared length of the normal, and den below equals it mathematically. Skipping a
    // triangle without area therefore also avoids the division by den.
    if (nn > 1e-20f) {
        // h is measured in lengths of n, which is not normalised, so the true distance is |h| x
        // sqrt(nn). With n = (0, 0, 2) and p 3 above the plane, h = 6 / 4 = 1.5 and the distance
        // is 1.5 x 2 = 3.
        const float h = Dot(Sub(p, a), n) / nn;
        const V3 q = Mad(p, n, -h);
        // Barycentric inside test of the projection.
        const V3 v0 = ab, v1 = ac, v2 = Sub(q, a);
        const float d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1), d20 = Dot(v2, v0), d21 = Dot(v2, v1);
        const float den = d00 * d11 - d01 * d01;
        const float v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
        // v and w are the weights of b and c; the weight of a is 1 - v - w, hence the third
        // condition. Points exactly on an edge count as inside.
        if (v >= 0 && w >= 0 && v + w <= 1) best = std::min(best, std::fabs(h) * std::sqrt(nn));
    }
    return best;
}

// Maps the emitter's -1..1 cube to 0..1 without flipping y: corner (-0.6, -0.5, -0.2) becomes
// (0.2, 0.25, 0.4). The 2D test does flip y, because its rows run downwards.
V3 Texture(const V3& e) { return {e[0] * 0.5f + 0.5f, e[1] * 0.5f + 0.5f, e[2] * 0.5f + 0.5f}; }

// The distance volume the 3D emit builds: per face, the texels of its
// texture-space rectangle (one texel wider) in the slices two either side.
std::vector<float> CpuDistances(int w, int h, int d)
{
    // 1000 marks a texel that no face reaches. It is large enough for the density to come out as
    // 0, and the 3D test counts these texels by the same value.
    std::vector<float> out(size_t(w * h * d), 1000.0f);
    // Only the two usable faces are listed, so a mark left by either of the other two makes the
    // comparison fail.
    const std::vector<std::array<uint32_t, 4>> faces = {{0, 1, 2, 3}, {4, 5, 6, kNone}};
    for (const auto& f : faces) {
        const bool triangle = f[3] == kNone;
        V3 t[4];
        // A triangle repeats its third corner as the fourth. The bounds loop can then take four
        // corners for both kinds of face, and kNone is never used as an index.
        for (int k = 0; k < 4; ++k) t[k] = Texture(kCorners[(k == 3 && triangle) ? f[2] : f[size_t(k)]]);
        V3 lo = t[0], hi = t[0];
        for (int k = 1; k < 4; ++k)
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], t[k][a]), hi[a] = std::max(hi[a], t[k][a]);
        // With 16 slices the quad spans z 0.4 to 0.65, that is slices 6 to 10, widened to 4 to 12.
        // The triangle lies flat at 0.75, slice 12, and so covers 10 to 14. The clamps keep the
        // range inside the volume.
        const int first = std::max(int(std::floor(lo[2] * d)) - 2, 0);
        const int last = std::min(int(std::floor(hi[2] * d)) + 2, d - 1);
        for (int s = first; s <= last; ++s)
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    // Columns and rows are sampled at texel centres, but a slice stands for s / d
                    // without the half step. Adding one would shift all distances by half a slice.
                    const V3 p = {(c + 0.5f) / w, (r + 0.5f) / h, float(s) / d};
                    if (p[0] < lo[0] - 1.0f / w || p[0] > hi[0] + 1.0f / w || p[1] < lo[1] - 1.0f / h ||
                        p[1] > hi[1] + 1.0f / h)
                        continue;
                    float dist = TriangleDistance(p, t[0], t[1], t[2]);
                    // The quad is split along the diagonal from corner 0 to corner 2, the same one
                    // that Triangles uses.
                    if (!triangle) dist = std::min(dist, TriangleDistance(p, t[0], t[2], t[3]));
                    float& kept = out[size_t((s * h + r) * w + c)];
                    // Faces overlap in slices, so the nearer one wins whatever the order of the
                    // faces.
                    kept = std::min(kept, dist);
                }
    }
    return out;
}

// Signed area test of the 2D point against a triangle's edges: +1 clearly
// inside, -1 clearly outside, 0 within a margin of an edge.
int Inside2D(float x, float y, const std::array<V3, 3>& t, float margin)
{
    float minimum = 1e30f;
    bool negative = false, positive = false;
    for (int k = 0; k < 3; ++k) {
        const V3& a = t[size_t(k)];
        const V3& b = t[size_t((k + 1) % 3)];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        // Dividing by the edge length turns the cross product into a signed distance from the
        // edge's line, so the margin is in the units of the points. The line runs on past the
        // edge's ends, so a point far from the triangle can also come back as 0.
        const float side = (ex * (y - a[1]) - ey * (x - a[0])) / std::sqrt(ex * ex + ey * ey);
        minimum = std::min(minimum, std::fabs(side));
        (side < 0 ? negative : positive) = true;
    }
    if (minimum < margin) return 0;
    // Inside, all three signs agree, whichever way the triangle winds; mixed signs mean outside.
    return negative && positive ? -1 : 1;
}

class FieldKinectMeshEmitterGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_mesh = std::make_unique<KinectMeshNode>();
        m_empty = std::make_unique<KinectMeshNode>();
        m_emitter = std::make_unique<FieldKinectMeshEmitterNode>();
        // Mesh positions: emitter point x scale - the mesh's shift.
        std::vector<float> positions;
        // Each position is four floats, matching the stride of 16 bytes passed below. Corner 0 has
        // x = -0.6 x 2 - 0.2 = -1.4; the mesh matrix takes it to -1.2 and the emitter's inverse
        // scale back to -0.6.
        for (const V3& e : kCorners)
            for (float v : {e[0] * kEmitterScale - kMeshShiftX, e[1] * kEmitterScale, e[2] * kEmitterScale, 1.0f})
                positions.push_back(v);
        // The vertex colours are deliberately unlike the white source that the expected values
        // blend in, so a vertex colour reaching the field can be noticed.
        const std::vector<uint32_t> colours(std::size(kCorners), 0xFF00FF00u);
        const uint32_t count[4] = {kFaceCount, 0, 0, 0};
        m_mesh->m_positions = Upload(uint32_t(std::size(kCorners)), 16, positions.data());
        m_mesh->m_colours = Upload(uint32_t(std::size(kCorners)), 4, colours.data());
        // All four faces are uploaded although the count record says 3, which leaves a real record
        // behind the count.
        m_mesh->m_faces = Upload(4, 16, kFaces);
        m_mesh->m_faceCount = Upload(4, 4, count);
        m_mesh->m_worldMatrix.SetIdentity();
        // The translation sits in the fourth row of the matrix.
        m_mesh->m_worldMatrix.m[3][0] = kMeshShiftX;
        // This node gets no buffers and serves as the Kinect node without a mesh in the link test.
        m_empty->m_worldMatrix.SetIdentity();
        m_emitter->m_worldMatrix.SetIdentity();
        for (int i = 0; i < 3; ++i) m_emitter->m_worldMatrix.m[i][i] = kEmitterScale;
        // The amount is the source alpha in the expected values. The thickness of 10 gives the
        // full-density band of 0.002 x 10 = 0.02 in the 3D test.
        m_emitter->m_amount.SetValue(0.75f);
        m_emitter->m_depthThickness.SetValue(10.0f);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
    }
    // Borrowed fields and the nodes go before the base fixture is torn down. A test that emits
    // just one kind of field passes null for the other.
    void TearDown() override
    {
        Fwd::ReturnFieldTarget(m_target);
        Fwd::ReturnFieldVolume(m_volume);
        m_emitter.reset();
        m_mesh.reset();
        m_empty.reset();
        FieldGpuFixture::TearDown();
    }

    // A buffer of the render-target cache holding the data (the mesh node
    // gives its buffers back to the cache).
    static D3D11::StructuredBuffer* Upload(uint32_t count, uint32_t size, const void* data)
    {
        // The made buffer only carries the data into the borrowed one and is released again, so
        // the caller is left with the borrowed buffer alone.
        D3D11::StructuredBuffer* made = OC::Make(count, size, data);
        D3D11::StructuredBuffer* borrowed = OC::Borrow(count, size);
        if (made && borrowed) OC::Copy(borrowed, made);
        if (made) made->Release();
        return borrowed;
    }

    // Runs one emit on a fresh 32 x 32 target and reads it back. The result is empty if no target
    // could be borrowed, which the callers assert against.
    std::vector<FieldTexel> Emit2D(int blendMode)
    {
        Fwd::ReturnFieldTarget(m_target);
        m_target = Fwd::BorrowFieldTarget(32, 32, Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (!m_target) return {};
        // Starting from kDst gives uncovered texels a known value to be compared with.
        m_target->Clear(kDst[0], kDst[1], kDst[2], kDst[3]);
        m_emitter->m_blendMode = blendMode;
        m_emitter->Emit2D(m_context.get(), &m_target, nullptr);
        return ReadField(m_target);
    }

    std::vector<FieldTexel> Emit3D(int blendMode)
    {
        Fwd::ReturnFieldVolume(m_volume);
        m_volume = Fwd::BorrowFieldVolume(16, 16, 16, Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (!m_volume) return {};
        FillFieldVolume(m_volume, 0.25f);
        m_emitter->m_blendMode = blendMode;
        // The volume is passed by address, so the emitter may put another in its place; reading
        // m_volume afterwards gets the current one.
        m_emitter->Emit3D(m_context.get(), &m_volume, nullptr);
        return ReadField(m_volume);
    }

    // Four different values, so that mixed-up channels do not cancel out in the comparison.
    static constexpr FieldReference::Float4 kDst{0.2f, 0.4f, 0.6f, 0.5f};
    std::unique_ptr<KinectMeshNode> m_mesh, m_empty;
    std::unique_ptr<FieldKinectMeshEmitterNode> m_emitter;
    D3D11::RenderTarget* m_target = nullptr;
    D3D11::VolumeTexture* m_volume = nullptr;
};

TEST_F(FieldKinectMeshEmitterGpuTest, TheFacesSilhouetteFillsA2DFieldThroughTheBlendMode)
{
    m_emitter->m_kinectMesh.AddLink(m_mesh.get());
    ASSERT_EQ(m_emitter->GetSource(), m_mesh.get());
    for (int mode : {0, 1, 2}) {
        const std::vector<FieldTexel> field = Emit2D(mode);
        ASSERT_EQ(field.size(), 32u * 32u);
        const FieldReference::Float4 covered = FieldReference::Blend(mode, {1, 1, 1, 0.75f}, kDst);
        int checked = 0, off = 0;
        std::string first;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                // Pixel centres in -1..1 with row 0 at the top: column 0 gives x = -0.96875 and
                // row 0 gives y = 0.96875.
                const float x = 2.0f * (c + 0.5f) / 32 - 1, y = 1 - 2.0f * (r + 0.5f) / 32;
                // -1 is outside every triangle, 0 too close to an edge line to tell, 1 covered.
                // Covered wins in either order: (0.55, 0.4) lies on the extended top edge of the
                // quad but well inside the single triangle.
                int state = -1;
                for (const auto& t : Triangles()) {
                    const int in = Inside2D(x, y, t, 1.0f / 32);
                    if (in == 1) state = 1;
                    else if (in == 0 && state != 1) state = 0;
                }
                if (state == 0) continue; // on an edge: the rasteriser's call
                const FieldReference::Float4& want = state == 1 ? covered : kDst;
                ++checked;
                for (int ch = 0; ch < 4; ++ch)
                    if (std::fabs(field[size_t(r * 32 + c)][size_t(ch)] - want[size_t(ch)]) > 4e-3f) {
                        if (off++ == 0)
                            first = "texel " + std::to_string(c) + "," + std::to_string(r) + " channel " +
                                    std::to_string(ch) + ": " + std::to_string(field[size_t(r * 32 + c)][size_t(ch)]);
                        // A texel counts once, however many of its channels differ.
                        break;
                    }
            }
        // Of 1024 pixels more than 700 must be decided, so the edge margin cannot quietly skip the
        // whole test.
        EXPECT_GT(checked, 700) << "mode " << mode;
        EXPECT_EQ(off, 0) << "mode " << mode << ", first " << first;
    }
}

TEST_F(FieldKinectMeshEmitterGpuTest, A3DFieldGetsTheDensityOfTheDistanceToTheFaces)
{
    m_emitter->m_kinectMesh.AddLink(m_mesh.get());
    const std::vector<FieldTexel> field = Emit3D(1);
    ASSERT_EQ(field.size(), 16u * 16u * 16u);
    const std::vector<float> distances = CpuDistances(16, 16, 16);
    int off = 0, dense = 0, untouched = 0;
    std::string first;
    for (size_t i = 0; i < distances.size(); ++i) {
        // Within 0.02 of a face the density is the full 0.75, then it falls off exponentially: at
        // 0.03 it is 0.75 x exp(-0.7), about 0.37.
        const float density =
            std::clamp(std::exp(-70.0f * std::max(distances[i] - 0.002f * 10.0f, 0.0f)) * 0.75f, 0.0f, 1.0f);
        const FieldReference::Float4 want = FieldReference::Blend(1, {1, 1, 1, density}, {0.25f, 0.25f, 0.25f, 0.25f});
        if (density > 0.7f) ++dense;
        if (distances[i] >= 1000.0f) ++untouched;
        // Half-float distances: the density moves by 70 x their rounding.
        const float tolerance = 6e-3f + 70.0f * density * std::max(distances[i], 0.0f) * 1e-3f;
        for (int ch = 0; ch < 4; ++ch)
            if (std::fabs(field[i][size_t(ch)] - want[size_t(ch)]) > tolerance) {
                if (off++ == 0)
                    first = "texel " + std::to_string(i) + " channel " + std::to_string(ch) + ": " +
                            std::to_string(field[i][size_t(ch)]) + " vs " + std::to_string(want[size_t(ch)]);
                break;
            }
    }
    EXPECT_EQ(off, 0) << first;
    EXPECT_GT(dense, 20) << "texels on the surface get the full amount";
    EXPECT_GT(untouched, 1000) << "texels beyond the faces' bounds keep nothing";
}

TEST_F(FieldKinectMeshEmitterGpuTest, OnlyTheLastKinectLinkIsTheSourceAndNoLinkEmitsNothing)
{
    const struct {
        const char* name;
        std::vector<KinectMeshNode*> links;
        bool emits;
    } cases[] = {
        {"no link", {}, false},
        {"mesh, then a node without a mesh", {m_mesh.get(), m_empty.get()}, false},
        {"a node without a mesh, then the mesh", {m_empty.get(), m_mesh.get()}, true},
    };
    for (const auto& c : cases) {
        // The emitter is shared by the cases, so links of the previous case have to go first.
        m_emitter->m_kinectMesh.ClearLinks();
        for (KinectMeshNode* node : c.links) m_emitter->m_kinectMesh.AddLink(node);
        for (bool volume : {false, true}) {
            const std::vector<FieldTexel> field = volume ? Emit3D(1) : Emit2D(1);
            // An empty read-back would count as unchanged and let the cases that expect no output
            // pass.
            ASSERT_FALSE(field.empty());
            const FieldReference::Float4 untouched =
                volume ? FieldReference::Float4{0.25f, 0.25f, 0.25f, 0.25f} : kDst;
            const bool changed = std::any_of(field.begin(), field.end(), [&](const FieldTexel& t) {
                for (int ch = 0; ch < 4; ++ch)
                    if (std::fabs(t[size_t(ch)] - untouched[size_t(ch)]) > 4e-3f) return true;
                return false;
            });
            // A mesh followed by a node without one must emit nothing: there is no falling back to
            // an earlier link.
            EXPECT_EQ(changed, c.emits) << c.name << (volume ? " (3D)" : " (2D)");
        }
    }
}

} // namespace
