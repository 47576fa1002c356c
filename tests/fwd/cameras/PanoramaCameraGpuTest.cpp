// The panorama camera: its views in the multi-view record, and each of its
// conversions checked against the CPU's projection of the markers around
// it (faces of 64, output 256 x 128); the warped fisheye without warp is
// the plain one scaled by the zoom, and out-of-range values still give an
// image.

#include "WideAngleTestSupport.h"

#include "fwd/cameras/PanoramaCameraNode.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <cmath>

using namespace TessTest;
using namespace TessTest::WideAngle;

namespace {

// Draws coloured markers through the panorama camera, reads the picture back and compares it with
// places worked out on the CPU. PanoramaPlace turns a marker's direction into its expected output
// place for a projection mode, Render draws with whatever settings m_panorama holds at that
// moment, and ExpectMarkerAt compares the two. The fixture gives each test a new camera, but the
// cases inside one test share it, so a setting stays in force until a later case sets it again.
// The mesh modes take their directions from the normals of a linked PanoramaTestObject instead.
constexpr uint32_t kPanoWidth = 256, kPanoHeight = 128;

// Where the conversion of `mode` shows the direction (the mappings of the
// conversions, inverted).
Place PanoramaPlace(int mode, bool invertX, bool invertY, Dir d, double zoomScale = 1.0)
{
    const double w = kPanoWidth, h = kPanoHeight;
    // Only mode 0 reads invertX and invertY, and only modes 1 and 5 read zoomScale; the cube
    // layouts use neither.
    switch (mode) {
    case 0: {
        // +Z falls on the centre, u = 0.5. +X gives lambda = -90 degrees and u = 0.25, which
        // invertX turns into 0.75. The clamp keeps asin from returning NaN when rounding pushes a
        // unit vector's y just past 1.
        const double lambda = std::atan2(-d.x, d.z), phi = std::asin(std::clamp(d.y, -1.0, 1.0));
        double u = lambda / (2 * kPi) + 0.5, v = phi / kPi + 0.5;
        if (invertX) u = 1 - u;
        if (invertY) v = 1 - v;
        return FromUV(u, v, w, h);
    }
    case 1:
    case 5: {
        // r grows evenly with the angle from +Z and reaches 1 at 90 degrees, the rim of the
        // 180-degree fisheye. For +X, r = 1 and psi = 0, so b = 1 and u = 1 at scale 1; a scale of
        // 2 halves b and gives u = 0.75.
        const double theta = std::acos(std::clamp(d.z, -1.0, 1.0)), r = theta / (kPi / 2);
        const double psi = std::atan2(d.y, d.x);
        const double b = r * std::cos(psi) / zoomScale, a = r * std::sin(psi) / zoomScale;
        Place p = FromUV((b + 1) / 2, (a + 1) / 2, w, h);
        // The limits apply to a and b separately, so the visible area is the whole square: at
        // scale 1 its corners reach r = 1.41, about 127 degrees from +Z. The extra 0.001 keeps
        // directions exactly on the rim visible despite rounding.
        p.visible = std::fabs(a) <= 1.001 && std::fabs(b) <= 1.001;
        return p;
    }
    default: {
        // The tile and its (s, t) of the cube layouts.
        const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        int f;
        double s, t;
        // The largest component picks the face, and dividing by it brings s and t into -1..1. A
        // tie goes to X before Y and to Y before Z. Tiles are numbered -X, +X, -Y, +Y, -Z, +Z.
        if (ax >= ay && ax >= az) {
            f = d.x < 0 ? 0 : 1;
            s = d.y / ax;
            t = d.z / ax;
        } else if (ay >= az) {
            f = d.y < 0 ? 2 : 3;
            s = d.x / ay;
            t = d.z / ay;
        } else {
            f = d.z < 0 ? 4 : 5;
            s = d.x / az;
            t = d.y / az;
        }
        // Mode 2 is 6 x 1 tiles, mode 3 is 3 x 2 and any other mode here is 2 x 3.
        const int columns = mode == 2 ? 6 : mode == 3 ? 3 : 2, rows = mode == 2 ? 1 : mode == 3 ? 2 : 3;
        // f / columns is an integer division that yields the row. In mode 3, +Z is tile 5, column
        // 2 of row 1, so its middle lies at u = 2.5 / 3 = 0.83 and v = 1.5 / 2 = 0.75.
        const double u = (f % columns + (s + 1) / 2) / columns, v = (f / columns + (t + 1) / 2) / rows;
        return FromUV(u, v, w, h);
    }
    }
}

// A linked object of two triangles over the square (-1, -1)..(1, 1) (by
// position and by UV): the lower right one with normals along +X, the
// upper left one along -Z.
class PanoramaTestObject : public Tessarine::Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    PanoramaTestObject()
    {
        m_startTime = -100000;
        m_endTime = 100000;
        // Four shared vertices with w = 1, reached through the indices. The normals and UVs below
        // are not indexed: they hold one entry per triangle corner, six in all.
        const std::vector<float> positions = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
        const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
        std::vector<float> normals, uvs;
        for (int corner = 0; corner < 6; ++corner) {
            const bool first = corner < 3;
            normals.insert(normals.end(), {first ? 1.0f : 0.0f, 0.0f, first ? 0.0f : -1.0f, 0.0f});
            // The corner's position is looked up through its index, and -1..1 is mapped to 0..1:
            // vertex 1 at (1, -1) gets UV (1, 0).
            const float* p = &positions[size_t(indices[size_t(corner)]) * 4];
            uvs.insert(uvs.end(), {(p[0] + 1) / 2, (p[1] + 1) / 2});
        }
        // The last argument is the element size in bytes: 16 for four floats, 8 for a UV pair and
        // 4 for an index.
        m_positions = Make(positions.data(), 4, 16);
        m_indices = Make(indices.data(), 6, 4);
        m_normals = Make(normals.data(), 6, 16);
        m_uvs = Make(uvs.data(), 6, 8);
    }
    uint32_t GetTypeId() const override { return 3 * Fwd::ObjectNodeInput::kObjectNode; }
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record.m_vertexBuffer = m_positions.Get();
        record.m_triangleIndexBuffer = m_indices.Get();
        record.m_normalBuffer = m_normals.Get();
        record.m_uvBuffer = m_uvs.Get();
        // These counts must agree with the buffers: 4 positions, and 2 triangles whose 6 corners
        // match the 6 indices, normals and UVs.
        record.m_vertexCount = 4;
        record.m_triangleCount = 2;
        return true;
    }

