// The sampled and image kinds of a meshing tree through the generated
// distance function: an object volume of a cube (filled, shell, with colour
// and uv volumes, placed by the node's transform, over another node's
// bounds), a level-set field volume and the field source's accepted kinds,
// height maps repeating, clamping and following a linked image; and the
// cases without data (no object, no field, no image), which contribute
// nothing and, for a height map, leave no earlier binding in place.
#include "MeshingKindsTestSupport.h"

#include "../fields/FieldObjectTestSupport.h"
#include "support/LogCapture.h"

#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldLevelSetNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/meshing/MeshingFieldNode.h"
#include "fwd/meshing/MeshingHeightMapNode.h"
#include "fwd/meshing/MeshingObjectNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Node.h"

#include <cmath>

using namespace TessTest;
namespace MR = TessTest::MeshingReference;

namespace {

float VolumeKindsBoxDistance(const MeshingPoint& p, const MeshingPoint& centre, float half)
{
    float outside = 0.0f, inside = -1e9f;
    for (int i = 0; i < 3; ++i) {
        const float q = std::fabs(p[size_t(i)] - centre[size_t(i)]) - half;
        outside += std::max(q, 0.0f) * std::max(q, 0.0f);
        inside = std::max(inside, q);
    }
    return std::sqrt(outside) + std::min(inside, 0.0f);
}

// An image-producing node (of the video-processing kind) with a given output.
class MeshingImageSourceNode : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* m_output = nullptr;
};

class MeshingVolumeKindsGpuTest : public MeshingKindsFixture {};

