// "Bump Map Warp" and "Stretch": the displaced images against OpenCV's
// remap through the displacement maps worked out here (the bump map's
// falloff ranges 0 and negative, one axis switched off, a linked or a
// moved falloff, a flat map and none; the stretch's band, moved and turned
// lines, a reversed axis and profiles that cancel or shorten it), the
// "Active" threshold of both forms, and the volume passes against a CPU
// resampling of a 16^3 volume.
#include "ImageWarpTestSupport.h"

#include "fwd/postfx/BumpMapWarpNode.h"
#include "fwd/postfx/StretchPostProcessNode.h"
#include "scenegraph/Node.h"
#include "support/ImageWarpReference.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

constexpr int kBumpStretchSize = 48;
// One full turn, so an integer factor in the sines below gives whole periods over the image.
constexpr float kBumpStretchTurn = 6.2831853f;

// Nodes link to the returned source by raw pointer, so the caller has to keep it alive for as long
// as a linked node is in use.
std::unique_ptr<WarpImageSource> BumpStretchSource(const WR::Image& image)
{
    auto source = std::make_unique<WarpImageSource>();
    EXPECT_TRUE(source->Fill(image.width, image.height, image.texels));
    return source;
}

// Normals leaning every way, with a strength in alpha.
WR::Image BumpNormals(int size)
{
    // Each sine completes whole periods across the image, so the pattern joins up at the edges,
    // where the reference samples it with wrapped addressing. Red and green stay within 0.15 to
    // 0.85, which unpacks to -0.7 to 0.7, and blue at 0.75 unpacks to 0.5, so the normal never has
    // length 0.
    return WR::MakeImage(size, size, [size](int x, int y) {
        const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
        return WR::Texel{0.5f + 0.35f * std::sin(kBumpStretchTurn * 2 * u + 0.3f),
                         0.5f + 0.35f * std::cos(kBumpStretchTurn * v + 0.5f), 0.75f,
                         0.6f + 0.3f * std::sin(kBumpStretchTurn * (u + v))};
    });
}

// The bump map's displacement at warp-space p from the normal map texel.
std::array<float, 3> BumpOffset(const WR::Texel& b, const Tessarine::Core::Matrix44& falloff, float px, float py,
                                float pz, float amount, float range, float xAmount, float yAmount)
{
    // Unpacks 0..1 to -1..1: a flat texel (0.5, 0.5, 1) becomes (0, 0, 1) and displaces along z
    // alone.
    float n[3] = {b[0] * 2 - 1, b[1] * 2 - 1, b[2] * 2 - 1};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const std::array<float, 4> c = WR::TransformPoint(falloff.Data(), px, py, pz);
    // The falloff depends on the distance from the origin after p has gone through the falloff
    // matrix, so moving that matrix moves the centre of the effect.
    const float f = WR::Falloff(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), range);
    // Normalising leaves the texel's colour to give the direction, while alpha, amount and falloff
    // give the strength. A normal of length 0 yields no displacement instead of a division by 0.
    for (float& component : n) component = length > 0 ? component / length * b[3] * amount * f : 0.0f;
    // The axis amounts scale x and y after normalisation, so switching x off leaves y as it was. z
    // has no amount of its own.
    return {n[0] * xAmount, n[1] * yAmount, n[2]};
}

// Where the stretch reads for (u, v), with the profile (null: none).
struct BumpStretchMap {
    float amount, position, rotation;
    const WR::Image* profile;

    // Undoes the rotation in operator(): feeding it the a and b computed there gives back (u, v).
    // Both turn about the image centre, which is why values go to -1..1 and back.
    std::array<float, 2> ToTexture(float a, float b) const
    {
        const float s = std::sin(rotation), c = std::cos(rotation);
        const float A = 2 * a - 1, B = 2 * b - 1;
        return {(A * s + B * c + 1) * 0.5f, (A * c - B * s + 1) * 0.5f};
    }
    // At rotation 0, a is v and b is u. With position 0 the line is at 0.5, and an amount of 0.3
    // makes the band 0.2 to 0.5: (0.7, 0.3) reads from (0.7, 0.5), while (0.7, 0.1) stays where it
    // is.
    std::array<float, 2> operator()(float u, float v) const
    {
        const float s = std::sin(rotation), c = std::cos(rotation), line = position * 0.5f + 0.5f;
        const float px = 2 * v - 1, py = 2 * u - 1;
        const float a = (px * c + py * s + 1) * 0.5f, b = (py * c - px * s + 1) * 0.5f;
        // Texels before the line take the profile at the line itself, so k is the same for all of
        // them at one b and the band has a single edge there. Past the line the sample has no
        // effect, as the band test fails.
        const std::array<float, 2> at = ToTexture(std::max(a, line), b);
        const float k = 1 - (profile ? WR::Sample(*profile, at[0], at[1], WR::Address::Clamp)[0] : 0.0f);
        // A profile red of 1 makes k 0 and shrinks the band to the line, where ToTexture returns
        // (u, v) anyway; no profile gives k = 1, the full band.
        if (a <= line && a >= line - amount * k) return ToTexture(line, b);
        return {u, v};
    }
};

class BumpStretchWarpGpuPeerTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        m_source = WR::SmoothPicture(kBumpStretchSize, kBumpStretchSize);
    }
    // The map answers, for each output position (u, v), where the source is read, not where a
    // source texel goes. expectMoved says whether the case is meant to change the picture.
    void ExpectMatchesPeer(Fwd::ImageWarpNode& node, const WR::UvMap& map, const std::string& name, bool expectMoved)
    {
        ExpectRemapLikePeer(node, m_source, map, WR::Address::Clamp, m_folder.Disk(), name, expectMoved);
    }

    WR::Image m_source;
    TempFolder m_folder;
};

TEST_F(BumpStretchWarpGpuPeerTest, BumpMapMatchesRemapThroughItsDisplacementMap)
{
    const WR::Image normals = BumpNormals(kBumpStretchSize);
    const WR::Image flat = WR::MakeImage(4, 4, [](int, int) { return WR::Texel{0.5f, 0.5f, 1.0f, 1.0f}; });
    const std::unique_ptr<WarpImageSource> normalSource = BumpStretchSource(normals);
    const std::unique_ptr<WarpImageSource> flatSource = BumpStretchSource(flat);
    enum Placement { Own, Linked, Moved };
    struct Case {
        const char* name;
        float range, xAmount;
        Placement placement;
        const WarpImageSource* map; // null: no normal map
        bool moves;
    } cases[] = {
            {"range 0: no change", 0.0f, 1.0f, Own, normalSource.get(), false},
            {"range 1.5", 1.5f, 1.0f, Own, normalSource.get(), true},
            {"negative range: strongest far out", -1.2f, 1.0f, Own, normalSource.get(), true},
            {"no x displacement", 1.5f, 0.0f, Own, normalSource.get(), true},
            {"linked falloff node", 0.8f, 1.0f, Linked, normalSource.get(), true},
            {"warp node moved", 0.8f, 1.0f, Moved, normalSource.get(), true},
            {"a flat map moves nothing across", 1.5f, 1.0f, Own, flatSource.get(), false},
            {"no map moves nothing", 1.5f, 1.0f, Own, nullptr, false},
    };
    // Declared outside the loop because the linked case hands its address to a node.
    Tessarine::Scenegraph::Node falloffNode;
    falloffNode.m_worldMatrix = WarpTranslation(0.4f, -0.3f, 0);
    for (const Case& c : cases) {
        Fwd::BumpMapWarpNode node;
        WarpEnvelopeDefaults(node);
        // This amount and the Y amount of 0.8 are repeated as literals in the map below, so they
        // have to change together.
        node.m_displacementAmount.SetValue(0.06f);
        node.m_falloffRange.SetValue(c.range);
        node.m_displacementXAmount.SetValue(c.xAmount);
        node.m_displacementYAmount.SetValue(0.8f);
        if (c.map) node.m_imageNode.AddLink(const_cast<WarpImageSource*>(c.map));
        if (c.placement == Linked) node.m_falloffNode.AddLink(&falloffNode);
        if (c.placement == Moved) node.m_worldMatrix = WarpTranslation(-0.1f, 0.05f, 0);
        // Without a linked node the warp node's own world matrix places the falloff, so moving the
        // node shifts the falloff centre as well as the result of the inverse below.
        const Tessarine::Core::Matrix44 falloff = c.placement == Linked ? falloffNode.m_worldMatrix : node.m_worldMatrix;
        const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, node.m_worldMatrix);
        // With no map this picks the normals, but they are not sampled then.
        const WR::Image& texels = c.map == flatSource.get() ? flat : normals;
        auto map = [&](float u, float v) {
            const float px = 2 * u - 1, py = 2 * v - 1;
            // An all-zero texel unpacks to (-1, -1, -1), which is not a zero normal; it is the
            // alpha of 0 that removes the displacement when there is no map.
            WR::Texel b{0, 0, 0, 0};
            if (c.map) b = WR::Sample(texels, u, v, WR::Address::Wrap);
            const std::array<float, 3> n = BumpOffset(b, falloff, px, py, 0, 0.06f, c.range, c.xAmount, 0.8f);
            const std::array<float, 4> r = WR::TransformPoint(inverse.Data(), px + n[0], py + n[1], n[2]);
            // The difference in warp space, which is 2 wide, is added to u and v without halving:
            // a displacement of 0.03 moves the read position by 0.03 of the image, 1.44 texels at
            // size 48. With the node moved, the inverse translation adds a shift even where the
            // normal displaces nothing.
            return std::array<float, 2>{u + r[0] - px, v + r[1] - py};
        };
        ExpectMatchesPeer(node, map, c.name, c.moves || c.placement == Moved);
    }
}

