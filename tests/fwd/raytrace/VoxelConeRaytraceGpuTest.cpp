// Voxel cone raytracer: its inputs, envelopes and cone table; a box
// voxelised slice by slice against a CPU voxeliser; the occlusion and colour
// trees against CPU builds of each level from the level below; the debug
// view's cube counts; the occlusion cones of a concave corner, traced
// in a deferred frame, against a CPU march through the read-back tree; the
// glossy cones of a mirror floor and the diffuse cones of a buffer of
// points against CPU marches through the read-back colour trees; and the
// colour trees' first level splatted from a point cache.

#include "FwdTestSupport.h"

#include "core/math/MatrixFunctions.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/raytrace/VoxelConeRaytraceNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::VoxelConeRaytraceNode;
using Vec4 = std::array<float, 4>;

namespace {

// An unsigned small float of `mantissa` bits and a 5-bit exponent.
float SmallFloat(uint32_t bits, uint32_t mantissa)
{
    // The value has no sign bit: the five exponent bits sit above the mantissa. An exponent of 0
    // gives a denormal without the implied one, scaled by 2^-14. With 6 mantissa bits, 0x3C0
    // splits into e = 15 and m = 0 and reads 1.0. An exponent of 31 is decoded as an ordinary
    // number, not as infinity.
    const uint32_t e = bits >> mantissa, m = bits & ((1u << mantissa) - 1);
    const float f = float(m) / float(1u << mantissa);
    return e == 0 ? std::ldexp(f, -14) : std::ldexp(1.0f + f, int(e) - 15);
}

// A level of a tree read back as RGBA.
struct TreeLevel {
    // Voxels per side. At the default of 0, At finds each index out of range and returns zeros
    // without touching the empty vector.
    uint32_t n = 0;
    std::vector<Vec4> texels;
    Vec4 At(int x, int y, int z) const
    {
        // Outside reads as empty space instead of clamping to the border. The level rules ask for
        // index -1 beside the low faces, and Trilinear goes past either side when a cone leaves
        // the grid.
        if (x < 0 || y < 0 || z < 0 || x >= int(n) || y >= int(n) || z >= int(n)) return {0, 0, 0, 0};
        // x runs fastest, then y, then z, the order in which the volume is read back. The cast
        // widens the product before it can overflow an int.
        return texels[(size_t(z) * n + y) * n + x];
    }
};

// The tent across a level's two other axes about the first voxel of a pair.
constexpr float kTent[3] = {0.125f, 0.25f, 0.125f};

// Component a of the unit vector along `axis`, so the callers can build an offset along a chosen
// axis without branching on it.
int Step(int axis, int a) { return axis == a ? 1 : 0; }

// The occlusion tree's rule for one voxel of the level above `below`.
Vec4 OcclusionMip(const TreeLevel& below, int x, int y, int z)
{
    // The fourth channel is a constant 1, as ReadLevel fills it for a format that stores no alpha.
    // The comparisons look at the first three.
    Vec4 out{0, 0, 0, 1};
    for (int a = 0; a < 3; ++a) {
        // The two axes across the pair, taken cyclically: for a = 1 they are 2 and 0. Each channel
        // is filtered along its own axis, so the three results come from different voxel pairs.
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                int p[3] = {2 * x, 2 * y, 2 * z};
                for (int c = 0; c < 3; ++c) p[c] += du * Step(u, c) + dv * Step(v, c);
                const float first = below.At(p[0], p[1], p[2])[a];
                const float second = below.At(p[0] + Step(a, 0), p[1] + Step(a, 1), p[2] + Step(a, 2))[a];
                // The larger of the pair survives, so a one-voxel wall does not thin out as levels
                // get coarser. The tent sums to 0.5 per axis, hence the factor 4: centre 0.25,
                // four sides of 0.125 and four corners of 0.0625 add up to 1.
                out[a] += kTent[du + 1] * kTent[dv + 1] * 4.0f * std::max(first, second);
            }
    }
    return out;
}

// Colour tree i's rule: the pair along the axis composited front to back,
// premultiplied and tent-averaged, times the boost.
Vec4 ColourMip(const TreeLevel& below, uint32_t i, float boost, int x, int y, int z)
{
    // The tree index packs axis and sign: i >> 1 is the axis and bit 0 set means positive. Tree 0
    // is -X, tree 3 is +Y and tree 5 is +Z.
    const int a = int(i >> 1), u = (a + 1) % 3, v = (a + 2) % 3;
    const bool positive = (i & 1) != 0;
    Vec4 out{0, 0, 0, 0};
    for (int du = -1; du <= 1; ++du)
        for (int dv = -1; dv <= 1; ++dv) {
            int f[3] = {2 * x, 2 * y, 2 * z};
            // The front voxel of the pair depends on the tree's sign: for a positive tree it is 2x
            // and the back one 2x + 1, for a negative tree the other way round. Swapping them
            // changes the colour whenever the front is partly transparent, but not the alpha,
            // which is a maximum.
            for (int c = 0; c < 3; ++c) f[c] += du * Step(u, c) + dv * Step(v, c) + (positive ? 0 : Step(a, c));
            int s[3];
            for (int c = 0; c < 3; ++c) s[c] = f[c] + (positive ? 1 : -1) * Step(a, c);
            const Vec4 front = below.At(f[0], f[1], f[2]), back = below.At(s[0], s[1], s[2]);
            const float w = kTent[du + 1] * kTent[dv + 1] * 4.0f, alpha = std::max(front[3], back[3]);
            // The back colour shows through by 1 - front alpha, then the pair's alpha scales the
            // result. A front of 1 with alpha 0.5 before a back of 0 with alpha 1 gives 0.5 x 1.
            // The boost scales colour and leaves alpha alone, so a boosted level gets brighter
            // without becoming more opaque.
            for (int c = 0; c < 3; ++c) out[c] += (back[c] + (front[c] - back[c]) * front[3]) * alpha * w * boost;
            out[3] += alpha * w;
        }
    return out;
}

float Hash(uint32_t n)
{
    // Integer noise that relies on unsigned wrap-around. The same n gives the same value, which
    // makes a march repeatable for a given seed.
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    // The top bit is masked off and the rest divided by 2^31, giving 0 to 1. The largest integers
    // round up in the conversion to float, so exactly 1 is possible.
    return float(n & 0x7FFFFFFFu) / 2147483648.0f;
}

// A tree level sampled as the trace passes do: trilinear, 0 outside.
Vec4 Trilinear(const TreeLevel& level, const float g[3])
{
    float f[3];
    int base[3];
    for (int a = 0; a < 3; ++a) {
        // Texel centres lie at half-integers, hence the 0.5. On a level of 4 voxels, g = 0.5 gives
        // t = 1.5, an even blend of voxels 1 and 2.
        const float t = g[a] * float(level.n) - 0.5f;
        // A true floor is needed, since a plain cast rounds towards zero. At g = 0, t is -0.5 and
        // the base must be -1 with a fraction of 0.5, which fades the border voxel into the empty
        // outside.
        base[a] = int(std::floor(t));
        f[a] = t - float(base[a]);
    }
    Vec4 out{0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // Bit a of the corner number picks the lower or upper voxel along axis a, and the weight
        // is the product of the three matching fractions. The eight weights sum to 1.
        float w = 1.0f;
        int p[3];
        for (int a = 0; a < 3; ++a) {
            const int bit = (corner >> a) & 1;
            p[a] = base[a] + bit;
            w *= bit ? f[a] : 1.0f - f[a];
        }
        const Vec4 v = level.At(p[0], p[1], p[2]);
        for (int c = 0; c < 4; ++c) out[c] += w * v[c];
    }
    return out;
}

