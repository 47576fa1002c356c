// The stereo, headset, UV, multi and proxy camera node types: each is made
// from its class id in a document, its values reach its run-time camera
// (the UV border also under its older name), the multi camera's cell size
// is capped, and the proxy follows the camera of the layer rendered before
// its own.
#include "fwdfx/cameras/FwdHMDCamera.h"
#include "fwdfx/cameras/FwdMultiCamera.h"
#include "fwdfx/cameras/FwdProxyCamera.h"
#include "fwdfx/cameras/FwdStereoCamera.h"
#include "fwdfx/cameras/FwdUVCamera.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyGroup.h"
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

// These ids pick the node type when the text is loaded; the name attribute plays no part in that.
// Each must match the id its type is registered under, otherwise LoadOne finds no node of the
// requested type.
constexpr const char* kCamBStereoClass = "FF70F312-DA7E-415E-8484-C5AAA970D70F";
constexpr const char* kCamBHeadsetClass = "D69B4725-37C7-473B-8424-7FEFC57AB0B1";
constexpr const char* kCamBUVClass = "64FE2F45-2BFE-4A28-B7D6-7FBA86742317";
constexpr const char* kCamBMultiClass = "FAB5930A-CAB4-434C-B924-EA358832463A";
constexpr const char* kCamBProxyClass = "2EC023AB-B872-4ACE-A6FC-C06910DDF55E";

// Text goes in unescaped. Names with spaces or parentheses, such as "UV Border (Pixels)", are
// fine, but quotes or angle brackets would break the document.
std::string CamBPrp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// Builds one effect around ready-made group text; an empty string leaves the node at its defaults.
// The guid comes from the name ("Plain" gives "G-Plain"), so effects placed in one document need
// different names.
std::string CamBEffect(const char* classId, const std::string& name, const std::string& groups)
{
    return "<Effect classId=\"" + std::string(classId) + "\" name=\"" + name + "\" guid=\"G-" + name +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager>" + groups +
           "</PropertyManager>\n</Effect>\n";
}

// The middle layer of the nesting: joined CamBPrp results go in, and the result, or several joined
// with +, goes to CamBEffect as its groups.
std::string CamBGroup(const std::string& group, const std::string& properties)
{
    return "<GRP name=\"" + group + "\">" + properties + "</GRP>";
}

class CamBTypesInDocument : public TessTest::CameraDocumentTest {
protected:
    // The one node of the type in the loaded layer.
    template <class T> T* LoadOne(const std::string& effects)
    {
        // T cannot be worked out from the string argument, so callers name it. A load that gives
        // no such node returns null, and each test asserts on that before using the pointer.
        const std::string text = "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"L\">\n" +
                                 effects + "</Layer></Scene></Tessarine>\n";
        const std::vector<T*> nodes = Load<T>(text);
        return nodes.empty() ? nullptr : nodes.back();
    }
};

TEST_F(CamBTypesInDocument, StereoValuesReachTheRuntimeCamera)
{
    // Default: eyes 0.05 to each side, side by side.
    FwdStereoCamera* plain = LoadOne<FwdStereoCamera>(CamBEffect(kCamBStereoClass, "Plain", ""));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "Stereo Camera");
    SG::RenderContext context;
    // The eye distance is an envelope, so it is evaluated before its value is read. The output
    // mode is a plain number that needs no evaluation.
    plain->GetCamera().EvaluateEnvelopes(&context, 0.0f, false);
    EXPECT_FLOAT_EQ(plain->GetCamera().m_interocularDistance.GetValue(), 0.05f);
    EXPECT_EQ(plain->GetCamera().m_outputMode, 0);

    // All reads of the first node end before this second load, so the test does not depend on that
    // node outliving it. The property is spelled "Interoccular Distance" in documents, and the
    // lookup relies on that exact spelling.
    FwdStereoCamera* set = LoadOne<FwdStereoCamera>(CamBEffect(
        kCamBStereoClass, "Set",
        CamBGroup("Attributes", CamBPrp("Stereo Output Mode", "3") + CamBPrp("Interoccular Distance", "0.2") +
                                    CamBPrp("Near Clip", "0.5") + CamBPrp("Zoom", "2"))));
    ASSERT_NE(set, nullptr);
    Fwd::StereoCameraNode& camera = set->GetCamera();
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    EXPECT_EQ(camera.m_outputMode, 3);
    EXPECT_FLOAT_EQ(camera.m_interocularDistance.GetValue(), 0.2f);
    EXPECT_FLOAT_EQ(camera.m_nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera.m_zoom.GetValue(), 2.0f);
    // No shader was given in the document, so no override is set.
    EXPECT_EQ(camera.m_shaderOverride, nullptr);
    // Asked with the base camera's type id, so code that looks for cameras in general recognises
    // the stereo one too.
    EXPECT_TRUE(camera.IsKindOf(SG::CameraNode::kTypeId));

    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                    set->FindProperty("Attributes", "Stereo Output Mode"));
    ASSERT_TRUE(set->DescribeProperty(request));
    // Mode 3 used above is thus one of five choices.
    ASSERT_EQ(request.m_listEntries.size(), 5u);
}