private:
    static Tessarine::Core::Ref<D3D11::StructuredBuffer> Make(const void* data, uint32_t count, uint32_t size)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // The buffer is returned even when creation failed, with the failure already recorded.
        EXPECT_TRUE(buffer->Create(count, size, false, false, data));
        return buffer;
    }
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices, m_normals, m_uvs;
};

class PanoramaCameraGpuTest : public WideAngleGpuFixture {
protected:
    void SetUp() override
    {
        WideAngleGpuFixture::SetUp();
        m_panorama = std::make_unique<Fwd::PanoramaCameraNode>();
        m_panorama->m_cubeFaceResolution = 64;
        // The markers stand at a distance of 5, well inside this depth range.
        m_panorama->m_nearPlane = 0.1f;
        m_panorama->m_farPlane = 100.0f;
    }
    void TearDown() override
    {
        // The camera goes before the base fixture takes down what it set up ahead of the camera.
        m_panorama.reset();
        WideAngleGpuFixture::TearDown();
    }
    std::vector<Rgba> Render() { return RenderThrough(*m_panorama, kPanoWidth, kPanoHeight); }

    std::unique_ptr<Fwd::PanoramaCameraNode> m_panorama;
};

TEST_F(PanoramaCameraGpuTest, TheEffectHasEveryConversionAndTheFaceCopies)
{
    Fwd::BaseShader* effect = m_panorama->GetBuiltInEffect();
    // Fatal, since the checks below dereference the effect.
    ASSERT_NE(effect, nullptr);
    for (const char* technique : Fwd::PanoramaCameraNode::kTechniques)
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;
    EXPECT_NE(effect->GetTechnique("CopyTargetToFace"), nullptr);
    EXPECT_NE(effect->GetTechnique("CopyDepthTargetToFace"), nullptr);
}