// The occlusion cones of a surface point, marched on the CPU through the
// tree's levels: the mean sky the six cones let through.
float CpuOcclusionLight(const std::vector<TreeLevel>& levels, const float p[3], const float n[3], uint32_t seed,
                        float k, float startOffset, float maxDistance)
{
    // Distances are in grid space, where the whole grid spans 0..1, so the narrowest cone is half
    // a voxel wide. For 64 voxels that is 0.0078125, and the upper limit of 1/32 then caps the
    // level at log2(4) = 2. The clamps below need the minimum not to exceed the maximum, which
    // means at least 16 voxels a side.
    const float minDiameter = 0.5f / float(levels[0].n), maxDiameter = 0.03125f;
    const auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int a = 0; a < 3; ++a) v[a] /= l;
    };
    const auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    // The helper axis must not be parallel to the normal, or the cross product would vanish and
    // normalise would divide by zero. Normals close to the y axis use z, the others use y.
    const float up[3] = {0, std::fabs(n[1]) > 0.9f ? 0.0f : 1.0f, std::fabs(n[1]) > 0.9f ? 1.0f : 0.0f};
    float t[3], b[3];
    // The order of the operands fixes which way the ring of cones is turned about the normal. For
    // n = (0, 0, -1), t becomes (1, 0, 0) and b becomes (0, -1, 0).
    cross(n, up, t);
    normalise(t);
    cross(n, t, b);
    normalise(b);
    // Where the five slanted cones lean along t and b, beside half the normal. The first is (0,
    // 0.866) with 0.5 along n, which is 60 degrees off the normal. The sums do not all have unit
    // length, so each direction is normalised before use.
    const float offsets[5][2] = {{0.0f, 0.866f}, {0.823639f, 0.267617f}, {0.59f, -0.7006f}, {-0.509f, -0.7006f},
                                 {-0.823639f, 0.267617f}};
    float light = 0.0f;
    for (int c = 0; c < 6; ++c) {
        float d[3];
        for (int a = 0; a < 3; ++a) d[a] = c == 0 ? n[a] : 0.5f * n[a] + offsets[c - 1][0] * t[a] + offsets[c - 1][1] * b[a];
        normalise(d);
        // Each cone owns 20 consecutive seeds, one per step, so no two cones of a point share
        // their jitter: cone 1 uses seed + 20 to seed + 39.
        const uint32_t coneSeed = seed + uint32_t(c == 0 ? 0 : 20 * c);
        // The march starts a little way out so that the surface does not occlude itself. With k =
        // 0.5, an offset of 2 and 64 voxels, the first distance is 0.0078125, one minimum
        // diameter.
        float o = 0.0f, distance = k * startOffset * minDiameter;
        for (uint32_t step = 0; step < 20; ++step) {
            const float diameter = std::clamp(k * distance, minDiameter, maxDiameter);
            // Each doubling of the cone's width moves one level up the tree. The max keeps the
            // logarithm from going below 0 should the ratio round to just under 1.
            const float level = std::log2(std::max(diameter / minDiameter, 1.0f));
            // A step is as long as the cone is wide, stretched by jitter that grows with level and
            // width. At level 0 the jitter term is zero and the steps are exactly one diameter.
            const float next = distance + diameter * (1.0f + Hash(coneSeed + step) * level * diameter);
            float x[3];
            // The sample is also lifted 0.01 along the normal, in grid units, so that slanted
            // cones clear the voxels of their own wall.
            for (int a = 0; a < 3; ++a) x[a] = p[a] + 0.01f * n[a] + d[a] * distance;
            const int l0 = std::min(int(level), int(levels.size()) - 1), l1 = std::min(l0 + 1, int(levels.size()) - 1);
            const Vec4 s0 = Trilinear(levels[size_t(l0)], x), s1 = Trilinear(levels[size_t(l1)], x);
            const float fl = level - float(l0);
            float s = 0.0f;
            // The three channels hold occlusion along x, y and z. Weighting them by the squared
            // direction, which sums to 1, gives what a ray in this direction meets: straight along
            // x it reads the first channel alone.
            for (int a = 0; a < 3; ++a) s += (s0[a] + (s1[a] - s0[a]) * fl) * d[a] * d[a];
            // The falloff is taken at the far end of the step, not at the sample. Whatever ends at
            // or past maxDistance counts for nothing, since 1 - reach^2 is 0 there.
            const float reach = std::clamp(next / maxDistance, 0.0f, 1.0f);
            // Front to back: each sample can cover what is still open, so o approaches 1 without
            // passing it. Two samples of 0.5 with no falloff give 0.5 and then 0.75.
            o += std::clamp(s, 0.0f, 1.0f) * (1.0f - reach * reach) * (1.0f - o);
            distance = next;
        }
        light += 1.0f - o;
    }
    // A plain mean over the six cones: 1 is fully open and 0 fully blocked. The slanted cones are
    // not weighted by their angle.
    return light / 6.0f;
}

using Tree = std::vector<TreeLevel>;

// A tree read at a fractional level, as the trace passes do: trilinear
// within the two levels about it, linear between them.
Vec4 SampleTree(const Tree& levels, const float x[3], float level)
{
    // Levels past the end fall back to the coarsest one. With last = 3 and level = 5, both indices
    // are 3 and the fraction is held at 1, so the read stays inside the vector.
    const int last = int(levels.size()) - 1;
    const int l0 = std::min(int(level), last), l1 = std::min(l0 + 1, last);
    const float f = std::min(level - float(l0), 1.0f);
    const Vec4 a = Trilinear(levels[size_t(l0)], x), b = Trilinear(levels[size_t(l1)], x);
    Vec4 out;
    for (int c = 0; c < 4; ++c) out[c] = a[c] + (b[c] - a[c]) * f;
    return out;
}