TEST_F(MeshingVolumeKindsGpuTest, ObjectVolumeOfACubeFilledShellAndOverAnotherNodesBounds)
{
    // A cube of half-size 0.5 in a 32^3 volume (the cube fitted around it has
    // half-size 0.625, voxels 0.04 wide); the meshing node moves it by 0.3 in x.
    const TriangleMesh box = MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    const MeshingPoint centre = {0.3f, 0.0f, 0.0f};
    const std::vector<MeshingPoint> inner = SpreadPoints(64, 0.55f);
    // The third case asks for the colour and uv volumes too, which the
    // generated code then declares and samples.
    const struct {
        int32_t fillMode;
        float shell;
        bool extras;
    } cases[] = {{Fwd::MeshingObjectNode::kFilled, 0.0f, false},
                 {Fwd::MeshingObjectNode::kShell, 0.1f, false},
                 {Fwd::MeshingObjectNode::kFilled, 0.0f, true}};
    for (const auto& c : cases) {
        FieldTestObject object(box);
        Fwd::MeshingRootNode root;
        Fwd::MeshingObjectNode node;
        AlwaysInRange(node);
        node.m_sdfWidth = node.m_sdfHeight = node.m_sdfDepth = 32;
        node.m_fillMode = c.fillMode;
        node.m_shellThickness.SetValue(c.shell);
        node.m_generateColours = node.m_generateUvs = c.extras;
        node.m_objectNode.AddLink(&object);
        node.m_worldMatrix.SetTranslation(centre[0], centre[1], centre[2]);
        root.AddChild(&node);
        node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
        ASSERT_NE(node.m_distanceVolume, nullptr);
        EXPECT_EQ(node.m_colourVolume != nullptr, c.extras);
        EXPECT_EQ(node.m_uvVolume != nullptr, c.extras);
        std::vector<MeshingPoint> points;
        for (const MeshingPoint& p : inner) points.push_back({p[0] + centre[0], p[1], p[2]});
        // And points outside the volume's cube, where the field stays a bound.
        for (float x : {-2.0f, 2.5f}) points.push_back({x, 0.2f, -0.1f});
        const std::vector<MeshingSample> samples = Evaluate(root, points);
        ASSERT_EQ(samples.size(), points.size());
        // Linear filtering of exact voxel distances: well within half a
        // voxel (0.02), which a volume sampled half a texel off would miss.
        for (size_t i = 0; i < inner.size(); ++i) {
            const float exact = VolumeKindsBoxDistance(points[i], centre, 0.5f);
            const float expected = c.fillMode == Fwd::MeshingObjectNode::kShell ? std::fabs(exact) - c.shell : exact;
            EXPECT_NEAR(samples[i].distance, expected, 0.015f) << "fill " << c.fillMode << " point " << i;
            for (float channel : samples[i].colour) {
                EXPECT_GE(channel, 0.0f) << i;
                EXPECT_LE(channel, 1.0f) << i;
            }
        }
        for (size_t i = inner.size(); i < points.size(); ++i) {
            const float exact = VolumeKindsBoxDistance(points[i], centre, 0.5f);
            EXPECT_GT(samples[i].distance, 0.3f) << i;
            EXPECT_LE(samples[i].distance, exact + 0.05f) << i;
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(node.m_distanceVolume, nullptr);
        EXPECT_EQ(LentVolumes(), 0);
    }

    // "Bounds Override" linked to a node scaled by 4: the volume covers
    // -4..4 around it whatever the object's size, so points far from the
    // cube read their true distance (voxels 0.25 wide).
    {
        FieldTestObject object(box);
        Tessarine::Scenegraph::Node bounds;
        bounds.m_worldMatrix.SetScale(4.0f, 4.0f, 4.0f);
        Fwd::MeshingRootNode root;
        Fwd::MeshingObjectNode node;
        AlwaysInRange(node);
        node.m_sdfWidth = node.m_sdfHeight = node.m_sdfDepth = 32;
        node.m_objectNode.AddLink(&object);
        node.m_boundsOverride.AddLink(&bounds);
        root.AddChild(&node);
        node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
        ASSERT_NE(node.m_distanceVolume, nullptr);
        const std::vector<MeshingPoint> far = {
                {2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {-2.5f, -2.0f, 1.0f}, {0.2f, 0.1f, 0.0f}};
        const std::vector<MeshingSample> samples = Evaluate(root, far);
        ASSERT_EQ(samples.size(), far.size());
        for (size_t i = 0; i < far.size(); ++i)
            EXPECT_NEAR(samples[i].distance, VolumeKindsBoxDistance(far[i], {0, 0, 0}, 0.5f), 0.15f) << i;
    }

    // Without a linked object nothing is built, nothing logged, and the
    // node's code is switched off.
    LogCapture log;
    Fwd::MeshingRootNode root;
    Fwd::MeshingObjectNode lonely;
    AlwaysInRange(lonely);
    root.AddChild(&lonely);
    lonely.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
    EXPECT_EQ(lonely.m_distanceVolume, nullptr);
    const std::vector<MeshingSample> samples = Evaluate(root, {{0, 0, 0}});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].distance, 1000000.0f);
    for (const LogRecord& record : log.Records()) ADD_FAILURE() << record.level << " " << record.message;
}