TEST_F(BumpStretchWarpGpuPeerTest, StretchMatchesRemapThroughItsBand)
{
    // The profile's red rises across the image: the band shortens towards
    // larger u at rotation 0.
    const WR::Image ramp = WR::MakeImage(kBumpStretchSize, 4, [](int x, int) {
        return WR::Texel{float(x) / kBumpStretchSize, 0, 0, 1};
    });
    // Red 1 everywhere makes k 0 for every b, so the image has to stay as it was although the
    // amount is 0.3.
    const WR::Image white = WR::MakeImage(4, 4, [](int, int) { return WR::Texel{1, 1, 1, 1}; });
    const std::unique_ptr<WarpImageSource> rampSource = BumpStretchSource(ramp);
    const std::unique_ptr<WarpImageSource> whiteSource = BumpStretchSource(white);
    struct Case {
        const char* name;
        float amount, position, rotation;
        const WR::Image* profile;
        const WarpImageSource* source;
        bool moves;
    } cases[] = {
            {"amount 0: no change", 0.0f, 0.0f, 0.0f, nullptr, nullptr, false},
            {"a band before the middle", 0.3f, 0.0f, 0.0f, nullptr, nullptr, true},
            {"a moved, turned line", 0.25f, 0.4f, 0.6f, nullptr, nullptr, true},
            {"turned by pi: the band runs the other way", 0.3f, 0.1f, 3.14159265f, nullptr, nullptr, true},
            {"a white profile cancels the band", 0.3f, 0.0f, 0.0f, &white, whiteSource.get(), false},
            {"a ramp profile shortens it", 0.4f, 0.2f, 0.3f, &ramp, rampSource.get(), true},
    };
    for (const Case& c : cases) {
        Fwd::StretchPostProcessNode node;
        WarpEnvelopeDefaults(node);
        node.m_amount.SetValue(c.amount);
        node.m_position.SetValue(c.position);
        // Turned by pi, a becomes 1 - v. Position 0.1 puts the line at 0.55, so the amount of 0.3
        // covers a from 0.25 to 0.55, which is v from 0.45 to 0.75, all read from v = 0.45.
        node.m_rotation.SetValue(c.rotation);
        if (c.source) node.m_imageNode.AddLink(const_cast<WarpImageSource*>(c.source));
        ExpectMatchesPeer(node, BumpStretchMap{c.amount, c.position, c.rotation, c.profile}, c.name, c.moves);
    }
}

class BumpStretchWarpGpuTest : public ImageWarpGpuFixture {};