// A small vector that can be used by component or by axis number. Any index other than 0 and 1
// reads z, so callers must keep to 0..2.
struct ConeVec3 {
    float x, y, z;
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
ConeVec3 operator+(ConeVec3 a, ConeVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
ConeVec3 operator-(ConeVec3 a, ConeVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ConeVec3 operator*(ConeVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(ConeVec3 a, ConeVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
ConeVec3 Cross(ConeVec3 a, ConeVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The argument must not be the zero vector, since the length is divided by without a check.
ConeVec3 Normalise(ConeVec3 a) { return a * (1.0f / std::sqrt(Dot(a, a))); }

// The light a cone composites front to back through the trees `sample`
// reads (position, level), with the trace passes' steps and falloff.
template <class Sample>
Vec4 CpuColourCone(ConeVec3 start, ConeVec3 d, float k, float t, uint32_t steps, uint32_t seed, float minDiameter,
                   float maxDistance, Sample sample)
{
    // The first three channels gather light and the fourth the opacity met so far, which dims
    // everything behind it.
    Vec4 sum{0, 0, 0, 0};
    for (uint32_t step = 0; step < steps; ++step) {
        // Width, level and step length follow the same formulas as in CpuOcclusionLight, so both
        // marches visit the same distances for equal k, start and seed. The caller's minimum must
        // not exceed 0.03125.
        const float diameter = std::clamp(k * t, minDiameter, 0.03125f);
        const float level = std::log2(std::max(diameter / minDiameter, 1.0f));
        const float next = t + diameter * (1.0f + Hash(seed + step) * level * diameter);
        const ConeVec3 x = start + d * t;
        const float at[3] = {x.x, x.y, x.z};
        const Vec4 s = sample(at, level);
        const float reach = std::clamp(next / maxDistance, 0.0f, 1.0f), f = 1.0f - reach * reach;
        // The sampled colour is already multiplied by its alpha, so it is added without applying
        // alpha again. This has to come before the opacity is updated, or the sample would shade
        // itself.
        for (int c = 0; c < 3; ++c) sum[c] += s[c] * f * (1.0f - sum[3]);
        sum[3] += s[3] * f * (1.0f - sum[3]);
        t = next;
    }
    return sum;
}

// The diffuse bounce a grid-space point gathers from colour trees `trees`
// over the six axis passes, starting from `previous` and keeping 0.95 of
// the light after each pass, as the sample-buffer pass does.
ConeVec3 CpuDiffuseBufferLight(const Tree* trees, ConeVec3 p, ConeVec3 n, ConeVec3 albedo, ConeVec3 previous, uint32_t seed)
{
    // One width serves all six trees, which therefore have to share one resolution.
    const float minDiameter = 0.5f / float(trees[0][0].n);
    const ConeVec3 u = std::fabs(n.y) > 0.9f ? ConeVec3{0, 0, 1} : ConeVec3{0, 1, 0};
    const ConeVec3 t = Normalise(Cross(n, u)), b = Normalise(Cross(n, t));
    // The cone table is taken from the node itself, so this march checks how the cones are used
    // and not their directions. Its components run along the tangent, the normal and the
    // bitangent, in that order.
    float cones[10][4];
    VoxelConeRaytraceNode::MakeConeVectors(cones);
    ConeVec3 value = previous;
    for (uint32_t d = 0; d < 6; ++d) {
        // The pass looks along the axis opposite to its tree's facing: pass 0 goes along +X and
        // reads tree 0, which holds the surfaces facing -X, those that a cone heading +X meets
        // from the front.
        const float sign = (d & 1) ? -1.0f : 1.0f;
        const ConeVec3 axis{(d >> 1) == 0 ? sign : 0.0f, (d >> 1) == 1 ? sign : 0.0f, (d >> 1) == 2 ? sign : 0.0f};
        ConeVec3 sum{0, 0, 0};
        for (uint32_t c = 0; c < 10; ++c) {
            const ConeVec3 dir = Normalise(t * cones[c][0] + n * cones[c][1] + b * cones[c][2]);
            // How far the cone points along this pass's axis. Cones pointing away or nearly
            // sideways are skipped, while a slanted cone takes part in up to three passes, one for
            // each axis it leans along.
            const float w = std::max(Dot(axis, dir), 0.0f);
            if (w <= 0.05f) continue;
            // Cones further off the axis are wider: w = 1 gives 0.6, and from w = 1/3 downwards
            // the value is held at 1.
            const float k = std::clamp((2.0f - w) * 0.6f, 0.0f, 1.0f);
            // The start is lifted 0.005 along the normal and the march begins at a distance that
            // grows with k. Twelve seeds per cone match the twelve steps, so the cones' jitter
            // does not overlap.
            const Vec4 cone = CpuColourCone(p + n * 0.005f, dir, k, k * 2.0f * minDiameter, 12, seed + 12 * c, minDiameter, 1.0f,
                                            [&](const float x[3], float level) { return SampleTree(trees[d], x, level); });
            // A cone counts in full from w = 0.25 and fades below that: w = 0.1 contributes 0.4 of
            // its light.
            sum = sum + ConeVec3{cone[0], cone[1], cone[2]} * std::min(4.0f * w, 1.0f);
        }
        const ConeVec3 light{sum.x * 0.1f * albedo.x, sum.y * 0.1f * albedo.y, sum.z * 0.1f * albedo.z};
        // The decay applies after adding, so the order of the passes matters. Light from the first
        // pass is multiplied by 0.95 six times and keeps about 0.735, as does the previous value,
        // while light from the last pass keeps 0.95.
        value = (value + light) * 0.95f;
    }
    return value;
}

uint32_t HalfPair(float lo, float hi)
{
    // The first value goes in the low 16 bits and the second in the high ones, which is also how
    // the results are unpacked further down.
    return uint32_t(Tessarine::Core::FloatToHalf(lo)) | (uint32_t(Tessarine::Core::FloatToHalf(hi)) << 16);
}

// A count of `n` in a raw buffer, as the point buffers' count words are.
Tessarine::Core::Ref<D3D11::RawBuffer> MakeCount(uint32_t n)
{
    Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
    // An expectation and not an assertion, because gtest's fatal assertions return without a value
    // and cannot be used in a function that returns one.
    EXPECT_TRUE(count->Create(16, false, true));
    if (auto* words = static_cast<uint32_t*>(count->Lock())) {
        words[0] = n;
        words[1] = words[2] = words[3] = 0;
        count->Unlock();
    }
    return count;
}

// Owns the effect and the node for the tests below and turns volumes on the GPU into arrays the
// CPU rules can be run on. Tests pick the mode and the grid themselves after SetUp.
class VoxelConeRaytraceGpuTest : public FwdGpuFixture {
protected:
    // The base comes first because it provides the device that the effect needs. If the effect
    // cannot be created the assertion leaves m_node null, which TearDown allows for.
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_effect = Tessarine::Fwd::BaseShader::CreateFromEmbedded(VoxelConeRaytraceNode::kEffectName);
        ASSERT_TRUE(m_effect);
        m_node = std::make_unique<VoxelConeRaytraceNode>();
        m_node->SetEffect(m_effect.Get());
    }
    // Runs in the reverse order of SetUp: the node gives up its resources, then goes away, before
    // the effect whose raw pointer it was handed is dropped, and the device comes last.
    void TearDown() override
    {
        if (m_node) m_node->ReleaseFrameResources();
        m_node.reset();
        m_effect.Reset();
        FwdGpuFixture::TearDown();
    }

    std::vector<uint32_t> ReadWords(D3D11::VolumeTexture* volume)
    {
        // Reads the top level as one 32-bit word per voxel. Callers find a voxel at (z * n + y) *
        // n + x.
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    TreeLevel ReadLevel(D3D11::VolumeTexture* tree, uint32_t level)
    {
        TreeLevel out;
        // Each level halves the side, never going below 1: a width of 32 gives 4 at level 3.
        out.n = std::max(tree->GetDesc().Width >> level, 1u);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), tree->GetTexture(), level);
        const size_t count = size_t(out.n) * out.n * out.n;
        // The two kinds of tree are told apart by format: this packed one has three channels, and
        // anything else is taken as four half floats per voxel.
        if (tree->GetDesc().Format == Tessarine::Platform::Gpu::FORMAT_R11G11B10_FLOAT) {
            EXPECT_EQ(bytes.size(), count * 4);
            for (size_t i = 0; i < bytes.size() / 4; ++i) {
                uint32_t w;
                std::memcpy(&w, &bytes[i * 4], 4);
                // Red takes the low 11 bits, green the next 11 and blue the top 10. Blue has one
                // mantissa bit less and is the coarsest of the three. Alpha is not stored and
                // reads 1.
                out.texels.push_back({SmallFloat(w & 0x7FF, 6), SmallFloat((w >> 11) & 0x7FF, 6), SmallFloat(w >> 22, 5), 1});
            }
        } else {
            for (const auto& t : HalfFloatTexels(bytes, 4)) out.texels.push_back(t);
        }
        // A read-back of the wrong size becomes a level of zeros. At can then index it without
        // leaving the vector, and the mismatch shows up in the comparisons of the test.
        if (out.texels.size() != count) out.texels.assign(count, Vec4{});
        return out;
    }

    // A box primitive of half extent 0.4 at the origin, queued in a frame.
    void QueueBox(Tessarine::Fwd::Primitive3DNode& box)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        box.m_primitiveType = Tessarine::Fwd::Primitive3DNode::kBox;
        box.m_sizeX = box.m_sizeY = box.m_sizeZ = 0.4f;
        RenderAtIdentity(box);
        m_manager->PrepareFrame(m_context.get());
    }

    // A 64-voxel grid over the box (-1.1, -1.1, -0.6)..(1.1, 1.1, 1.6), the
    // node in the mode.
    void UseTestGrid(Tessarine::Scenegraph::Node& grid, VoxelConeRaytraceNode::Mode mode)
    {
        // Translation is in the last row. The wall at z = 1 used by the tests lands at 0.5 + 0.5 x
        // (1 - 0.5) / 1.1 = 0.727 in grid space, well inside, and one voxel is 2.2 / 64 = 0.034
        // world units wide.
        grid.m_worldMatrix.SetRows(1.1f, 0, 0, 0, 0, 1.1f, 0, 0, 0, 0, 1.1f, 0, 0, 0, 0.5f, 1);
        // The grid node belongs to the calling test, which has to remove this link before the node
        // goes out of scope.
        m_node->m_boundingBox.AddLink(&grid);
        m_node->m_gridResolution = 64;
        m_node->m_mode = mode;
    }

    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> m_effect;
    std::unique_ptr<VoxelConeRaytraceNode> m_node;
};

// A plain test without the fixture: it looks at the node's CPU side alone and needs no device.
TEST(VoxelConeRaytraceNodeTest, InputsEnvelopesConesAndGridBox)
{
    VoxelConeRaytraceNode node;
    Tessarine::Scenegraph::NodeInputList inputs;
    ASSERT_GE(node.GetNodeInputs(inputs), 4);
    const char* names[] = {"Objects", "Bounding Box", "Environment Map", "Point Cache"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(inputs[i]->GetName(), names[i]);
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 9);
    const std::pair<const char*, float> expected[] = {
        {"Brightness", 1.0f},   {"Point Brightness", 1.0f}, {"Envmap Brightness", 1.0f},
        {"Reflection Brightness", 1.0f}, {"Diffuse Brightness", 1.0f}, {"Cone Radius", 0.5f},
        {"Max Ray Distance", 1.0f}, {"Ray Start Offset", 2.0f}, {"Distance Intensity Boost", 0.0f}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(envelopes[i]->GetName(), expected[i].first);
        // On a fresh node the current value must equal the default, so both are checked against
        // the same number.
        EXPECT_FLOAT_EQ(envelopes[i]->GetDefaultValue(), expected[i].second) << expected[i].first;
        EXPECT_FLOAT_EQ(envelopes[i]->GetValue(), expected[i].second) << expected[i].first;
    }

    // Cone 0 is the normal; the others ring it at the same height.
    float cones[10][4];
    VoxelConeRaytraceNode::MakeConeVectors(cones);
    EXPECT_EQ(cones[0][1], 1.0f);
    for (int k = 1; k < 10; ++k) {
        EXPECT_NEAR(std::sqrt(cones[k][0] * cones[k][0] + cones[k][1] * cones[k][1] + cones[k][2] * cones[k][2]), 1.0f, 2e-4f);
        // A ring of radius 1 at height 0.5777, normalised: 0.5777 / 1.15488 is about 0.5, so these
        // cones lean 60 degrees from the normal.
        EXPECT_NEAR(cones[k][1], 0.5777f / std::sqrt(1.333737f), 1e-5f);
        // The fourth component is pinned here because CpuDiffuseBufferLight reads the first three
        // and would not notice a change in it.
        EXPECT_EQ(cones[k][3], 0.7f);
    }

    // Nothing linked: a box of half extent 0.1 about the origin; a linked
    // bounding box node: its world matrix.
    const Tessarine::Core::Matrix44 empty = node.BuildBoxToWorld();
    EXPECT_FLOAT_EQ(empty.m[0][0], 0.1f);
    EXPECT_FLOAT_EQ(empty.m[3][0], 0.0f);
    Tessarine::Scenegraph::Node box;
    // Three different scales and three different offsets, so that a swapped axis or a transposed
    // matrix cannot pass.
    box.m_worldMatrix.SetRows(3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    node.m_boundingBox.AddLink(&box);
    const Tessarine::Core::Matrix44 linked = node.BuildBoxToWorld();
    EXPECT_FLOAT_EQ(linked.m[0][0], 3.0f);
    EXPECT_FLOAT_EQ(linked.m[3][2], 7.0f);
    // The box is declared after the node and is destroyed first, so the link is taken away while
    // both still exist.
    node.m_boundingBox.RemoveLink(&box);
}

TEST_F(VoxelConeRaytraceGpuTest, ABoxVoxelisesLikeTheCpuVoxeliserAndItsTreesFollowTheLevelRules)
{
    constexpr uint32_t kGrid = 32;
    Tessarine::Fwd::Primitive3DNode box;
    QueueBox(box);
    m_node->m_gridResolution = kGrid;
    m_node->m_objects.AddLink(&box);

    // The grid box is the box padded to half extent 0.4 x 1.05 + 0.1 = 0.52.
    D3D11::VolumeTexture* colours = nullptr;
    // Normals come back as the return value and colours through the first argument. Both volumes
    // are handed back further down, once their words have been copied to the CPU.
    D3D11::VolumeTexture* normals = m_node->GenerateVoxelConeBuffer(colours, m_context.get(), m_manager, kGrid);
    ASSERT_NE(normals, nullptr);
    ASSERT_NE(colours, nullptr);
    Tessarine::Core::Vector3 face;
    Tessarine::Core::TransformCoord(face, Tessarine::Core::Vector3(0.4f, 0, 0), m_node->GetWorldToGrid());
    EXPECT_NEAR(face.x, 0.5f + 0.5f * 0.4f / 0.52f, 1e-5f);
    const std::vector<uint32_t> normalWords = ReadWords(normals), colourWords = ReadWords(colours);
    ASSERT_EQ(normalWords.size(), size_t(kGrid) * kGrid * kGrid);
    ASSERT_EQ(colourWords.size(), normalWords.size());

    // CPU voxeliser: a face at +-0.4 marks the voxels its plane passes
    // through whose centres, seen along the face's normal, lie on the face
    // (the rasteriser's rule: a voxel the face covers less than halfway
    // across is not marked).
    const auto grid = [](float x) { return (0.5f + 0.5f * x / 0.52f) * float(kGrid); };
    // The faces fall at 3.69 and 28.31 in voxel units, so lo = 3 and hi = 28. The centres on a
    // face run from voxel 4 to voxel 27, which is 24 = hi - lo - 1 voxels.
    const int lo = int(std::floor(grid(-0.4f))), hi = int(std::floor(grid(0.4f)));
    const auto onFace = [&](int v) { return float(v) + 0.5f >= grid(-0.4f) && float(v) + 0.5f <= grid(0.4f); };
    const auto word = [&](const std::vector<uint32_t>& w, int x, int y, int z) { return w[(size_t(z) * kGrid + y) * kGrid + x]; };
    int total = 0;
    for (int z = 0; z < int(kGrid); ++z) {
        // Mismatches are counted per slice and reported once, so a shifted box gives a short list
        // of slices and not thousands of voxel messages.
        int wrong = 0, marked = 0;
        for (int y = 0; y < int(kGrid); ++y)
            for (int x = 0; x < int(kGrid); ++x) {
                const int c[3] = {x, y, z};
                bool expected = false;
                for (int a = 0; a < 3; ++a)
                    expected = expected || ((c[a] == lo || c[a] == hi) && onFace(c[(a + 1) % 3]) && onFace(c[(a + 2) % 3]));
                const uint32_t n = word(normalWords, x, y, z);
                marked += n != 0;
                // A voxel is wrong if it is marked where it should be empty or the reverse, and
                // also if it is rightly marked but its top byte is below full coverage.
                wrong += (n != 0) != expected || (expected && (n >> 24) != 255u);
            }
        EXPECT_EQ(wrong, 0) << "slice " << z << " (" << marked << " voxels marked)";
        total += marked;
    }
    // Edges and corners belong to no face, because voxels 3 and 28 fail onFace. The six faces
    // share nothing and the total is 6 x 24 x 24 = 3456.
    EXPECT_EQ(total, 6 * (hi - lo - 1) * (hi - lo - 1)) << "six faces of 24 x 24 voxels";
    // Face middles carry their outward normal and the box's colour.
    for (int axis = 0; axis < 3; ++axis)
        for (int side : {lo, hi}) {
            int c[3] = {int(kGrid) / 2, int(kGrid) / 2, int(kGrid) / 2};
            c[axis] = side;
            const uint32_t n = word(normalWords, c[0], c[1], c[2]);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(float((n >> (8 * a)) & 255) / 127.5f - 1.0f, a == axis ? (side == hi ? 1.0f : -1.0f) : 0.0f, 0.02f)
                    << "face " << axis << " side " << side;
            EXPECT_NE(word(colourWords, c[0], c[1], c[2]) & 0xFFFFFFu, 0u) << "the box's colour";
        }
    Tessarine::Fwd::MeshingPass::GiveBack(normals);
    Tessarine::Fwd::MeshingPass::GiveBack(colours);

    // The occlusion tree: level 0 from the words, each level from the one below.
    m_node->m_mode = VoxelConeRaytraceNode::kAmbientOcclusion;
    // The words read earlier stay the reference for these trees too, so the grid and the objects
    // must not change between the two calls.
    m_node->GenerateVoxelTrees(m_context.get(), m_manager);
    ASSERT_NE(m_node->GetOcclusionTree(), nullptr);
    EXPECT_EQ(m_node->GetColourTree(0), nullptr);
    ASSERT_EQ(m_node->GetOcclusionTree()->GetDesc().MipLevels, VoxelConeRaytraceNode::kTreeLevels);
    TreeLevel below = ReadLevel(m_node->GetOcclusionTree(), 0);
    for (uint32_t i = 0; i < normalWords.size(); ++i) {
        const uint32_t w = normalWords[i];
        float n[3] = {0, 0, 0};
        // Coverage below a tenth counts as none and it saturates at 0.6, where 2 x (0.6 - 0.1)
        // reaches 1. A byte of 255 is therefore full.
        float length = 0, coverage = std::clamp(2.0f * (float(w >> 24) / 255.0f - 0.1f), 0.0f, 1.0f);
        for (int a = 0; a < 3; ++a) {
            n[a] = float((w >> (8 * a)) & 255) / 127.5f - 1.0f;
            length += n[a] * n[a];
        }
        for (int a = 0; a < 3; ++a) {
            // The squared components of the unit normal share the coverage among the axes and sum
            // to 1 before it is applied. A face towards +X or -X gives (1, 0, 0), a diagonal one
            // in x and y (0.5, 0.5, 0).
            const float expected = w ? n[a] * n[a] / length * coverage : 0.0f;
            ASSERT_NEAR(below.texels[i][a], expected, 0.02f) << "level 0 voxel " << i;
        }
    }
    for (uint32_t level = 1; level < VoxelConeRaytraceNode::kTreeLevels; ++level) {
        // The expected values start from the level below as read back, not as calculated, so the
        // rounding of one level does not add up through the next.
        const TreeLevel above = ReadLevel(m_node->GetOcclusionTree(), level);
        float largest = 0;
        for (int z = 0; z < int(above.n); ++z)
            for (int y = 0; y < int(above.n); ++y)
                for (int x = 0; x < int(above.n); ++x) {
                    const Vec4 expected = OcclusionMip(below, x, y, z), got = above.At(x, y, z);
                    for (int a = 0; a < 3; ++a) {
                        largest = std::max(largest, got[a]);
                        // The tolerance is relative because the stored floats are: one step of a
                        // 6-bit mantissa is up to 1.6 percent and of the 5-bit one up to 3.1. An
                        // assertion stops at the first bad voxel.
                        ASSERT_NEAR(got[a], expected[a], 0.01f + 0.03f * expected[a]) << "level " << level << " voxel " << x << "," << y << "," << z;
                    }
                }
        // If a level came out empty, the next one would match its expected zeros. This makes sure
        // there is something left to compare.
        EXPECT_GT(largest, 0.1f) << "level " << level << " holds the box";
        below = above;
    }

    // The colour trees, with a boost of 0.5: -X and +Z.
    m_node->m_mode = VoxelConeRaytraceNode::kDiffuseBounce;
    m_node->m_distanceIntensityBoost.SetValue(0.5f);
    m_node->GenerateVoxelTrees(m_context.get(), m_manager);
    // Changing the mode and building again must also drop the tree of the former mode, not just
    // add the new ones.
    EXPECT_EQ(m_node->GetOcclusionTree(), nullptr);
    // One negative and one positive tree on different axes cover both branches of ColourMip and
    // two choices of axis.
    for (uint32_t i : {0u, 5u}) {
        ASSERT_NE(m_node->GetColourTree(i), nullptr);
        const float axis[3] = {i >> 1 == 0 ? (i & 1 ? 1.0f : -1.0f) : 0.0f, i >> 1 == 1 ? (i & 1 ? 1.0f : -1.0f) : 0.0f,
                               i >> 1 == 2 ? (i & 1 ? 1.0f : -1.0f) : 0.0f};
        TreeLevel level0 = ReadLevel(m_node->GetColourTree(i), 0);
        int facing = 0;
        for (size_t v = 0; v < normalWords.size(); ++v) {
            const uint32_t w = normalWords[v];
            float n[3], length = 0, dot = 0;
            for (int a = 0; a < 3; ++a) {
            n[a] = float((w >> (8 * a)) & 255) / 127.5f - 1.0f;
            length += n[a] * n[a];
        }
            for (int a = 0; a < 3; ++a) dot += n[a] / std::sqrt(std::max(length, 1e-12f)) * axis[a];
            // A surface counts in full once the cosine to the tree's axis reaches 0.25. Empty
            // voxels have to be excluded by their coverage byte, since a word of 0 still decodes
            // to a normal of (-1, -1, -1).
            const float weight = (w >> 24) ? std::clamp(4.0f * dot, 0.0f, 1.0f) : 0.0f;
            facing += weight > 0.5f;
            ASSERT_NEAR(level0.texels[v][3], weight, 2e-3f) << "tree " << i << " voxel " << v;
            // The colour is stored multiplied by the weight, as ColourMip and the cone march
            // expect of their input.
            ASSERT_NEAR(level0.texels[v][0], float(colourWords[v] & 255) / 255.0f * weight, 2e-3f) << "tree " << i << " voxel " << v;
        }
        // One face of the box faces the tree's direction (its edges may
        // belong to the neighbouring faces).
        EXPECT_GE(facing, (hi - lo - 1) * (hi - lo - 1)) << "tree " << i;
        EXPECT_LE(facing, (hi - lo + 1) * (hi - lo + 1)) << "tree " << i;
        for (uint32_t level = 1; level < 3; ++level) {
            const TreeLevel above = ReadLevel(m_node->GetColourTree(i), level);
            for (int z = 0; z < int(above.n); ++z)
                for (int y = 0; y < int(above.n); ++y)
                    for (int x = 0; x < int(above.n); ++x) {
                        // The factor is 1 plus the boost of 0.5 set above. It applies again at
                        // each level, so level 2 carries it twice, the first time through the
                        // level it is built from.
                        const Vec4 expected = ColourMip(level0, i, 1.5f, x, y, z), got = above.At(x, y, z);
                        for (int c = 0; c < 4; ++c)
                            ASSERT_NEAR(got[c], expected[c], 2e-3f + 2e-3f * expected[c])
                                << "tree " << i << " level " << level << " channel " << c << " at " << x << "," << y << "," << z;
                    }
            level0 = above;
        }
    }
    // The box is a local of the test while the node lives until TearDown, so the link has to go
    // first.
    m_node->m_objects.RemoveLink(&box);
}

TEST_F(VoxelConeRaytraceGpuTest, TheDebugViewDrawsOneCubePerVoxelOfItsLevel)
{
    // 256 >> 8 is one voxel (36 corners); a level past the grid draws none.
    const struct {
        uint32_t grid;
        int32_t level;
        // A cube is twelve triangles, 36 corners. A grid of 4 has 4^3 = 64 voxels at level 0 and
        // 2^3 = 8 at level 1, and 256 >> 9 is 0.
        uint32_t corners;
    } cases[] = {{256, 8, 36}, {256, 9, 0}, {4, 0, 36 * 64}, {4, 1, 36 * 8}};
    for (const auto& c : cases) {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_node->m_gridResolution = c.grid;
        m_node->m_viewVoxels = 1;
        m_node->m_showMipLevel = c.level;
        m_node->Render(m_context.get(), m_manager);
        uint32_t corners = 0;
        // The corners are summed over all the queued elements, so the test does not depend on how
        // the cubes are divided among draws.
        for (int32_t i = 0; i < m_manager->GetEffectElementCount(); ++i) {
            const Tessarine::Fwd::EffectRenderElement* e = m_manager->GetEffectElement(i);
            EXPECT_EQ(e->m_techniqueName, "VisualiseOctree");
            corners += e->m_geometry->m_vertexCount;
        }
        EXPECT_EQ(corners, c.corners) << "grid " << c.grid << " level " << c.level;
        // The lighting job is queued even when the level has no cubes to draw.
        EXPECT_EQ(m_manager->GetLightingJobCount(), 1);
        m_manager->ResetFrame();
    }
}

TEST_F(VoxelConeRaytraceGpuTest, OcclusionConesInAConcaveCornerMatchACpuMarch)
{
    // A white wall at z = 1 facing the camera and a second wall at x = 0.2
    // (seen edge on) facing -x: the wall's pixels left of x = 0.2 sit in a
    // concave corner, those far left are open. Mode 0 under the white sky:
    // the frame is the light the cones let through.
    Tessarine::Fwd::MaterialShadingState material;
    material.Reset();
    // Lit and pure white, so that what the frame shows is the light itself and can be compared
    // without dividing by a surface colour.
    material.m_lit = 1;
    for (int c = 0; c < 4; ++c) material.m_colour[c] = 1.0f;
    TestMesh back, side;
    back.geometry.m_positions = back.Make({-1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1});
    back.geometry.m_normals = back.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    back.geometry.m_indices = back.MakeIndices({0, 1, 2, 2, 1, 3});
    side.geometry.m_positions = side.Make({0.2f, 1, 0.3f, 1, 0.2f, 1, 1, 1, 0.2f, -1, 0.3f, 1, 0.2f, -1, 1, 1});
    side.geometry.m_normals = side.Make({-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0});
    side.geometry.m_indices = side.MakeIndices({0, 1, 2, 2, 1, 3});
    Tessarine::Fwd::MeshRenderData meshes[2];
    for (int i = 0; i < 2; ++i) {
        TestMesh& m = i ? side : back;
        m.geometry.m_vertexCount = 4;
        m.geometry.m_indexCount = 6;
        meshes[i].m_geometry = &m.geometry;
        meshes[i].m_material = &material;
    }
    Tessarine::Scenegraph::Node grid;
    UseTestGrid(grid, VoxelConeRaytraceNode::kAmbientOcclusion);

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    for (auto& mesh : meshes) ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &mesh), nullptr);
    m_node->Render(m_context.get(), m_manager);
    // Render queues the work and RunFrame carries it out, so both the pixels and the tree are read
    // after this point.
    RunFrame();
    const std::vector<Rgba> frame = ReadPixels();
    ASSERT_NE(m_node->GetOcclusionTree(), nullptr);
    std::vector<TreeLevel> levels;
    for (uint32_t l = 0; l < m_node->GetOcclusionTree()->GetDesc().MipLevels; ++l)
        levels.push_back(ReadLevel(m_node->GetOcclusionTree(), l));
    // The world-to-grid matrix is still asked for below, after the link is gone. It has to be the
    // one the frame was traced with.
    m_node->m_boundingBox.RemoveLink(&grid);

    float cornerLight = 1.0f, openLight = 0.0f;
    for (const uint32_t px : {2u, 12u, 24u, 30u, 34u, 36u}) {
        for (const uint32_t py : {20u, 40u}) {
            // The centre of the pixel on the wall. Pixel 36 gives x = 0.14, just left of the
            // second wall at 0.2, and pixel 2 gives x = -0.92 out in the open.
            const float world[3] = {(float(px) + 0.5f) / 32.0f - 1.0f, 1.0f - (float(py) + 0.5f) / 32.0f, 1.0f};
            Tessarine::Core::Vector3 g;
            Tessarine::Core::TransformCoord(g, Tessarine::Core::Vector3(world[0], world[1], world[2]), m_node->GetWorldToGrid());
            const float p[3] = {g.x, g.y, g.z}, n[3] = {0, 0, -1};
            // The seed is the pixel's index times 32 and must match the traced one for the
            // jittered steps to line up. The last three numbers are the default cone radius, ray
            // start offset and maximum ray distance.
            const float expected = CpuOcclusionLight(levels, p, n, (py * kSize + px) << 5, 0.5f, 2.0f, 1.0f);
            const float got = float(Pixel(frame, px, py).r) / 255.0f;
            // The relative part allows for differences in filtering and rounding between the two
            // marches, and 2/255 for the 8-bit frame where the light is weak.
            EXPECT_NEAR(got, expected, 0.15f * expected + 2.0f / 255.0f) << "pixel " << px << "," << py;
            if (px == 36) cornerLight = std::min(cornerLight, got);
            if (px == 2) openLight = std::max(openLight, got);
        }
    }
    // Independent of the CPU march: if both marches ignored the second wall they would still
    // agree, but there would be no contrast between the two ends.
    EXPECT_LT(cornerLight + 0.1f, openLight) << "the corner is darker than the open wall";
}

} // namespace

namespace {

// Adds a scene with reflections and a CPU march for it. The materials, meshes and render data are
// members because the manager is given their addresses and the frame runs after QueueMirrorScene
// has returned.
class VoxelConeGlossyGpuTest : public VoxelConeRaytraceGpuTest {
protected:
    // A mirror floor tilted towards the camera (z = y + 1, y -1..0, normal
    // (0, 1, -1) / sqrt 2) whose left strip x < -0.5 does not reflect, under
    // an orange ceiling at y = 0.5 over x < 0 only (edge on to the camera),
    // and a quad of an unlit material outside the grid. Seen down +z, the
    // floor reflects straight up.
    void QueueMirrorScene()
    {
        for (auto* m : {&m_mirror, &m_matte, &m_ceiling, &m_unlit}) {
            m->Reset();
            m->m_lit = 1;
            m->m_roughness = 0.0f;
            m->m_metallicness = 0.0f;
        }
        // The mirror and the matte strip are set up alike except for this flag, so a difference
        // between them on screen comes from it.
        m_mirror.m_reflections = 1;
        m_mirror.m_specularity = 1.0f;
        m_matte.m_specularity = 1.0f;
        // The green of 0.4 also serves as a mark: the buffer part of the test finds this
        // material's record by a green below 0.5.
        m_ceiling.m_colour[0] = 1.0f, m_ceiling.m_colour[1] = 0.4f, m_ceiling.m_colour[2] = 0.1f;
        m_unlit.m_lit = 0;
        const auto quad = [](TestMesh& m, std::vector<float> corners, const float n[3]) {
            m.geometry.m_positions = m.Make(corners);
            std::vector<float> normals;
            for (int i = 0; i < 4; ++i) normals.insert(normals.end(), {n[0], n[1], n[2], 0});
            m.geometry.m_normals = m.Make(normals);
            m.geometry.m_indices = m.MakeIndices({0, 1, 2, 2, 1, 3});
            m.geometry.m_vertexCount = 4;
            m.geometry.m_indexCount = 6;
        };
        const float s = std::sqrt(0.5f);
        const float floorNormal[3] = {0, s, -s}, down[3] = {0, -1, 0}, back[3] = {0, 0, -1};
        // The corners keep z = y + 1, which CpuGlossyLight relies on to find a pixel's depth from
        // its height.
        quad(m_meshes[0], {-0.5f, 0, 1, 1, 1, 0, 1, 1, -0.5f, -1, 0, 1, 1, -1, 0, 1}, floorNormal);
        quad(m_meshes[1], {-1, 0, 1, 1, -0.5f, 0, 1, 1, -1, -1, 0, 1, -0.5f, -1, 0, 1}, floorNormal);
        quad(m_meshes[2], {-1, 0.5f, 1.3f, 1, 0, 0.5f, 1.3f, 1, -1, 0.5f, -0.3f, 1, 0, 0.5f, -0.3f, 1}, down);
        // At z = 3 it is beyond the grid, which ends at 1.6, so it gives the frame a record of an
        // unlit material without adding voxels to the trees.
        quad(m_meshes[3], {0.8f, 1, 3, 1, 1, 1, 3, 1, 0.8f, 0.8f, 3, 1, 1, 0.8f, 3, 1}, back);
        Tessarine::Fwd::MaterialShadingState* materials[4] = {&m_mirror, &m_matte, &m_ceiling, &m_unlit};
        for (int i = 0; i < 4; ++i) {
            m_data[i].m_geometry = &m_meshes[i].geometry;
            m_data[i].m_material = materials[i];
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data[i]), nullptr);
        }
    }