TEST_F(MeshingVolumeKindsGpuTest, FieldVolumeOfALevelSetAndBothSourceKinds)
{
    Fwd::MeshingFieldNode node;
    Fwd::FieldLevelSetNode levelSet;
    Fwd::FieldNode field;
    // Both kinds of field may be linked.
    EXPECT_TRUE(node.m_fieldSource.AcceptsType(levelSet.GetTypeId()));
    EXPECT_TRUE(node.m_fieldSource.AcceptsType(field.GetTypeId()));
    EXPECT_FALSE(node.m_fieldSource.AcceptsType(Fwd::MeshingFieldNode::kTypeId));

    // A 16^3 volume of the distance to a sphere of radius 0.5 at the texel centres.
    constexpr uint32_t n = 16;
    std::vector<float> texels;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const float q[3] = {(x + 0.5f) / n * 2 - 1, (y + 0.5f) / n * 2 - 1, (z + 0.5f) / n * 2 - 1};
                texels.insert(texels.end(), {std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - 0.5f, 0, 0, 1});
            }
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->Create(n, n, n, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, texels.data(), n * 16,
                               Gpu::FORMAT_R32G32B32A32_FLOAT, false));
    EXPECT_EQ(node.GetFieldTexture(), nullptr);
    node.m_fieldSource.AddLink(&levelSet);
    levelSet.m_distanceVolume = volume;
    EXPECT_EQ(node.GetFieldTexture(), volume.Get());
    levelSet.m_enabled = 0;
    EXPECT_EQ(node.GetFieldTexture(), nullptr);
    levelSet.m_enabled = 1;

    Fwd::MeshingRootNode root;
    AlwaysInRange(node);
    root.AddChild(&node);
    const std::vector<MeshingPoint> points = SpreadPoints(48, 0.85f);
    std::vector<MeshingSample> samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const MeshingPoint& p = points[i];
        // Linear filtering of a smooth field: within a small part of a texel.
        EXPECT_NEAR(samples[i].distance, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 0.5f, 0.02f) << i;
    }
    // The source disabled: no volume bound, the code switched off.
    levelSet.m_enabled = 0;
    samples = Evaluate(root, {{0, 0, 0}});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].distance, 1000000.0f);
    levelSet.m_distanceVolume = nullptr; // not the cache's
}

TEST_F(MeshingVolumeKindsGpuTest, HeightMapRepeatsClampsFollowsALinkedImageAndWithoutOneAddsNothing)
{
    constexpr int kSide = 8;
    std::vector<MR::Float4> image;
    std::vector<uint32_t> bytes;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t r = uint32_t(x * 30), g = uint32_t(y * 25 + 20), b = uint32_t((x * y * 7) % 256), a = 255;
            bytes.push_back(r | g << 8 | b << 16 | a << 24);
            image.push_back({r / 255.0f, g / 255.0f, b / 255.0f, 1.0f});
        }
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(kSide, kSide, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, bytes.data(), kSide * 4,
                                Gpu::FORMAT_R8G8B8A8_UNORM, false, Gpu::FORMAT_UNKNOWN));
    // The image spans x and y in -2..2 (the node scaled by 2); points beyond
    // it show the repeat or the clamp.
    const std::vector<MeshingPoint> points = SpreadPoints(64, 3.0f);
    for (int clamp = 0; clamp < 2; ++clamp) {
        Fwd::MeshingRootNode root;
        Fwd::MeshingHeightMapNode node;
        root.AddChild(&node);
        node.m_texture = texture;
        node.m_colourTexture = texture;
        node.m_clampU = node.m_clampV = clamp;
        node.m_heightScale.SetValue(0.5f);
        node.m_power.SetValue(1.0f);
        node.m_distanceOffset.SetValue(0.1f);
        const float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f}; // alpha 0: the image's own colour
        std::copy(colour, colour + 4, node.m_materialColour);
        node.m_worldMatrix.SetScale(2.0f, 2.0f, 2.0f);
        const std::vector<MeshingSample> samples = Evaluate(root, points);
        ASSERT_EQ(samples.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const MeshingPoint l = {points[i][0] / 2, points[i][1] / 2, points[i][2] / 2};
            float u = l[0] * 0.5f + 0.5f, v = -l[1] * 0.5f + 0.5f;
            if (clamp) u = std::clamp(u, 0.0f, 1.0f), v = std::clamp(v, 0.0f, 1.0f);
            // Clamped coordinates at an edge still filter with the texels
            // across it (the sampler repeats): only interior ones compare.
            const bool atEdge = clamp && (u <= 0.1f || u >= 0.9f || v <= 0.1f || v >= 0.9f);
            if (atEdge) continue;
            const MR::Float4 s = MR::SampleBicubic2D(image, kSide, kSide, u, v);
            const float height = (s[0] + s[1] + s[2]) * 0.3333f * s[3] * 0.5f;
            // Bicubic through 8-bit linear filtering.
            EXPECT_NEAR(samples[i].distance, std::fabs(l[2]) - height + 0.1f, 1e-2f) << clamp << " " << i;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(samples[i].colour[size_t(k)], s[size_t(k)], 1e-2f) << i;
        }
        if (clamp) {
            // Far beyond the image the clamp repeats the border texels'
            // height (the same at x = 10 and x = 20).
            const std::vector<MeshingSample> far = Evaluate(root, {{10.0f, 0.3f, 0.0f}, {20.0f, 0.3f, 0.0f}});
            ASSERT_EQ(far.size(), 2u);
            EXPECT_NEAR(far[0].distance, far[1].distance, 1e-5f);
        }
        // The image removed: neutral textures and the slab moved away, not
        // last frame's binding.
        node.m_texture = nullptr;
        const std::vector<MeshingSample> none = Evaluate(root, {{0.0f, 0.0f, 0.0f}});
        ASSERT_EQ(none.size(), 1u);
        EXPECT_GT(none[0].distance, 1e5f);
    }

    // A linked image takes the place of the node's own texture: a white
    // 1 x 1 image makes a flat slab of half-thickness 0.3333 x 3 x 0.5.
    const uint32_t white = 0xFFFFFFFFu;
    Ref<D3D11::Texture> plain(new D3D11::Texture());
    ASSERT_TRUE(plain->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, &white, 4, Gpu::FORMAT_R8G8B8A8_UNORM, false,
                              Gpu::FORMAT_UNKNOWN));
    MeshingImageSourceNode source;
    AlwaysInRange(source);
    source.m_output = plain;
    Fwd::MeshingRootNode root;
    Fwd::MeshingHeightMapNode node;
    root.AddChild(&node);
    node.m_texture = texture;
    node.m_image.AddLink(&source);
    node.m_heightScale.SetValue(0.5f);
    node.m_power.SetValue(1.0f);
    node.m_distanceOffset.SetValue(0.0f);
    const std::vector<MeshingSample> linked = Evaluate(root, points);
    ASSERT_EQ(linked.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(linked[i].distance, std::fabs(points[i][2]) - 0.9999f * 0.5f, 1e-3f) << i;
}

} // namespace