TEST_F(PanoramaCameraGpuTest, ViewsAreTheCubeFacesInTilesOfFourAcross)
{
    struct Case {
        int stereo;
        int views;
    };
    // Six faces for each eye. Only PrepareFrame runs here, so the view record is checked without
    // drawing anything.
    for (const Case c : {Case{0, 6}, Case{1, 12}}) {
        m_panorama->m_stereoscopic = c.stereo;
        m_panorama->m_cubeFaceResolution = 1024;
        m_panorama->SetAspectRatio(1.0f);
        Fwd::RenderContext context;
        context.m_cameraPosition = Tessarine::Core::Vector3(1, 2, 3);
        m_panorama->PrepareFrame(&context);
        const Fwd::MultiViewState& v = context.m_sourceViewState;
        ASSERT_EQ(v.m_viewCount, c.views);
        EXPECT_EQ(v.m_cullingInflate, 1);
        EXPECT_EQ(v.m_viewWidth, 1024u);
        for (int n = 0; n < c.views; ++n) {
            SCOPED_TRACE(n);
            // View 5 sits at (1024, 1024), and view 7, the second eye's -X face, at (3072, 1024).
            EXPECT_EQ(v.m_viewports[n].m_x, float((n % 4) * 1024));
            EXPECT_EQ(v.m_viewports[n].m_y, float((n / 4) * 1024));
            EXPECT_EQ(v.m_eyeIndices[n], n / 6);
            // The views of both eyes are expected to carry the camera's own position; the eye
            // separation does not show up here.
            EXPECT_EQ(v.m_eyePositions[n][0], 1.0f);
            EXPECT_EQ(v.m_eyePositions[n][2], 3.0f);
            EXPECT_FLOAT_EQ(v.m_nearPlanes[n], 0.1f);
            // The face's forward axis: +X, -X, +Y, -Y, +Z, -Z.
            const int f = n % 6;
            const float expected[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            // Row 2 of the inverse view rotation is the view's forward axis in world space.
            const Tessarine::Core::Matrix44& r = v.m_inverseViewTransforms[n];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.m[2][k], expected[f][k], 1e-5) << "face " << f;
        }
    }
}

TEST_F(PanoramaCameraGpuTest, EachConversionShowsTheMarkersWhereTheCpuProjectsThem)
{
    struct Case {
        int mode;
        bool invertX, invertY;
    };
    // The inverted cases of modes 1, 5 and 7 check that inversion changes nothing there, since the
    // expected place uses the flags for mode 0 only.
    const Case cases[] = {{0, false, false}, {0, true, false}, {0, false, true}, {0, true, true},
                          {1, false, false}, {1, true, true},  {2, false, false}, {3, false, false},
                          {4, false, false}, {5, false, false}, {5, true, false},
                          // Without a linked object the mesh modes show the 180-degree fisheye.
                          {6, false, false}, {7, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " invert " << c.invertX << c.invertY);
        m_panorama->m_projectionMode = c.mode;
        m_panorama->m_invertX = c.invertX;
        m_panorama->m_invertY = c.invertY;
        // Within the mask angle the warped image is the plain fisheye.
        m_panorama->m_vr180MaskAngle.SetValue(180.0f);
        const std::vector<Rgba> pixels = Render();
        for (const Marker& m : Markers())
            ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m,
                           PanoramaPlace(c.mode >= 6 ? 1 : c.mode, c.invertX, c.invertY, m.direction));
    }
}

TEST_F(PanoramaCameraGpuTest, WithoutWarpTheWarpedFisheyeIsThePlainOneScaledByTheZoom)
{
    for (float zoom : {0.0f, 1.0f, -0.5f}) {
        SCOPED_TRACE(zoom);
        m_panorama->m_projectionMode = 5;
        m_panorama->m_vr180WarpAmount.SetValue(0.0f);
        m_panorama->m_vr180Zoom.SetValue(zoom);
        // Zooms of 0, 1 and -0.5 give scales of 1, 0.5 and 2. At 0.5 the picture is twice as
        // large, so the +X marker moves from the rim to b = 2 and out of view; at 2 it moves in to
        // b = 0.5.
        const double scale = 1.0 / (zoom + 1.0);
        EXPECT_FLOAT_EQ(m_panorama->GetZoomScale(), float(scale));
        const std::vector<Rgba> pixels = Render();
        for (const Marker& m : Markers())
            ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, PanoramaPlace(5, false, false, m.direction, scale));
    }
}

TEST_F(PanoramaCameraGpuTest, StereoEyesShareTheOutputByTheLayout)
{
    // Eye 0 above (or left of) eye 1, each a whole panorama.
    m_panorama->m_stereoscopic = 1;
    // Layout 0 stacks the eyes and layout 1 puts them side by side.
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        m_panorama->m_stereoLayout = layout;
        m_panorama->m_invertX = 1;
        const std::vector<Rgba> pixels = Render();
        for (int eye = 0; eye < 2; ++eye)
            for (const Marker& m : Markers()) {
                // The place is first found in a whole panorama, then halved along the split axis
                // and moved into the eye's half. With layout 1, x = 192 becomes 96 for eye 0 and
                // 96 + 128 = 224 for eye 1.
                Place p = PanoramaPlace(0, true, false, m.direction);
                if (layout == 1) p.x = p.x / 2 + eye * kPanoWidth / 2.0;
                else p.y = p.y / 2 + eye * kPanoHeight / 2.0;
                // Markers at the poles fill the rows next to the eye's edge.
                if (std::fabs(m.direction.y) > 0.99) p.y += m.direction.y > 0 ? 1 : -1;
                ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, p);
            }
    }
}