    Tree& ColourTree(uint32_t i)
    {
        // Each tree is read back once and kept. Later calls return that copy, even if the node has
        // built its trees again in the meantime.
        if (m_trees[i].empty())
            for (uint32_t l = 0; l < m_node->GetColourTree(i)->GetDesc().MipLevels; ++l)
                m_trees[i].push_back(ReadLevel(m_node->GetColourTree(i), l));
        return m_trees[i];
    }

    // The reflection a floor pixel gathers, marched on the CPU.
    ConeVec3 CpuGlossyLight(uint32_t px, uint32_t py)
    {
        const auto grid = [&](ConeVec3 w) {
            Tessarine::Core::Vector3 g;
            Tessarine::Core::TransformCoord(g, Tessarine::Core::Vector3(w.x, w.y, w.z), m_node->GetWorldToGrid());
            return ConeVec3{g.x, g.y, g.z};
        };
        const float y = 1.0f - (float(py) + 0.5f) / 32.0f;
        const ConeVec3 p = grid({(float(px) + 0.5f) / 32.0f - 1.0f, y, y + 1.0f}), eye = grid({0, 0, -5});
        // The grid is scaled equally on all axes, so directions and angles survive the transform
        // and the reflection can be worked out in grid space with the world normal.
        const ConeVec3 n = Normalise({0, 1, -1}), v = Normalise(p - eye);
        // For a view straight along +z the dot product is -0.707, and adding 1.414 n to (0, 0, 1)
        // gives (0, 1, 0), straight up.
        const ConeVec3 r = v - n * (2.0f * Dot(v, n));
        // One bit per negative component. A ray going up has bit 1 clear and picks tree 2, the
        // surfaces facing -Y, so it sees the ceiling's underside and not faces turned away from
        // it.
        const uint32_t o = (r.x < 0 ? 1u : 0u) | (r.y < 0 ? 2u : 0u) | (r.z < 0 ? 4u : 0u);
        const Tree* trees[3] = {&ColourTree(o & 1), &ColourTree(2 + ((o >> 1) & 1)), &ColourTree(4 + ((o >> 2) & 1))};
        // With k = 0.05 the cone stays at the minimum width until t = 0.0078 / 0.05, about 0.156,
        // so the near part of the march reads level 0 alone.
        const float minDiameter = 0.5f / float(trees[0]->front().n), k = 0.1f * 0.5f;
        const Vec4 c = CpuColourCone(p + n * 0.005f, r, k, k * 2.0f * 2.0f * minDiameter, 90, (py * kSize + px) << 5,
                                     minDiameter, 1.0f, [&](const float x[3], float level) {
                                         Vec4 sum{0, 0, 0, 0};
                                         for (int a = 0; a < 3; ++a) {
                                             // An axis that the ray hardly moves along is left
                                             // out, which keeps surfaces seen edge on from leaking
                                             // into the reflection.
                                             if (r[a] * r[a] <= 0.05f) continue;
                                             const Vec4 t = SampleTree(*trees[a], x, level);
                                             // A tree counts in full once the squared component
                                             // reaches 1/3, so a ray along the diagonal takes all
                                             // three at full weight, and the sum is not brought
                                             // back to 1.
                                             for (int ch = 0; ch < 4; ++ch) sum[ch] += t[ch] * std::min(3.0f * r[a] * r[a], 1.0f);
                                         }
                                         return sum;
                                     });
        return {c[0], c[1], c[2]};
    }