TEST_F(MeshingVolumeKindsGpuTest, ObjectVolumeIsBuiltWithTheDocumentsSdfShaderWhenOneIsGiven)
{
    // A document effect replaces the shared one: a second copy of the
    // distance effect builds the same cube; an effect without the distance
    // passes builds nothing, which shows the shared one was not used.
    const TriangleMesh box = MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Ref<Fwd::BaseShader> copy = Fwd::BaseShader::CreateFromEmbedded("SDFMeshShader.fx");
    Ref<Fwd::BaseShader> unrelated = Fwd::BaseShader::CreateFromEmbedded("MeshingPyroclasticShader.fx");
    ASSERT_TRUE(copy && unrelated);
    const struct {
        Fwd::BaseShader* effect;
        bool built;
    } cases[] = {{copy.Get(), true}, {unrelated.Get(), false}, {nullptr, true}};
    for (const auto& c : cases) {
        FieldTestObject object(box);
        Fwd::MeshingRootNode root;
        Fwd::MeshingObjectNode node;
        AlwaysInRange(node);
        node.m_sdfWidth = node.m_sdfHeight = node.m_sdfDepth = 32;
        node.m_currentShader = c.effect;
        node.m_objectNode.AddLink(&object);
        root.AddChild(&node);
        node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
        EXPECT_EQ(node.m_distanceVolume != nullptr, c.built) << (c.effect ? c.effect->GetName() : "shared");
        if (c.built) {
            const std::vector<MeshingSample> samples = Evaluate(root, {{0, 0, 0}, {0.3f, 0.1f, 0}});
            ASSERT_EQ(samples.size(), 2u);
            EXPECT_NEAR(samples[0].distance, -0.5f, 0.015f);
            EXPECT_NEAR(samples[1].distance, -0.2f, 0.015f);
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(LentVolumes(), 0);
    }
}