TEST_F(PanoramaCameraGpuTest, TheMeshModesLookAlongTheLinkedObjectsNormals)
{
    PanoramaTestObject object;
    m_panorama->m_cameraObject.AddLink(&object);
    m_panorama->m_meshUScale.SetValue(1.0f);
    m_panorama->m_meshVScale.SetValue(1.0f);
    // The markers towards +X and -Z, the directions of the object's two normals.
    const Rgba right = Markers()[0].colour, behind = Markers()[5].colour;
    struct Case {
        int mode;
        bool invertX;
        Rgba lowerRight, upperLeft, lowerLeft;
    };
    // The triangles meet on the diagonal u = v. The probes on the right have u of about 0.875 and
    // those on the left about 0.125, at heights of a quarter or three quarters, so right means the
    // +X triangle and left the -Z one. invertX mirrors u and swaps the two answers.
    const Case cases[] = {
        {6, false, right, behind, behind},
        {6, true, behind, right, right},
        {7, false, right, behind, behind},
        {7, true, behind, right, right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " invert " << c.invertX);
        m_panorama->m_projectionMode = c.mode;
        m_panorama->m_invertX = c.invertX;
        const std::vector<Rgba> pixels = Render();
        // Fatal, because the lambda below indexes the pixels without a check.
        ASSERT_EQ(pixels.size(), size_t(kPanoWidth) * kPanoHeight);
        auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * kPanoWidth + x]; };
        EXPECT_PRED3(NearBy, at(kPanoWidth * 7 / 8, kPanoHeight * 3 / 4), c.lowerRight, 24);
        EXPECT_PRED3(NearBy, at(kPanoWidth / 8, kPanoHeight / 4), c.upperLeft, 24);
        EXPECT_PRED3(NearBy, at(kPanoWidth / 8, kPanoHeight * 3 / 4), c.lowerLeft, 24);
    }
    // The camera lives until TearDown, longer than this local object, so the link has to go first.
    m_panorama->m_cameraObject.RemoveLink(&object);
}

TEST_F(PanoramaCameraGpuTest, TheEditorDrawsItsSymbolUnlessLookingThroughIt)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_panorama->m_worldMatrix.SetIdentity();
    m_panorama->DrawInViewport(m_context.get()); // seen from the fixture's camera
    ASSERT_NE(m_panorama->GetEditorRenderer(), nullptr);
    EXPECT_EQ(m_panorama->GetEditorRenderer()->GetDrawCount(), 1);
    m_context->m_camera = m_panorama.get();
    m_panorama->DrawInViewport(m_context.get());
    // The count adds up over calls, so a count still at 1 shows that the second call drew nothing.
    EXPECT_EQ(m_panorama->GetEditorRenderer()->GetDrawCount(), 1);
    // TearDown destroys the panorama camera first, and the context must not be left pointing at
    // it.
    m_context->m_camera = m_camera.get();
}