    Tessarine::Fwd::MaterialShadingState m_mirror, m_matte, m_ceiling, m_unlit;
    TestMesh m_meshes[4];
    Tessarine::Fwd::MeshRenderData m_data[4];
    Tree m_trees[6];
};

TEST_F(VoxelConeGlossyGpuTest, AMirrorFloorReflectsTheCeilingAboveItLikeACpuMarch)
{
    Tessarine::Scenegraph::Node grid;
    UseTestGrid(grid, VoxelConeRaytraceNode::kReflection);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    QueueMirrorScene();
    m_node->Render(m_context.get(), m_manager);
    RunFrame();
    const std::vector<Rgba> frame = ReadPixels();
    m_node->m_boundingBox.RemoveLink(&grid);
    // All six have to exist, as the ray's octant decides per pixel which three are read.
    for (uint32_t i = 0; i < VoxelConeRaytraceNode::kColourTrees; ++i) ASSERT_NE(m_node->GetColourTree(i), nullptr) << i;

    // Under the ceiling the mirror shows its orange; where nothing is above
    // it, black (no environment map: no sky); the matte strip takes nothing.
    float underCeiling = 0.0f;
    // Pixels 4 and 12 are on the matte strip, which ends at pixel 16 (x = -0.5), 20 and 26 lie
    // under the ceiling, and 40 and 56 are right of its edge. Both rows are in the lower half,
    // where the floor is.
    for (const uint32_t px : {4u, 12u, 20u, 26u, 40u, 56u})
        for (const uint32_t py : {40u, 52u}) {
            const ConeVec3 expected = px < 16 ? ConeVec3{0, 0, 0} : CpuGlossyLight(px, py);
            const Rgba got = Pixel(frame, px, py);
            const float rgb[3] = {got.r / 255.0f, got.g / 255.0f, got.b / 255.0f};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rgb[c], expected[c], 0.15f * expected[c] + 3.0f / 255.0f) << "pixel " << px << "," << py << " channel " << c;
            if (px == 20 || px == 26) underCeiling = std::max(underCeiling, rgb[0]);
            if (px >= 40 || px < 16) {
                // Checked against black directly as well, so a fault shared by the CPU march and
                // the traced frame cannot hide light here.
                EXPECT_LE(got.r, 3) << "pixel " << px << "," << py;
            }
        }
    EXPECT_GT(underCeiling, 0.3f) << "the ceiling's reflection";

    // The same trees light a buffer of points (mode 2): a point under the
    // ceiling facing it gathers its orange on top of what it held, a point
    // of an unlit material and the entry past the count keep theirs, and a
    // point facing out of the grid keeps 0.95^6 of its light.
    const auto records = ReadBack<Tessarine::Fwd::ShaderShared::MaterialProperties>(m_manager->GetBatchBuffer());
    uint32_t lit = ~0u, unlit = ~0u;
    // The records are recognised by their contents, so nothing is assumed about the order in which
    // the batch was filled. The initial ~0u marks a material that was not found.
    for (uint32_t i = 0; i < records.size(); ++i) {
        if ((records[i].m_flag & MATERIAL_FLAG_LIT) == 0) unlit = i;
        else if (records[i].m_colour.y < 0.5f) lit = i; // the ceiling's
    }
    ASSERT_NE(lit, ~0u);
    ASSERT_NE(unlit, ~0u);
    // One entry in world space, from which both buffer layouts below are packed, so the two kinds
    // are tested on the same positions and starting light.
    struct Point {
        ConeVec3 position, normal;
        uint32_t material;
        ConeVec3 previous;
    };
    const Point points[4] = {{{-0.5f, 0.2f, 0.5f}, {0, 1, 0}, lit, {0.1f, 0.2f, 0.3f}},
                             {{-0.5f, 0.2f, 0.5f}, {0, 1, 0}, unlit, {0.25f, 0.25f, 0.25f}},
                             {{0.9f, 0.9f, -0.5f}, {0, 0, -1}, lit, {1.0f, 1.0f, 1.0f}},
                             {{-0.5f, 0.2f, 0.5f}, {0, 1, 0}, lit, {0.5f, 0.5f, 0.5f}}};
    // One array per layout: 12 words (48 bytes) for a sample, 4 words (16 bytes) for a compact
    // point and 2 words (8 bytes) of light. These sizes must match the strides given to Create.
    std::vector<uint32_t> samples, pbgi, lighting;
    for (const Point& p : points) {
        const uint32_t words[12] = {
            std::bit_cast<uint32_t>(p.position.x), std::bit_cast<uint32_t>(p.position.y), std::bit_cast<uint32_t>(p.position.z),
            p.material, std::bit_cast<uint32_t>(p.normal.x), std::bit_cast<uint32_t>(p.normal.y),
            std::bit_cast<uint32_t>(p.normal.z), 0, HalfPair(1, 1), HalfPair(1, 1), HalfPair(0, 0), HalfPair(0, 0)};
        samples.insert(samples.end(), words, words + 12);
        // Octahedral normal of +y: (0.5, 1) in 16 bits each.
        pbgi.insert(pbgi.end(), {HalfPair(p.position.x, p.position.y), HalfPair(p.position.z, 1), 0xFFFFFFFFu,
                                 32768u | (65535u << 16)});
        // The fourth half is set to 0.75 as a marker: the pass must write the light and leave it
        // as it was.
        lighting.insert(lighting.end(), {HalfPair(p.previous.x, p.previous.y), HalfPair(p.previous.z, 0.75f)});
    }
    // Three of the four entries count. The last one repeats the first point's place and normal, so
    // it would visibly gather light if the count were ignored.
    const auto count = MakeCount(3);
    m_node->m_mode = VoxelConeRaytraceNode::kDiffuseBounce;
    const Tree trees[6] = {ColourTree(0), ColourTree(1), ColourTree(2), ColourTree(3), ColourTree(4), ColourTree(5)};
    for (int32_t kind : {0, 1}) {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer()), light(new D3D11::StructuredBuffer());
        ASSERT_TRUE(kind == 0 ? buffer->Create(4, 48, false, false, samples.data()) : buffer->Create(4, 16, false, false, pbgi.data()));
        // A fresh light buffer for each kind, because the pass writes in place and the second run
        // must start from the same previous values.
        ASSERT_TRUE(light->Create(4, 8, false, true, lighting.data()));
        m_node->TraceSampleBuffer(light.Get(), m_context.get(), m_manager, buffer.Get(), count.Get(), m_layer.get(), kind);
        const std::vector<uint32_t> out = ReadStructuredBuffer<uint32_t>(light.Get());
        ASSERT_EQ(out.size(), 8u);
        const auto half = [&](uint32_t i, int c) {
            // The word is chosen by c / 2 and the half by c & 1: channel 3 of entry 1 is the high
            // half of word 3.
            return Tessarine::Core::HalfToFloat(uint16_t(out[i * 2 + c / 2] >> (16 * (c & 1))));
        };
        for (uint32_t i = 0; i < 4; ++i) {
            const Point& p = points[i];
            Tessarine::Core::Vector3 g;
            Tessarine::Core::TransformCoord(g, Tessarine::Core::Vector3(p.position.x, p.position.y, p.position.z),
                                            m_node->GetWorldToGrid());
            const bool untouched = i == 3 || (i == 1 && kind == 0); // past the count; unlit (PBGI points have no material)
            // The compact points were all packed with the normal +y, so for that kind the third
            // point looks up and not out of the grid. The entry's index is the seed of its jitter.
            const ConeVec3 expected = untouched ? p.previous
                                            : CpuDiffuseBufferLight(trees, {g.x, g.y, g.z}, kind == 1 ? ConeVec3{0, 1, 0} : p.normal,
                                                                    {1, 1, 1}, p.previous, i);
            const float got[3] = {half(i, 0), half(i, 1), half(i, 2)};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], expected[c], 0.1f * std::fabs(expected[c] - p.previous[c] * 0.735f) + 0.01f)
                    << "kind " << kind << " point " << i << " channel " << c;
            // An exact comparison is right here: 0.75 has an exact half-float form and no
            // arithmetic should touch it.
            EXPECT_EQ(half(i, 3), 0.75f) << "kind " << kind << " point " << i << " keeps its fourth half";
        }
        if (kind == 0) {
            EXPECT_NEAR(half(2, 0), std::pow(0.95f, 6.0f), 0.01f) << "a point seeing nothing";
            // With the remains of the old light taken off both channels, red must be more than
            // twice blue, as suits a ceiling of red 1.0 and blue 0.1.
            EXPECT_GT(half(0, 0) - 0.1f * 0.735f, 2.0f * (half(0, 2) - 0.3f * 0.735f)) << "the ceiling's orange";
        }
    }
}

} // namespace