TEST_F(BumpStretchWarpGpuTest, ActiveBelowATenthStopsBothIn2DAndOnlyTheStretchInVolumes)
{
    const std::vector<PostTexel> picture = WR::SmoothPicture(16, 16).texels;
    const WR::Volume volume = SmoothVolume(8);
    // The value 0.1 itself is expected to run, so the threshold is inclusive.
    const struct {
        float active;
        bool runs;
    } cases[] = {{0.05f, false}, {0.1f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        Fwd::BumpMapWarpNode bump;
        Fwd::StretchPostProcessNode stretch;
        // The casts give the list one pointer type, so both nodes go through the same checks.
        for (Fwd::ImageWarpNode* node : {static_cast<Fwd::ImageWarpNode*>(&bump), static_cast<Fwd::ImageWarpNode*>(&stretch)}) {
            WarpEnvelopeDefaults(*node);
            node->m_active.SetValue(c.active);
            bool replaced = false;
            RunFloat(*node, picture, 16, 16, &replaced);
            EXPECT_EQ(replaced, c.runs) << (node == &bump ? "bump" : "stretch") << ", active " << c.active;
        }
        // An empty result stands for a pass that did not run. The bump map has to return a volume
        // for each of the active values, the stretch just for those that also run in 2D.
        EXPECT_FALSE(RunVolume(bump, volume).empty()) << "the bump map's volume form, active " << c.active;
        EXPECT_EQ(RunVolume(stretch, volume).empty(), !c.runs) << "the stretch's volume form, active " << c.active;
    }
}

TEST_F(BumpStretchWarpGpuTest, VolumesWarpAsTheCpuResamplesThem)
{
    constexpr int kDepth = 16;
    const WR::Volume volume = SmoothVolume(kDepth);
    // The map has as many texels across as the volume, so the voxel centres fall on texel centres.
    // Each slice sees the same normals, since w does not enter the lookup.
    const WR::Image normals = BumpNormals(kDepth);
    const std::unique_ptr<WarpImageSource> normalSource = BumpStretchSource(normals);

    Fwd::BumpMapWarpNode bump;
    WarpEnvelopeDefaults(bump);
    bump.m_active.SetValue(0.0f); // the bump map's volume form runs all the same
    bump.m_displacementAmount.SetValue(0.1f);
    bump.m_falloffRange.SetValue(1.5f);
    bump.m_displacementXAmount.SetValue(0.5f);
    bump.m_imageNode.AddLink(normalSource.get());
    // The node is neither moved nor linked to a falloff node, so the falloff is centred on the
    // volume.
    const Tessarine::Core::Matrix44 identity;
    const std::vector<WR::Texel> bumped = RunVolume(bump, volume);
    const std::vector<WR::Texel> bumpExpected = ResampleVolume(volume, [&](float u, float v, float w) {
        const WR::Texel b = WR::Sample(normals, u, v, WR::Address::Wrap);
        // Unlike the 2D map, this passes a real z into the falloff and uses the z displacement.
        // The Y amount is not set on the node above; the reference takes 1 for it.
        return BumpOffset(b, identity, 2 * u - 1, 2 * v - 1, 2 * w - 1, 0.1f, 1.5f, 0.5f, 1.0f);
    });
    EXPECT_LE(WR::MaxDifference(bumped, bumpExpected), 1e-3f) << "bump map";
    // Makes sure the settings really displace something; otherwise an untouched volume could match
    // an expectation that does not move either.
    EXPECT_GT(WR::MaxDifference(bumped, volume.texels), 0.01f);

    Fwd::StretchPostProcessNode stretch;
    WarpEnvelopeDefaults(stretch);
    stretch.m_amount.SetValue(0.3f);
    stretch.m_position.SetValue(0.1f);
    stretch.m_rotation.SetValue(0.4f);
    // Repeats the three values set on the node, with no profile because no image is linked.
    const BumpStretchMap map{0.3f, 0.1f, 0.4f, nullptr};
    const std::vector<WR::Texel> stretched = RunVolume(stretch, volume);
    std::vector<WR::Texel> stretchExpected;
    for (int z = 0; z < kDepth; ++z)
        for (int y = 0; y < kDepth; ++y)
            for (int x = 0; x < kDepth; ++x) {
                // The stretch works within a slice: the 2D map gives the new u and v, and w stays
                // at the voxel's own centre. Pushing with x fastest, then y, then z keeps the list
                // in step with the volume that comes back.
                const std::array<float, 2> at = map((x + 0.5f) / kDepth, (y + 0.5f) / kDepth);
                const float w = (float(z) + 0.5f) / kDepth;
                stretchExpected.push_back(WR::Sample3D(volume, at[0], at[1], w, WR::Address::Clamp));
            }
    EXPECT_LE(WR::MaxDifference(stretched, stretchExpected), 1e-3f) << "stretch";
    EXPECT_GT(WR::MaxDifference(stretched, volume.texels), 0.01f);
}

// Position in these lists is part of what is tested: a renamed, missing or reordered envelope
// fails.
TEST_F(BumpStretchWarpGpuTest, EnvelopesAndInputsInTheirOrder)
{
    Fwd::BumpMapWarpNode bump;
    Fwd::StretchPostProcessNode stretch;
    struct Expected {
        Fwd::ImageWarpNode* node;
        std::vector<std::string> envelopes, inputs;
    } expected[] = {
            {&bump,
             {"Active", "Blend Amount", "Displacement Amount", "Falloff Range", "Displacement X Amount",
              "Displacement Y Amount"},
             {"Image Node", "Falloff Node"}},
            {&stretch, {"Active", "Blend Amount", "Amount", "Position", "Rotation"}, {"Image Node"}},
    };
    for (const Expected& e : expected) {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        // The count has to match exactly, and stopping on a mismatch keeps the loop from indexing
        // past the expected names.
        ASSERT_EQ(e.node->GetEnvelopes(envelopes), int32_t(e.envelopes.size()));
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) EXPECT_EQ(envelopes[i]->GetName(), e.envelopes[i]);
        Tessarine::Scenegraph::NodeInputList inputs;
        e.node->GetNodeInputs(inputs);
        // More inputs may follow the ones listed; the named ones have to come first, in this
        // order.
        ASSERT_GE(inputs.GetCount(), e.inputs.size());
        for (uint32_t i = 0; i < e.inputs.size(); ++i) EXPECT_EQ(inputs[i]->GetName(), e.inputs[i]);
    }
    // No defaults helper or setter has touched this node, so these are the values it is
    // constructed with.
    EXPECT_FLOAT_EQ(bump.m_displacementAmount.GetValue(), 0.05f);
    EXPECT_FLOAT_EQ(bump.m_displacementXAmount.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(bump.m_falloffRange.GetValue(), 1000.0f);
}

} // namespace