TEST_F(CamBTypesInDocument, HeadsetValuesReachTheRuntimeCamera)
{
    // Only X and Z are recentred and only the minimum scale is set. Y and the maximum scale are
    // left out on purpose of the checks below, which expect 0 and 1.0 for them.
    FwdHMDCamera* node = LoadOne<FwdHMDCamera>(CamBEffect(
        kCamBHeadsetClass, "Head",
        CamBGroup("Attributes", CamBPrp("Near Clip", "0.1") + CamBPrp("Far Clip", "50") +
                                    CamBPrp("Recentre Headset X To 0", "1") + CamBPrp("Recentre Headset Z To 0", "1")) +
            CamBGroup("Dynamic Resolution", CamBPrp("Use Dynamic Resolution Scaling", "1") +
                                                CamBPrp("Dynamic Min Scale", "0.25"))));
    ASSERT_NE(node, nullptr);
    // The type name is plain "Camera", so it does not tell a reader that this is the headset type;
    // the class id does.
    EXPECT_STREQ(node->GetTypeName(), "Camera");
    Fwd::HMDCameraNode& camera = node->GetCamera();
    SG::RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    EXPECT_FLOAT_EQ(camera.m_nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera.m_farPlane, 50.0f);
    // The 1, 0, 1 pattern shows that each axis has its own switch; one shared flag could not give
    // it.
    EXPECT_EQ(camera.m_recentreX, 1);
    EXPECT_EQ(camera.m_recentreY, 0);
    EXPECT_EQ(camera.m_recentreZ, 1);
    EXPECT_EQ(camera.m_useDynamicResolution, 1);
    EXPECT_FLOAT_EQ(camera.m_dynamicMinScale.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(camera.m_dynamicMaxScale.GetValue(), 1.0f);
    // Not driven by the document.
    EXPECT_FLOAT_EQ(camera.m_resolutionScaling.GetValue(), 1.0f);
}

TEST_F(CamBTypesInDocument, UVCameraSettingsUnderTheNewAndTheOldBorderName)
{
    // The two names feed the same m_uvBorderPixels, so documents using either one load alike. The
    // values differ, 3 and 7, so a result left over from the first case could not pass the second.
    struct Case {
        const char* borderName;
        const char* value;
        int32_t border;
    } cases[] = {
        {"UV Border (Pixels)", "3", 3},
        {"Gutter Fill Amount (Pixels)", "7", 7},
    };
    for (const Case& c : cases) {
        // The border name also serves as the effect's name, and through it as part of the guid, so
        // the two cases stay distinct.
        FwdUVCamera* node = LoadOne<FwdUVCamera>(CamBEffect(
            kCamBUVClass, c.borderName,
            CamBGroup("Attributes", CamBPrp("UV Channel", "1") + CamBPrp("Flip X", "1") +
                                        CamBPrp("Invert Normals", "1") + CamBPrp(c.borderName, c.value))));
        ASSERT_NE(node, nullptr) << c.borderName;
        const SG::UVCameraNode& camera = node->GetCamera();
        // The UV settings are plain members, so they can be read straight after loading, with no
        // envelope evaluation.
        EXPECT_EQ(camera.m_uvBorderPixels, c.border) << c.borderName;
        EXPECT_EQ(camera.m_uvChannel, 1);
        EXPECT_EQ(camera.m_flipX, 1);
        EXPECT_EQ(camera.m_flipY, 0);
        EXPECT_EQ(camera.m_invertNormals, 1);
    }
}

TEST_F(CamBTypesInDocument, MultiCameraResolutionsAreCapped)
{
    // The cap is 8192 and works on each direction separately: 10000 becomes 8192 while 8192 passes
    // unchanged, and 8193 is the first value cut. Zero stays 0 and is not raised. A negative size
    // ends at the cap, so -1 gives 8192 and not 0.
    struct Case {
        const char* width;
        const char* height;
        int32_t expectedWidth, expectedHeight;
    } cases[] = {
        {"0", "0", 0, 0},
        {"640", "360", 640, 360},
        {"10000", "8192", 8192, 8192},
        {"-1", "8193", 8192, 8192}, // negative counts as very large
    };
    for (const Case& c : cases) {
        FwdMultiCamera* node = LoadOne<FwdMultiCamera>(
            CamBEffect(kCamBMultiClass, std::string("M") + c.width,
                       CamBGroup("Attributes", CamBPrp("Width Resolution", c.width) +
                                                   CamBPrp("Height Resolution", c.height))));
        ASSERT_NE(node, nullptr) << c.width;
        EXPECT_EQ(node->GetCamera().m_widthResolution, c.expectedWidth) << c.width;
        EXPECT_EQ(node->GetCamera().m_heightResolution, c.expectedHeight) << c.height;
    }
}

TEST_F(CamBTypesInDocument, ProxyFollowsTheCameraOfTheLayerRenderedBefore)
{
    FwdProxyCamera* node = LoadOne<FwdProxyCamera>(CamBEffect(kCamBProxyClass, "Stand In", ""));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Proxy Camera");
    SG::ProxyCameraNode& proxy = node->GetCamera();

    // The proxy keeps a pointer to this local camera, not a copy, so the camera has to live for as
    // long as the proxy may use it. The empty frame at the end clears that pointer before the
    // local goes out of scope.
    SG::CameraNode earlier;
    // Both planes differ from the proxy's own 0.01 and 1000, so the later checks can tell followed
    // values from its own.
    earlier.m_nearPlane = 0.5f;
    earlier.m_farPlane = 40.0f;
    earlier.m_worldMatrix.SetTranslation(1, 2, 3);
    earlier.SetAspectRatio(1.5f);

    FXBase::FrameRenderInfo info;
    // The frame record is the only link between the two cameras: whatever it names as active when
    // the node renders becomes the proxied one.
    info.m_activeCamera = &earlier;
    node->Render(info);
    EXPECT_EQ(proxy.m_proxiedCamera, &earlier);
    SG::RenderContext context;
    // Render has to come first, since it sets the camera to follow; the matrices are compared
    // after this call.
    proxy.SetWorldTransform(&context, nullptr);
    // All 16 cells of both matrices are compared. On failure the message prints row and column
    // side by side, so 32 means row 3, column 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(proxy.m_view.m[r][c], earlier.m_view.m[r][c]) << r << c;
            EXPECT_FLOAT_EQ(proxy.m_projection.m[r][c], earlier.m_projection.m[r][c]) << r << c;
        }
    EXPECT_FLOAT_EQ(proxy.GetNearPlane(), 0.5f);
    EXPECT_FLOAT_EQ(proxy.GetFarPlane(), 40.0f);

    // A frame whose record carries no camera: the proxy's own values.
    FXBase::FrameRenderInfo empty;
    // A default record has no active camera, and rendering with it replaces the stored pointer
    // with null, so the previous frame's camera is not kept.
    node->Render(empty);
    EXPECT_EQ(proxy.m_proxiedCamera, nullptr);
    proxy.SetWorldTransform(&context, nullptr);
    EXPECT_FLOAT_EQ(proxy.m_view.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(proxy.m_projection.m[2][2], 1.0f);
    // Back at the proxy's own 0.01 and 1000, where a leftover from the earlier camera would read
    // 0.5 and 40.
    EXPECT_FLOAT_EQ(proxy.GetNearPlane(), 0.01f);
    EXPECT_FLOAT_EQ(proxy.GetFarPlane(), 1000.0f);
}

} // namespace
