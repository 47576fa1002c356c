// The wide-angle camera node types ("VR 360 Camera", "Fisheye Camera",
// "Cylindrical Camera"): their properties and answers, and what reaches the
// run-time camera from a document: resolutions kept within what the
// camera can render, the invert flags, the bound envelopes.
#include "fwdfx/cameras/FwdCylindricalCamera.h"
#include "fwdfx/cameras/FwdFishEyeCamera.h"
#include "fwdfx/cameras/FwdPanoramaCamera.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"

#include "cameras/CameraDocumentTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;

namespace {

// Checks three wide-angle camera node types from two sides. Nodes made directly, without a
// document, show which properties they register, with which defaults, and how they answer editor
// requests. Nodes loaded from a small document text show what arrives in the run-time camera
// behind GetCamera(). Plain members can be read as soon as the load returns, while values held in
// envelopes are read after EvaluateEnvelopes has run for a given time. Property names are the keys
// throughout, so the spellings here must match the registered ones letter for letter.
constexpr const char* kWidePanoramaClass = "C95D588B-946C-4C8B-B5BB-923889630EDB";
constexpr const char* kWideFishEyeClass = "55153D13-41EB-452F-8F26-6AC84E308763";
constexpr const char* kWideCylinderClass = "0D206A91-6F08-462A-A5DD-D4484FD44B1F";

// Lets a unique_ptr hold a node made with new: the node is given up through Release() instead of
// being deleted directly.
struct WideRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// One expected property. Its place in the vector is the index the property must have in the
// "Attributes" group.
struct WideRow {
    const char* name;
    float value;
};

// Walks the group by index, so a property that is added, dropped or moved fails even if its value
// is right. The ASSERT lines leave this helper alone; the calling test then goes on with the next
// camera.
void ExpectWideProperties(FXBase::Node& node, const std::vector<WideRow>& rows)
{
    FXBase::PropertyGroup* group = node.FindGroup("Attributes");
    ASSERT_NE(group, nullptr);
    // Must hold before the loop, since it keeps the indexes below in range. For the cylindrical
    // camera, 8 rows mean 9 properties, with "Shader" at index 8.
    ASSERT_EQ(size_t(group->GetNumProperties()), rows.size() + 1); // and "Shader" last
    for (size_t i = 0; i < rows.size(); ++i) {
        // The cast yields null for a property of another kind, so this also pins that switches and
        // lists such as "Stereoscopic" are stored as numbers.
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(group->GetProperty(int32_t(i)));
        ASSERT_NE(property, nullptr) << i;
        EXPECT_EQ(property->GetName(), rows[i].name);
        EXPECT_FLOAT_EQ(property->GetChannelValue(0), rows[i].value) << rows[i].name;
    }
    EXPECT_EQ(group->GetProperty(int32_t(rows.size()))->GetName(), "Shader");
    EXPECT_NE(node.FindProperty("Transform", "Position Z"), nullptr);
}

TEST(WideAngleCameraTypes, RegisterTheirPropertiesInOrderWithTheirDefaults)
{
    std::unique_ptr<FwdPanoramaCamera, WideRelease> panorama(new FwdPanoramaCamera());
    std::unique_ptr<FwdFishEyeCamera, WideRelease> fishEye(new FwdFishEyeCamera());
    std::unique_ptr<FwdCylindricalCamera, WideRelease> cylinder(new FwdCylindricalCamera());
    EXPECT_EQ(panorama->GetName(), "VR 360 Camera");
    EXPECT_EQ(fishEye->GetName(), "Fisheye Camera");
    EXPECT_EQ(cylinder->GetName(), "Cylindrical Camera");
    // These 20 rows plus "Shader" make 21 properties. "Convergence Distance" 10 and "VR180 Mask
    // Angle" 100 differ on purpose from the run-time camera's own 5 and 90, checked at the end of
    // this test.
    ExpectWideProperties(*panorama, {{"Focal Plane Distance", 10}, {"Focal Range", 8}, {"Focal Bluriness", 1},
                                     {"Near Clip", 0.01f},         {"Far Clip", 300}, {"Priority", 0},
                                     {"Interoccular Distance", 0.05f}, {"Convergence Distance", 10},
                                     {"Max Near Separation", 1},   {"VR180 Mask Angle", 100},
                                     {"VR180 Warp Amount", 1},     {"VR180 Zoom", 0}, {"Mesh U Scale", 1},
                                     {"Mesh V Scale", 1},          {"Projection Mode", 0}, {"Stereoscopic", 0},
                                     {"Stereo Layout", 0},         {"Cube Face Resolution", 1024},
                                     {"Invert X", 1},              {"Invert Y", 0}});
    // "Angle" comes first here, so the focal and clip rows sit one index later than in the
    // cylindrical camera's list.
    ExpectWideProperties(*fishEye, {{"Angle", 180}, {"Focal Plane Distance", 10}, {"Focal Range", 8},
                                    {"Focal Bluriness", 1}, {"Near Clip", 0.01f}, {"Far Clip", 300},
                                    {"Priority", 0}, {"Cube Face Resolution", 1024}});
    ExpectWideProperties(*cylinder, {{"Focal Plane Distance", 10}, {"Focal Range", 8}, {"Focal Bluriness", 1},
                                     {"Near Clip", 0.01f}, {"Far Clip", 300}, {"Priority", 0},
                                     {"Display Head Index", 0}, {"Cube Face Resolution", 1024}});
    // A camera made without a document starts from the run-time defaults.
    Fwd::PanoramaCameraNode bare;
    EXPECT_FLOAT_EQ(bare.m_convergenceDistance.GetDefaultValue(), 5.0f);
    EXPECT_FLOAT_EQ(bare.m_vr180MaskAngle.GetDefaultValue(), 90.0f);
}

TEST(WideAngleCameraTypes, DescribeRangesListsAndEnableRules)
{
    std::unique_ptr<FwdPanoramaCamera, WideRelease> panorama(new FwdPanoramaCamera());
    using FXBase::PropertyRequest;
    // Sends one request about a named property and returns it by value, because the node writes
    // its answer into the request itself. Every call starts from a fresh request, so no answer
    // carries over to the next.
    auto ask = [&](int32_t code, const char* name) {
        PropertyRequest request(code, panorama->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        panorama->DescribeProperty(request);
        return request;
    };
    EXPECT_FLOAT_EQ(ask(PropertyRequest::REQUEST_RANGE, "Near Clip").m_rangeMax, 10000.0f);
    EXPECT_FLOAT_EQ(ask(PropertyRequest::REQUEST_RANGE, "Far Clip").m_rangeMin, 0.0001f);
    const PropertyRequest modes = ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Projection Mode");
    // Has to be an ASSERT: entries 0, 5 and 7 are read next. An entry's index is also the number
    // "Projection Mode" stores, which the enable rules below rely on.
    ASSERT_EQ(modes.m_listEntries.size(), 8u);
    EXPECT_EQ(modes.m_listEntries[0].m_displayText, "360 (Equirectangular)");
    EXPECT_EQ(modes.m_listEntries[5].m_displayText, "180 (Warped)");
    EXPECT_EQ(modes.m_listEntries[7].m_displayText, "Camera Object (Uvs)");
    EXPECT_EQ(ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Stereo Layout").m_listEntries.size(), 2u);
    for (const char* name : {"Stereoscopic", "Invert X", "Invert Y"})
        EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, name).m_widgetKind, PropertyRequest::WIDGET_CHECKBOX)
            << name;
    ASSERT_EQ(ask(PropertyRequest::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes.size(), 1u);

    // States that property "name" is enabled when "switchName" holds "on" and disabled when it
    // holds "off". "VR180 Zoom" is off at mode 4 and on at 5, "180 (Warped)"; "Mesh V Scale" is
    // off at 5 and on at 7, "Camera Object (Uvs)".
    struct Rule {
        const char* name;
        const char* switchName;
        float off, on;
    } rules[] = {{"Interoccular Distance", "Stereoscopic", 0, 1}, {"Stereo Layout", "Stereoscopic", 0, 1},
                 {"VR180 Zoom", "Projection Mode", 4, 5},        {"Mesh V Scale", "Projection Mode", 5, 7}};
    // All rules share one node, so a switch keeps its last value between rows. That does no harm,
    // because each question is asked right after its own switch has been set.
    for (const Rule& rule : rules)
        for (bool on : {false, true}) {
            auto* property = dynamic_cast<FXBase::PropertyNumber*>(panorama->FindProperty("Attributes", rule.switchName));
            ASSERT_NE(property, nullptr);
            property->SetChannelValue(on ? rule.on : rule.off, 0);
            EXPECT_EQ(ask(PropertyRequest::REQUEST_ENABLED, rule.name).m_enabled, on) << rule.name;
        }
}

// Adds to the camera document fixture a builder for the smallest document these tests need: one
// scene, one layer and one effect.
class WideAngleCameraInDocument : public TessTest::CameraDocumentTest {
protected:
    // The first node of the document, made from its class and attributes.
    template <class T> T* LoadOne(const char* classId, const std::string& attributes)
    {
        // The attributes text lands inside the "Attributes" group, so properties of other groups
        // cannot be passed this way. An empty text leaves the node at its defaults.
        const std::string text = "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"L\">"
                                 "<Effect classId=\"" + std::string(classId) + "\" name=\"Wide\" guid=\"W\" "
                                 "rect=\"0 0 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time>"
                                 "<PropertyManager><GRP name=\"Attributes\">" + attributes +
                                 "</GRP></PropertyManager></Effect></Layer></Scene></Tessarine>";
        const std::vector<T*> nodes = Load<T>(text);
        // Null means that no node of type T came out of the document, so callers assert on the
        // pointer before using it.
        return nodes.empty() ? nullptr : nodes.front();
    }
    // Writes one single-channel property without keyframes. The value goes into the XML as it is,
    // with no escaping, so it must be plain number text.
    static std::string WidePrp(const char* name, const std::string& value)
    {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value +
               "\"/>";
    }
};

TEST_F(WideAngleCameraInDocument, ResolutionsAreKeptWithinWhatEachCameraRenders)
{
    // The requested value, then what each camera must end up with. Panorama and fisheye keep to
    // 64..2048, the cylindrical camera to 1..2048: a request of 10 gives 64, 64 and 10, and 0
    // gives 64, 64 and 1.
    struct Case {
        int32_t requested;
        int32_t panorama, fishEye, cylinder;
    };
    const Case cases[] = {{32, 64, 64, 32}, {10, 64, 64, 10}, {4096, 2048, 2048, 2048}, {1024, 1024, 1024, 1024},
                          {0, 64, 64, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const std::string resolution = WidePrp("Cube Face Resolution", std::to_string(c.requested));
        // The three nodes are read after all three loads, so a later load must leave the nodes of
        // the earlier ones alive.
        auto* panorama = LoadOne<FwdPanoramaCamera>(kWidePanoramaClass, resolution);
        auto* fishEye = LoadOne<FwdFishEyeCamera>(kWideFishEyeClass, resolution);
        auto* cylinder = LoadOne<FwdCylindricalCamera>(kWideCylinderClass, resolution);
        ASSERT_TRUE(panorama && fishEye && cylinder);
        EXPECT_EQ(panorama->GetCamera().m_cubeFaceResolution, c.panorama);
        EXPECT_EQ(fishEye->GetCamera().m_cubeFaceResolution, c.fishEye);
        // The cylindrical camera's value is brought within 1..2048 as it is
        // pushed, and it renders at that.
        EXPECT_EQ(cylinder->GetCamera().m_cubeFaceResolution, c.cylinder);
        EXPECT_EQ(cylinder->GetCamera().GetResolution(), c.cylinder);
    }
}

TEST_F(WideAngleCameraInDocument, PanoramaValuesReachTheRuntimeCamera)
{
    // The values differ from the defaults, so one that fails to arrive shows up. "Convergence
    // Distance" and the invert flags are left out to see the node's defaults arrive too.
    const std::string attributes = WidePrp("Near Clip", "0.5") + WidePrp("Far Clip", "50") +
                                   WidePrp("Interoccular Distance", "0.1") + WidePrp("VR180 Mask Angle", "120") +
                                   WidePrp("VR180 Zoom", "1") + WidePrp("Projection Mode", "5") +
                                   WidePrp("Stereoscopic", "1") + WidePrp("Stereo Layout", "1");
    auto* node = LoadOne<FwdPanoramaCamera>(kWidePanoramaClass, attributes);
    ASSERT_NE(node, nullptr);
    Fwd::PanoramaCameraNode& camera = node->GetCamera();
    SG::RenderContext context;
    // Comes before the GetValue() reads below. The document has no keyframes, so time 0 stands for
    // any other time.
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    EXPECT_FLOAT_EQ(camera.m_nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera.m_farPlane, 50.0f);
    EXPECT_EQ(camera.m_projectionMode, 5);
    EXPECT_EQ(camera.m_stereoscopic, 1);
    EXPECT_EQ(camera.m_stereoLayout, 1);
    EXPECT_EQ(camera.m_invertX, 1); // on for a new node
    EXPECT_EQ(camera.m_invertY, 0);
    EXPECT_FLOAT_EQ(camera.m_interocularDistance.GetValue(), 0.1f);
    // Not set in the document: the node's default 10 has replaced the 5 a bare run-time camera
    // starts with.
    EXPECT_FLOAT_EQ(camera.m_convergenceDistance.GetValue(), 10.0f);
    // Mask angle / 180 and 1 / (zoom + 1) as the conversion receives them.
    EXPECT_NEAR(camera.GetWarpAngle(), 120.0 / 180.0, 1e-6);
    // Zoom 1 gives 1 / (1 + 1) = 0.5. The default zoom of 0 gives 1, so the added 1 also keeps the
    // default from dividing by zero.
    EXPECT_FLOAT_EQ(camera.GetZoomScale(), 0.5f);
    // No attribute sets this; 90 degrees is the view that one face of a cube covers.
    EXPECT_FLOAT_EQ(camera.GetFieldOfViewDegrees(), 90.0f);
    EXPECT_FALSE(camera.m_orthographic);
    EXPECT_EQ(camera.GetEyeCount(), 2);
}

TEST_F(WideAngleCameraInDocument, FishEyeAndCylindricalValuesReachTheRuntimeCameras)
{
    auto* fishEye = LoadOne<FwdFishEyeCamera>(kWideFishEyeClass, WidePrp("Angle", "90") + WidePrp("Far Clip", "40"));
    auto* cylinder = LoadOne<FwdCylindricalCamera>(kWideCylinderClass, WidePrp("Display Head Index", "2"));
    ASSERT_TRUE(fishEye && cylinder);
    SG::RenderContext context;
    // Needed for the fisheye's angle envelope. The cylindrical checks below read plain members, so
    // that camera is not evaluated.
    fishEye->GetCamera().EvaluateEnvelopes(&context, 0.0f, false);
    // The property is in degrees and the camera answers in radians: 90 degrees is pi / 2, about
    // 1.5707963.
    EXPECT_NEAR(fishEye->GetCamera().GetAngleRadians(), 1.5707963, 1e-6);
    EXPECT_FLOAT_EQ(fishEye->GetCamera().m_farPlane, 40.0f);
    EXPECT_EQ(cylinder->GetCamera().m_cameraKey, 2);
    // The cylindrical node registers no invert properties, so both flags stay off, whereas a new
    // panorama has "Invert X" on.
    EXPECT_EQ(cylinder->GetCamera().m_invertX, 0);
    EXPECT_EQ(cylinder->GetCamera().m_invertY, 0);
}

} // namespace