namespace {

// A point-cache record: grid position in 16-bit fixed point over -1..1,
// material and object bytes, 10:10:10 colour and normal (n x 0.5 + 0.5).
std::array<uint32_t, 4> CachePoint(const float q[3], uint32_t material, const float colour[3], const float n[3])
{
    // Maps -1 to 0 and 1 to 65535, and 0 rounds to 32768. Inputs must stay within -1..1, since
    // larger ones would spill into the neighbouring field.
    const auto fixed = [](float v) { return uint32_t(std::lround((v + 1.0f) * 0.5f * 65535.0f)); };
    const auto triple = [](float a, float b, float c) {
        return uint32_t(std::lround(a * 1023.0f)) | (uint32_t(std::lround(b * 1023.0f)) << 10) |
               (uint32_t(std::lround(c * 1023.0f)) << 20);
    };
    return {fixed(q[0]) | (fixed(q[1]) << 16), fixed(q[2]) | (material << 16) | (7u << 24),
            triple(colour[0], colour[1], colour[2]), triple(n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f)};
}

TEST_F(VoxelConeRaytraceGpuTest, APointCacheSplatsItsPointColoursIntoTheColourTrees)
{
    // An 8-voxel grid over the cache's box (grid -1..1 is the world's
    // -2..2). Voxel (0,0,0) holds a point facing +X and one facing -X,
    // voxel (5,5,5) one facing +Y whose light result adds to its colour; a
    // fourth point past the count stands in voxel (7,7,7).
    const float q0[3] = {-0.8f, -0.8f, -0.8f}, q5[3] = {0.3f, 0.3f, 0.3f}, q7[3] = {0.9f, 0.9f, 0.9f};
    // The positions fall in their voxels by (q + 1) / 2 x 8: -0.8 gives 0.8, 0.3 gives 5.2 and 0.9
    // gives 7.6, all clear of a voxel border.
    const float px[3] = {1, 0, 0}, nx[3] = {-1, 0, 0}, py[3] = {0, 1, 0};
    const float blue[3] = {0.5f, 0.25f, 1.0f}, red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, white[3] = {1, 1, 1};
    const std::array<uint32_t, 4> records[4] = {CachePoint(q0, 200, blue, px), CachePoint(q0, 3, red, nx),
                                                CachePoint(q5, 0, green, py), CachePoint(q7, 0, white, py)};
    // Two words per point, so the third point's light of 0.5 in each colour is in words 4 and 5.
    // The last point holds 9s, which would stand out if the count were not respected.
    const uint32_t lights[8] = {0, 0, 0, 0, HalfPair(0.5f, 0.5f), HalfPair(0.5f, 1), HalfPair(9, 9), HalfPair(9, 1)};
    Tessarine::Core::Ref<D3D11::StructuredBuffer> points(new D3D11::StructuredBuffer()), light(new D3D11::StructuredBuffer());
    ASSERT_TRUE(points->Create(4, 16, false, false, records));
    ASSERT_TRUE(light->Create(4, 8, false, false, lights));
    const auto count = MakeCount(3);
    Tessarine::Fwd::PointCacheNode cache;
    Tessarine::Core::Matrix44 gridToWorld;
    gridToWorld.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    cache.SetTransform(gridToWorld);
    m_node->m_pointCache.AddLink(&cache);
    m_node->m_gridResolution = 8;
    m_node->m_mode = VoxelConeRaytraceNode::kDiffuseBounce;
    // Drawn to give each pass a frame to work in but not linked as an object, so the count of
    // filled voxels at the end also shows that it stays out of the trees.
    Tessarine::Fwd::Primitive3DNode box;

    for (const bool lit : {false, true}) {
        // The first pass has no light buffer and must give the plain point colours. The second
        // adds the light, which turns green (0, 1, 0) into (0.5, 1.5, 0.5), so values above 1 must
        // survive too.
        cache.SetBuffers(points.Get(), count.Get(), lit ? light.Get() : nullptr);
        QueueBox(box);
        m_node->GenerateVoxelTrees(m_context.get(), m_manager);
        Tessarine::Core::Vector3 corner;
        Tessarine::Core::TransformCoord(corner, Tessarine::Core::Vector3(2, 2, 2), m_node->GetWorldToGrid());
        EXPECT_NEAR(corner.x, 1.0f, 1e-5f) << "the trees span the cache's box";
        for (uint32_t i = 0; i < VoxelConeRaytraceNode::kColourTrees; ++i) ASSERT_NE(m_node->GetColourTree(i), nullptr) << i;
        const TreeLevel minusX = ReadLevel(m_node->GetColourTree(0), 0), plusX = ReadLevel(m_node->GetColourTree(1), 0),
                        plusY = ReadLevel(m_node->GetColourTree(3), 0), minusY = ReadLevel(m_node->GetColourTree(2), 0);
        // The point facing the tree's side most wins its voxel with its own
        // colour: the material byte (200) does not scale it.
        const struct {
            // A reference, so the levels read above must stay alive as long as this table does.
            const TreeLevel& level;
            int voxel;
            Vec4 expected;
        } cases[] = {
            {plusX, 0, {0.5f, 0.25f, 1.0f, 1.0f}},
            {minusX, 0, {1, 0, 0, 1}},
            {plusY, 5, lit ? Vec4{0.5f, 1.5f, 0.5f, 1} : Vec4{0, 1, 0, 1}},
            // Sideways, a quarter: ((1 + 0) / 2)^2.
            {plusX, 5, lit ? Vec4{0.125f, 0.375f, 0.125f, 0.25f} : Vec4{0, 0.25f, 0, 0.25f}},
            {minusY, 5, {0, 0, 0, 0}},
            {plusY, 7, {0, 0, 0, 0}},
        };
        for (const auto& c : cases) {
            const Vec4 got = c.level.At(c.voxel, c.voxel, c.voxel);
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(got[ch], c.expected[ch], 3e-3f) << "voxel " << c.voxel << " channel " << ch << (lit ? " lit" : "");
        }
        int filled = 0;
        // Counting by alpha in the +X tree works for both voxels: voxel 0 has a point facing it,
        // and voxel 5 a sideways one that still leaves 0.25.
        for (const Vec4& t : plusX.texels) filled += t[3] > 0;
        EXPECT_EQ(filled, 2) << "two voxels hold points";
        m_manager->ResetFrame();
    }
    // The cache is a local and goes before the fixture's node, so it is unlinked first and then
    // lets go of the buffers.
    m_node->m_pointCache.RemoveLink(&cache);
    cache.SetBuffers(nullptr, nullptr, nullptr);
}

} // namespace