TEST_F(PanoramaCameraGpuTest, TheSecondEyeSeesTheMarkersFromBeside)
{
    // Markers at 5, nearer than the convergence distance of 10: the second
    // eye's view of each moves sideways by interocular x (10 - 5) x 0.1.
    m_panorama->m_stereoscopic = 1;
    m_panorama->m_stereoLayout = 0;
    m_panorama->m_invertX = 1;
    m_panorama->m_interocularDistance.SetValue(2.0f);
    m_panorama->m_convergenceDistance.SetValue(10.0f);
    m_panorama->m_maxNearSeparation.SetValue(1.0f);
    const std::vector<Rgba> pixels = Render();
    for (const Marker& m : Markers()) {
        SCOPED_TRACE(m.name);
        const Dir p = {m.direction.x * 5, m.direction.y * 5, m.direction.z * 5};
        // Sideways: normalize(cross(normalize(p), up)).
        Dir side = {-m.direction.z, 0, m.direction.x};
        const double length = std::sqrt(side.x * side.x + side.z * side.z);
        Dir seen = m.direction;
        // Straight up or down the cross product vanishes and there is no sideways direction, so
        // both eyes see those markers in the same place.
        if (length > 1e-6) {
            // Here the separation is 2 x 0.5 = 1, inside the clamp. The +X marker at (5, 0, 0) is
            // then seen towards (5, 0, 1), about 11 degrees aside, which is some 8 of the 256
            // columns. Dividing by length makes up for side not being a unit vector.
            const double shift = 2.0 * std::clamp((10.0 - 5.0) * 0.1, -1.0, 1.0) / length;
            seen = Normalised({p.x + side.x * shift, p.y, p.z + side.z * shift});
        }
        for (int eye = 0; eye < 2; ++eye) {
            Place place = PanoramaPlace(0, true, false, eye == 0 ? m.direction : seen);
            place.y = place.y / 2 + eye * kPanoHeight / 2.0;
            if (std::fabs(m.direction.y) > 0.99) place.y += m.direction.y > 0 ? 1 : -1;
            ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, place);
        }
        // Where the first eye sees a marker that moved, the second does not.
        if (length > 1e-6) {
            Place unmoved = PanoramaPlace(0, true, false, m.direction);
            // A place on the far edge, such as u = 1, would otherwise index one past the last
            // column or row.
            const size_t x = size_t(std::clamp(unmoved.x, 0.0, kPanoWidth - 1.0));
            const size_t y = size_t(std::clamp(unmoved.y / 2 + kPanoHeight / 2.0, 0.0, kPanoHeight - 1.0));
            // This guards against a second eye that merely repeats the first: the shift must be
            // large enough for the marker to leave its old pixel.
            EXPECT_FALSE(NearBy(pixels[y * kPanoWidth + x], m.colour, 24)) << x << ", " << y;
        }
    }
}

TEST_F(PanoramaCameraGpuTest, OutOfRangeValuesStillGiveAnImage)
{
    // An odd output has a pixel whose centre is the image's centre (r = 0).
    constexpr uint32_t w = kPanoWidth - 1, h = kPanoHeight - 1;
    struct Case {
        const char* name;
        float zoom;
        float maskAngle;
        bool centreSeesMarker; // else one pixel spans far more than the marker
    };
    const Case cases[] = {
        {"zoom -1: the scale stays finite", -1.0f, 100.0f, false},
        {"zoom below -1", -3.0f, 100.0f, false},
        {"mask angle 0: the centre pixel is warped from r = 0", 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panorama->m_projectionMode = 5;
        m_panorama->m_vr180Zoom.SetValue(c.zoom);
        m_panorama->m_vr180MaskAngle.SetValue(c.maskAngle);
        // The plain formula 1 / (zoom + 1) would be infinite at -1 and -0.5 at -3, so the camera
        // has to limit it to a finite positive scale.
        EXPECT_TRUE(std::isfinite(m_panorama->GetZoomScale()));
        EXPECT_GT(m_panorama->GetZoomScale(), 0.0f);
        const std::vector<Rgba> pixels = RenderThrough(*m_panorama, w, h);
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        // A direction that is not a number leaves a transparent pixel.
        const auto opaque = [](const Rgba& p) { return p.a == 255; };
        EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), opaque)), pixels.size());
        // The centre looks straight ahead at the +Z marker.
        if (c.centreSeesMarker) {
            // With 255 x 127 pixels the middle one is (127, 63), whose centre is exactly half way:
            // 127.5 / 255 = 0.5.
            EXPECT_PRED3(NearBy, pixels[size_t(h / 2) * w + w / 2], Markers()[4].colour, 24);
        }
    }
}

TEST_F(PanoramaCameraGpuTest, AModeWithoutAConversionLeavesATransparentImage)
{
    // The borrowed output may have held another frame: it is cleared.
    m_panorama->m_projectionMode = 0;
    // Draws a full picture first, so that leftovers in a reused output would show up in the cases
    // below.
    Render();
    // The values just outside the valid modes 0 to 7, one on each side.
    for (int mode : {8, -1}) {
        SCOPED_TRACE(mode);
        m_panorama->m_projectionMode = mode;
        const std::vector<Rgba> pixels = Render();
        // Without this, an empty read-back would pass the count below as 0 equal to 0.
        ASSERT_EQ(pixels.size(), size_t(kPanoWidth) * kPanoHeight);
        const auto transparent = [](const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0; };
        EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), transparent)), pixels.size());
    }
}

} // namespace
