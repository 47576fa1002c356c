// The "Camera" node type: its property set and answers, what reaches the
// run-time camera from a document (and again after saving and reloading),
// the projection its values give, and which of several cameras the scene
// looks through.
#include "fwdfx/cameras/FwdCamera.h"
#include "fwdfx/cameras/FwdCameraFocusNode.h"
#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/cameras/NCAMCameraNode.h"
#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Scene.h"
#include "support/LogCapture.h"

#include "cameras/CameraDocumentTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;

namespace {

// Documents name a node's type by class id, so the texts built below need these three.
// CameraEffect takes the plain camera's id unless told otherwise; the orbit camera and the focus
// target are asked for by passing theirs.
constexpr const char* kCameraClassId = "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
constexpr const char* kOrbitClassId = "8D002970-D63D-4E31-8025-EB23CC810907";
constexpr const char* kFocusClassId = "9862A93D-0576-4F99-91A2-7211AE9466FD";

// Nodes are given up with Release() and not with delete, so a plain unique_ptr would not do. With
// this deleter a camera made by new is released at the end of its test, also when an ASSERT leaves
// the test early.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using HeldCamera = std::unique_ptr<FwdCamera, ReleaseNode>;

// Looks in the "Attributes" group alone; transform values need a lookup of their own. The answer
// is null both when the property is missing and when it is there but is not a PropertyNumber, so
// callers check it before use.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
}

// Changes a value the way an edit does: channel 0 is written, then the node is told which property
// changed. The projection cases call no ApplyProperties before they build, so they rely on these
// two steps to bring the value to the run-time camera. A missing property fails the test but
// returns only from this helper; the caller goes on.
void SetNumber(FXBase::Node& node, const char* name, double value)
{
    FXBase::PropertyNumber* property = Number(node, name);
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(float(value), 0);
    node.OnPropertyChanged(property);
}

// Envelopes at the time, world transform, then the projection.
void Build(SG::CameraNode& camera, float aspect, float seconds = 0.0f)
{
    // The order matters: the projection is computed from zoom, field of view and aspect envelopes,
    // so they must hold their values for this time before SetAspectRatio is called. The callers
    // read m_projection straight afterwards. The null passed with the world transform means the
    // camera is placed without a parent.
    SG::RenderContext context;
    camera.EvaluateEnvelopes(&context, seconds, false);
    camera.SetWorldTransform(&context, nullptr);
    camera.SetAspectRatio(aspect);
}

TEST(Camera, RegistersTheCameraPropertiesInOrder)
{
    HeldCamera camera(new FwdCamera());
    EXPECT_EQ(camera->GetName(), "Camera");
    EXPECT_STREQ(camera->GetTypeName(), "Camera");
    // The rows stand in the order of the group and are compared by index, so a property inserted
    // in the middle fails every row after it, not just one. Adding a property to the camera means
    // adding its row here, at the same place, and raising the count of 17 in the orbit camera's
    // test.
    struct Row {
        const char* name;
        float value;
    } rows[] = {
        {"Zoom", 3.2f}, {"Field Of View Y", 35}, {"Use Field Of View Y", 0}, {"Use Field Of View Y As X", 0},
        {"Focal Plane Distance", 10}, {"Focal Range", 8}, {"Focal Bluriness", 1}, {"Near Clip", 0.01f},
        {"Far Clip", 300}, {"Priority", 0}, {"Display Head Index", 0}, {"Orthographic", 0},
        {"Lock Aspect Ratio", 0}, {"Aspect Ratio", 1.777f}, {"Film Offset X", 0}, {"Film Offset Y", 0},
    };
    FXBase::PropertyGroup* group = camera->FindGroup("Attributes");
    ASSERT_NE(group, nullptr);
    // The count is asserted first, so that the loop cannot ask the group for an index it does not
    // have and an extra property at the end is noticed too.
    ASSERT_EQ(size_t(group->GetNumProperties()), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(group->GetProperty(int32_t(i)));
        ASSERT_NE(property, nullptr) << i;
        EXPECT_EQ(property->GetName(), rows[i].name);
        EXPECT_FLOAT_EQ(property->GetChannelValue(0), rows[i].value) << rows[i].name;
    }
    // The transform of the base comes along.
    EXPECT_NE(camera->FindProperty("Transform", "Position Z"), nullptr);
}

// Each type of the camera family made as a document makes it: the name the
// type answers (some answer another row's name, as their documents know
// them), the name a new node takes, and its run-time node bound. Where the
// type has the lock, the locked aspect reaches its own run-time camera.
TEST(Camera, EveryCameraTypeAnswersItsDocumentNamesAndLocksItsOwnAspect)
{
    // typeName and nodeName are kept apart because they differ for some types: FwdHMDCamera
    // answers "Camera" as its type but names a new node "VR Headset Camera", while FwdRegionCamera
    // does the reverse and names its node just "Camera".
    struct Case {
        const char* className;
        const char* typeName;
        const char* nodeName; // null: the factory names the node
        bool locks;
    } cases[] = {
        {"FwdCamera", "Camera", "Camera", true},
        {"FwdOrbitCamera", "Camera", "Camera", true},
        {"FwdStereoCamera", "Stereo Camera", "Stereo Camera", true},
        {"FwdNCAMCamera", "Hardware Tracking Camera", "Hardware Tracking Camera", true},
        {"FwdHMDCamera", "Camera", "VR Headset Camera", false},
        {"FwdRegionCamera", "Region Camera", "Camera", false},
        {"FwdCameraMatchMove", "Camera Match Move", nullptr, false},
        {"FwdCameraFocusNode", "Camera Focus Target", "Camera Focus Target", false},
        {"FwdUVCamera", "UV Camera", "UV Camera", false},
        {"FwdMultiCamera", "Multi Camera", "Multi Camera", false},
        {"FwdProxyCamera", "Proxy Camera", "Proxy Camera", false},
        {"FwdPanoramaCamera", "VR 360 Camera", "VR 360 Camera", false},
        {"FwdFishEyeCamera", "Fisheye Camera", "Fisheye Camera", false},
        {"FwdCylindricalCamera", "Cylindrical Camera", "Cylindrical Camera", false},
        {"FwdScreenProjectionNode", "Screen Projection", "Screen Projection", false},
    };
    for (const Case& c : cases) {
        Core::Ref<FXBase::Node> node(CreateBuiltNode(c.className));
        ASSERT_NE(node.Get(), nullptr) << c.className;
        auto* type = dynamic_cast<FXBase::Effect*>(node.Get());
        ASSERT_NE(type, nullptr) << c.className;
        // The family has two bases, and each has a GetTypeName of its own. Both casts are tried
        // and one must succeed, since the name is then read through whichever is not null.
        const auto* plain = dynamic_cast<FwdBaseNode*>(type);
        const auto* modifier = dynamic_cast<FwdBaseModifier*>(type);
        ASSERT_TRUE(plain || modifier) << c.className;
        EXPECT_STREQ(plain ? plain->GetTypeName() : modifier->GetTypeName(), c.typeName) << c.className;
        // A row without a node name cannot state the exact text, so it checks only that the node
        // did not simply take its type name.
        if (c.nodeName) EXPECT_EQ(node->GetName(), c.nodeName) << c.className;
        else EXPECT_NE(node->GetName(), c.typeName) << c.className;
        SG::BaseNode* runtime = FXBase::SceneNodeOf(node->GetSceneNode());
        ASSERT_NE(runtime, nullptr) << c.className;
        // A type without the lock must not offer the property at all, which is more than leaving
        // it without effect. The remaining checks make no sense for it and are passed over.
        if (!c.locks) {
            EXPECT_EQ(node->FindProperty("Attributes", "Lock Aspect Ratio"), nullptr) << c.className;
            continue;
        }
        // 1.25 is neither the default aspect of 1.777 nor the 0.5 handed to Build below, so a
        // match can come only from the value set here.
        SetNumber(*node, "Lock Aspect Ratio", 1);
        SetNumber(*node, "Aspect Ratio", 1.25);
        // The settings are handed to the run-time node first and its envelopes evaluated after
        // that; the other way round GetValue would still answer from before the change.
        type->ApplyProperties(nullptr);
        SG::RenderContext context;
        runtime->EvaluateEnvelopes(&context, 0.0f, false);
        // The tracked camera's run-time node is not a CameraNode, so it takes the other branch.
        // There the lock and the aspect are checked on the node's own fields, and no projection is
        // built.
        if (auto* camera = dynamic_cast<SG::CameraNode*>(runtime)) {
            EXPECT_TRUE(camera->m_lockAspectRatio) << c.className;
            EXPECT_FLOAT_EQ(camera->m_aspectRatio.GetValue(), 1.25f) << c.className;
            // The projection takes the locked aspect, not the output's.
            Build(*camera, 0.5f);
            // The x scale is the y scale divided by the aspect. With a y scale of 3.2 the locked
            // 1.25 gives 2.56, and 2.56 * 1.25 is 3.2 again; had the output's 0.5 been used, x
            // would be 6.4 and the product 8.
            EXPECT_NEAR(camera->m_projection.m[0][0] * 1.25f, camera->m_projection.m[1][1], 1e-4f) << c.className;
        } else {
            auto* tracked = dynamic_cast<SG::NCAMCameraNode*>(runtime);
            ASSERT_NE(tracked, nullptr) << c.className;
            EXPECT_TRUE(tracked->m_lockAspectRatio) << c.className;
            EXPECT_FLOAT_EQ(tracked->m_aspectRatio.GetValue(), 1.25f) << c.className;
        }
    }
}

TEST(Camera, DescribesRangesCheckboxesAndEnableRules)
{
    HeldCamera camera(new FwdCamera());
    using FXBase::PropertyRequest;
    // Asks one question about one property: the code says which, DescribeProperty writes the
    // answer into the request's fields, and the request comes back by value so that a caller can
    // read the field it needs. A field the camera does not write keeps what the constructor gave
    // it.
    auto ask = [&](int32_t code, const char* name) {
        PropertyRequest request(code, camera->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        camera->DescribeProperty(request);
        return request;
    };
    PropertyRequest nearRange = ask(PropertyRequest::REQUEST_RANGE, "Near Clip");
    EXPECT_FLOAT_EQ(nearRange.m_rangeMin, 0.0001f);
    EXPECT_FLOAT_EQ(nearRange.m_rangeMax, 10000.0f);
    EXPECT_FLOAT_EQ(ask(PropertyRequest::REQUEST_RANGE, "Far Clip").m_rangeMax, 100000.0f);
    // Zoom has no upper limit of its own. Comparing with a request that was never passed to the
    // camera shows this without writing the default limit down here.
    EXPECT_FLOAT_EQ(ask(PropertyRequest::REQUEST_RANGE, "Zoom").m_rangeMax, PropertyRequest(0, nullptr).m_rangeMax);

    for (const char* name : {"Use Field Of View Y", "Use Field Of View Y As X", "Orthographic", "Lock Aspect Ratio"})
        EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, name).m_widgetKind, PropertyRequest::WIDGET_CHECKBOX)
            << name;
    // The counterpart to the loop above: a numeric setting that is not a switch must not be shown
    // as a checkbox, even though its default is 0 like theirs.
    EXPECT_NE(ask(PropertyRequest::REQUEST_WIDGET_KIND, "Display Head Index").m_widgetKind,
              PropertyRequest::WIDGET_CHECKBOX);

    // Enabled answers with the switches off, then on.
    struct Rule {
        // Both switches are turned together, so each row gives the answer for both off and for
        // both on. Zoom and "Field Of View Y" trade places, since one replaces the other; "Near
        // Clip" depends on neither and stays enabled.
        const char* name;
        bool off, on;
    } rules[] = {
        {"Zoom", true, false},           {"Field Of View Y", false, true}, {"Use Field Of View Y As X", false, true},
        {"Aspect Ratio", false, true},   {"Near Clip", true, true},
    };
    for (bool on : {false, true}) {
        SetNumber(*camera, "Use Field Of View Y", on);
        SetNumber(*camera, "Lock Aspect Ratio", on);
        for (const Rule& rule : rules)
            EXPECT_EQ(ask(PropertyRequest::REQUEST_ENABLED, rule.name).m_enabled, on ? rule.on : rule.off)
                << rule.name << " switches " << on;
    }
}

// --- through a document --------------------------------------------------

std::string CameraEffect(const std::string& name, const std::string& guid, const std::string& attributes,
                         const char* classId = kCameraClassId, const std::string& transform = "")
{
    // The attributes and the transform are inserted as ready PRP elements, usually from Prp, and
    // nothing is escaped, so names and values must be plain XML text. The segment from 0 to 1000
    // covers the times at which the tests evaluate.
    return "<Effect classId=\"" + std::string(classId) + "\" name=\"" + name + "\" guid=\"" + guid +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager><GRP name=\"Transform\">" + transform + "</GRP><GRP name=\"Attributes\">" + attributes +
           "</GRP></PropertyManager>\n</Effect>\n";
}

std::string Prp(const char* name, const char* value)
{
    // One numeric property with a single channel. The value is text and goes in as written, so
    // "-0.2" reaches the parser exactly so.
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

std::string Document(const std::string& effects)
{
    // Wraps the effects in one scene with one layer. That suits LastLayer, which looks only at the
    // first layer of the scene parsed last.
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

class CameraInDocument : public TessTest::CameraDocumentTest {
protected:
    // The document's nodes of the type, in layer order.
    template <class T = FwdCamera> std::vector<T*> Load(const std::string& text)
    {
        // This template hides the base's Load in order to add FwdCamera as the default type. The
        // call must name the base class, or it would find this function again and never return.
        return CameraDocumentTest::Load<T>(text);
    }
    // Writes the scene parsed first, whatever was loaded since. The scene is saved without a
    // document element, so the result is wrapped in one to let Parse read it again. The text is
    // built from the pointer and the size because the stream's bytes need not end in a zero.
    std::string SaveFirstScene()
    {
        auto* stream = new Core::MemStream();
        FXBase::SaveContext context(stream);
        EXPECT_TRUE(GetDocument().GetScene(0)->Save(&context));
        return "<Tessarine version=\"1\">" +
               std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize())) +
               "</Tessarine>";
    }
};

TEST_F(CameraInDocument, ValuesReachTheRuntimeCameraAndSurviveSavingAndReloading)
{
    // The plain value is 1 while the keys run from 1 to 5, so the 3 expected half-way, 1 + (5 - 1)
    // / 2, can come only from the keys. Key time 100 corresponds to one second: the evaluation at
    // 0.5 seconds falls in the middle.
    const std::string keyedZoom =
        "<PRP name=\"Zoom\" propertyType=\"1\" numChannels=\"1\" value=\"1\">"
        "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" interp=\"3\"/>"
        "<Key time=\"100\" value=\"5\" interp=\"3\"/></Keyframe></PRP>";
    // Each value given here differs from the default of a new camera, so one lost on loading or
    // saving shows up as the default. "Use Field Of View Y" is left out on purpose of the check
    // that it stays off while its companion "As X" is on.
    const std::string attributes = keyedZoom + Prp("Field Of View Y", "50") + Prp("Use Field Of View Y As X", "1") +
                                   Prp("Focal Plane Distance", "4") + Prp("Focal Range", "2") +
                                   Prp("Focal Bluriness", "0.5") + Prp("Near Clip", "0.5") +
                                   Prp("Far Clip", "80") + Prp("Priority", "3") + Prp("Display Head Index", "2") +
                                   Prp("Orthographic", "1") + Prp("Lock Aspect Ratio", "1") +
                                   Prp("Aspect Ratio", "1.25") + Prp("Film Offset X", "0.1") +
                                   Prp("Film Offset Y", "-0.2");
    std::vector<FwdCamera*> loaded = Load(Document(CameraEffect("Lens", "CAM", attributes)));
    ASSERT_EQ(loaded.size(), 1u);
    const std::string saved = SaveFirstScene();
    std::vector<FwdCamera*> reloaded = Load(saved);
    ASSERT_EQ(reloaded.size(), 1u);
    // Parsing adds a scene and leaves the earlier one in place, so the first camera is still there
    // to be compared. The two must be different nodes, or the loop below would check one camera
    // twice.
    ASSERT_NE(reloaded[0], loaded[0]);

    for (FwdCamera* node : {loaded[0], reloaded[0]}) {
        SCOPED_TRACE(node == loaded[0] ? "loaded" : "reloaded");
        // The clip planes, the head index and the switches are plain fields and must be right as
        // soon as the document is loaded. The other values are envelopes, which are read only
        // after the evaluation further down.
        SG::CameraNode& camera = node->GetCamera();
        EXPECT_EQ(camera.GetName(), "Lens");
        EXPECT_FLOAT_EQ(camera.m_nearPlane, 0.5f);
        EXPECT_FLOAT_EQ(camera.m_farPlane, 80.0f);
        EXPECT_EQ(camera.m_cameraKey, 2);
        EXPECT_TRUE(camera.m_orthographic);
        EXPECT_TRUE(camera.m_lockAspectRatio);
        EXPECT_FALSE(camera.m_useFieldOfView);
        EXPECT_TRUE(camera.m_fieldOfViewIsHorizontal);
        SG::RenderContext context;
        camera.EvaluateEnvelopes(&context, 0.5f, false); // half-way along the zoom keys
        EXPECT_FLOAT_EQ(camera.m_zoom.GetValue(), 3.0f);
        struct Bound {
            SG::Envelope* envelope;
            float value;
        } bound[] = {{&camera.m_fieldOfViewY, 50},  {&camera.m_focalPlaneDistance, 4}, {&camera.m_focalRange, 2},
                     {&camera.m_focalBluriness, 0.5f}, {&camera.m_priority, 3},         {&camera.m_aspectRatio, 1.25f},
                     {&camera.m_filmOffsetX, 0.1f}, {&camera.m_filmOffsetY, -0.2f}};
        for (const Bound& b : bound) EXPECT_FLOAT_EQ(b.envelope->GetValue(), b.value) << b.envelope->GetName();
        float dof[4];
        camera.GetDepthOfField(dof, 0.5f);
        EXPECT_FLOAT_EQ(dof[0], 4.0f);
        EXPECT_FLOAT_EQ(dof[2], 0.8f);
    }
}

TEST_F(CameraInDocument, OrbitCameraAndFocusTargets)
{
    // The two targets differ in position, range and amount, so the depth of field tells which was
    // used: "Near" has 3, 2 and 0.25, "Far" has 4, 5 and 0.75.
    const std::string focusA = CameraEffect("Near", "FOCUS-A", Prp("Focus Range", "2") + Prp("DOF Amount", "0.25"),
                                            kFocusClassId, Prp("Position Z", "3"));
    const std::string focusB = CameraEffect("Far", "FOCUS-B", Prp("Focus Range", "5") + Prp("DOF Amount", "0.75"),
                                            kFocusClassId, Prp("Position Y", "4"));
    std::vector<FwdOrbitCamera*> orbits = Load<FwdOrbitCamera>(Document(
        CameraEffect("Orbit", "ORBIT", Prp("Distance", "4") + Prp("Priority", "2"), kOrbitClassId) + focusA + focusB));
    ASSERT_EQ(orbits.size(), 1u);
    // Load returned only the orbit camera, because it keeps nodes of the type asked for. Nodes
    // reads the same layer again for the targets without parsing anything more.
    std::vector<FwdCameraFocusNode*> targets = Nodes<FwdCameraFocusNode>();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->GetName(), "Near");

    // "Distance" comes before the camera set.
    FXBase::PropertyGroup* group = orbits[0]->FindGroup("Attributes");
    ASSERT_NE(group, nullptr);
    // The 16 camera properties and "Distance" in front of them, which moves each of the others up
    // by one index.
    ASSERT_EQ(group->GetNumProperties(), 17);
    EXPECT_EQ(group->GetProperty(0)->GetName(), "Distance");
    EXPECT_EQ(group->GetProperty(1)->GetName(), "Zoom");
    EXPECT_STREQ(orbits[0]->GetTypeName(), "Camera");

    SG::OrbitCameraNode& camera = orbits[0]->GetCamera();
    SG::RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    EXPECT_FLOAT_EQ(camera.m_distance.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(camera.m_priority.GetValue(), 2.0f);

    // The later of two focus children wins; with none, the camera's own.
    float dof[4];
    // No target is attached yet, so the distance is the default "Focal Plane Distance" of 10, and
    // not the orbit "Distance" of 4.
    camera.GetDepthOfField(dof, 0.0f);
    EXPECT_FLOAT_EQ(dof[0], 10.0f);
    for (FwdCameraFocusNode* target : targets) {
        // A target's range and amount come from its envelopes and its distance from its world
        // position, so both are brought up to date before the camera is asked. They are attached
        // in layer order, which makes "Far" the later one.
        SG::CameraFocusNode& focus = target->GetFocusNode();
        focus.EvaluateEnvelopes(&context, 0.0f, false);
        focus.SetWorldTransform(&context, nullptr);
        camera.AddChild(&focus);
    }
    camera.GetDepthOfField(dof, 0.0f);
    // The distance of 4 is the length of the offset of "Far", (0, 4, 0). Its range of 5 and amount
    // of 0.75 follow in the second and fourth numbers.
    EXPECT_FLOAT_EQ(dof[0], 4.0f);
    EXPECT_FLOAT_EQ(dof[1], 5.0f);
    EXPECT_FLOAT_EQ(dof[2], 2.0f);
    EXPECT_FLOAT_EQ(dof[3], 0.75f);
    // The focus nodes belong to the document's nodes and were attached to the camera by hand, so
    // they are detached by hand as well.
    for (FwdCameraFocusNode* target : targets) camera.RemoveChild(&target->GetFocusNode());
}

TEST_F(CameraInDocument, ProjectionFollowsTheDocumentValues)
{
    // In perspective the x scale is the y scale divided by the aspect: 3.2 / 2 is 1.6. With the
    // lock, 3.2 / 1.6 gives 2, where the output's 0.5 would give 6.4. An orthographic scale is 2
    // divided by the extent: zoom 1 at aspect 2 is 4 wide and 2 high, hence 0.5 and 1. Zoom 0
    // counts as 0.001, which makes the view 2000 wide and the scale 0.001.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> values;
        float aspect;
        float xScale, yScale, filmX; // m[0][0], m[1][1], m[2][0]
    } cases[] = {
        // 2 atan(1 / 3.2) vertically: y scale 1 / tan(fov / 2) = 3.2.
        {"defaults", {}, 2.0f, 1.6f, 3.2f, 0.0f},
        {"field of view 90", {{"Use Field Of View Y", 1}, {"Field Of View Y", 90}}, 2.0f, 0.5f, 1.0f, 0.0f},
        // 90 degrees across at aspect 2: 2 atan(0.5) vertically.
        {"field of view across", {{"Use Field Of View Y", 1}, {"Use Field Of View Y As X", 1}, {"Field Of View Y", 90}},
         2.0f, 1.0f, 2.0f, 0.0f},
        {"across without the switch", {{"Use Field Of View Y As X", 1}}, 2.0f, 1.6f, 3.2f, 0.0f},
        {"locked aspect", {{"Lock Aspect Ratio", 1}, {"Aspect Ratio", 1.6}}, 0.5f, 2.0f, 3.2f, 0.0f},
        {"film offset", {{"Film Offset X", 0.5}}, 2.0f, 1.6f, 3.2f, 0.5f},
        // Orthographic: 2 aspect / zoom wide, 2 / zoom high.
        {"orthographic", {{"Orthographic", 1}, {"Zoom", 1}}, 2.0f, 0.5f, 1.0f, 0.0f},
        {"orthographic zoom 0 is 0.001", {{"Orthographic", 1}, {"Zoom", 0}}, 1.0f, 0.001f, 0.001f, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case parses a fresh camera with no attributes, so switches set by the case before
        // do not carry over. Load answers from the newest scene, and the values are then set as
        // edits instead of in the text.
        std::vector<FwdCamera*> cameras = Load(Document(CameraEffect("Lens", "CAM", "")));
        ASSERT_EQ(cameras.size(), 1u);
        for (const auto& [name, value] : c.values) SetNumber(*cameras[0], name, value);
        SG::CameraNode& camera = cameras[0]->GetCamera();
        Build(camera, c.aspect);
        EXPECT_NEAR(camera.m_projection.m[0][0], c.xScale, 1e-5f) << c.what;
        EXPECT_NEAR(camera.m_projection.m[1][1], c.yScale, 1e-5f) << c.what;
        EXPECT_NEAR(camera.m_projection.m[2][0], c.filmX, 1e-6f) << c.what;
    }
}

TEST_F(CameraInDocument, DegenerateValuesKeepTheLastProjectionAndLogOnce)
{
    TessTest::LogCapture log(true);
    std::vector<FwdCamera*> cameras = Load(Document(CameraEffect("Lens", "CAM", "")));
    ASSERT_EQ(cameras.size(), 1u);
    SG::CameraNode& camera = cameras[0]->GetCamera();
    Build(camera, 1.5f);
    // A copy and not a reference, since the camera's own matrix is what the later builds might
    // change.
    const Core::Matrix44 good = camera.m_projection;
    ASSERT_TRUE(log.Records().empty());

    // One camera goes through all the rows and nothing is set back, so each row adds to those
    // before it: near and far stay equal at 5 from the first row on, and the aspect stays locked
    // at 0 from the second.
    const std::vector<std::pair<const char*, double>> faults[] = {
        {{"Near Clip", 5}, {"Far Clip", 5}},
        {{"Lock Aspect Ratio", 1}, {"Aspect Ratio", 0}},
        {{"Orthographic", 1}},
        {{"Use Field Of View Y", 1}, {"Field Of View Y", 0}},
    };
    for (const auto& fault : faults) {
        for (const auto& [name, value] : fault) SetNumber(*cameras[0], name, value);
        Build(camera, 1.5f);
        // Compared exactly, without a tolerance: the matrix must be left untouched, not computed
        // anew to something close.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(camera.m_projection.Element(i), good.Element(i)) << fault[0].first;
    }
    // Four builds in a row were refused, yet there is a single record. It names the camera, so
    // that it can be found in a document with several.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].message.find("camera 'Lens'"), std::string::npos) << log.Records()[0].message;
}

TEST_F(CameraInDocument, TheSceneLooksThroughTheHighestPriorityOnTheMainHead)
{
    // Each row gives the attributes of cameras "A" and "B", which stand in that order in the
    // layer, and the name of the one expected. In the last row "B" has priority 9 but sits on head
    // 1, so "A" wins with 1.
    struct Case {
        const char* what;
        std::string first, second;
        const char* active;
    } cases[] = {
        {"higher priority second", Prp("Priority", "1"), Prp("Priority", "2"), "B"},
        {"higher priority first", Prp("Priority", "2"), Prp("Priority", "1"), "A"},
        {"equal: the first met", Prp("Priority", "1"), Prp("Priority", "1"), "A"},
        {"other head never chosen", Prp("Priority", "1"), Prp("Priority", "9") + Prp("Display Head Index", "1"), "A"},
    };
    for (const Case& c : cases) {
        std::vector<FwdCamera*> cameras =
            Load(Document(CameraEffect("A", "CAM-A", c.first) + CameraEffect("B", "CAM-B", c.second)));
        ASSERT_EQ(cameras.size(), 2u);
        // A frame writes each camera's time bar and active flag.
        FXBase::UpdateContext update;
        LastLayer()->Update(update);
        SG::Scene scene;
        scene.GetRoot()->m_endTime = 1000; // the layer's time bar
        SG::RenderContext context;
        for (FwdCamera* camera : cameras) {
            // The cameras are added in layer order, which decides the case of equal priorities.
            // Priority is an envelope, so each camera is evaluated before the search compares
            // them.
            scene.GetRoot()->AddChild(&camera->GetCamera());
            camera->GetCamera().EvaluateEnvelopes(&context, 0.0f, false);
        }
        SG::BaseCameraNode* active = nullptr;
        scene.GetRoot()->CollectActiveCamera(0.0f, active, 0); // the search alone, no fallback
        ASSERT_NE(active, nullptr) << c.what;
        EXPECT_EQ(active->GetName(), c.active) << c.what;
        // The scene is a local of this pass while the cameras belong to the document, so they are
        // taken out of its tree before it ends.
        for (FwdCamera* camera : cameras) scene.GetRoot()->RemoveChild(&camera->GetCamera());
    }
}

// "Set To Current View" takes the pose of the camera the layer is viewed
// through into the camera's transform; without a layer root, without a
// view camera, or while looking through the camera itself, nothing moves.
TEST_F(CameraInDocument, SetToCurrentViewCopiesTheViewCamerasPose)
{
    std::vector<FXBase::NodeAction> actions;
    HeldCamera loose(new FwdCamera());
    loose->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Set To Current View");
    EXPECT_EQ(actions[0].m_flag1, 1);
    EXPECT_EQ(actions[0].m_flag2, 0);
    EXPECT_EQ(actions[0].m_value, 1);
    // There is no value to compare here; the check is that the action returns quietly when the
    // camera has no layer to ask for a view.
    loose->RunAction("Set To Current View", nullptr); // outside a layer: nothing

    const std::string root = "<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" "
                             "guid=\"ROOT\" rect=\"0 -100 130 -78\">\n<Time><Segment start=\"0\" "
                             "end=\"1000\"/></Time>\n</Effect>\n";
    std::vector<FwdCamera*> cameras = Load(Document(root + CameraEffect("A", "CAM-A", Prp("Priority", "1")) +
                                                    CameraEffect("B", "CAM-B", Prp("Priority", "2"))));
    ASSERT_EQ(cameras.size(), 2u);
    FXBase::Layer* layer = cameras[0]->GetLayer();
    // The view camera is kept in the scene of the layer's root node, which is why this document,
    // unlike the others, includes a "Root Node" effect.
    auto* hierarchy = dynamic_cast<FwdNodeHierarchy*>(layer->FindRootNode());
    ASSERT_NE(hierarchy, nullptr);
    // The result of the cast is used unchecked, so the name must be that of a numeric property in
    // the "Transform" group.
    auto transform = [&](FwdCamera& camera, const char* name) {
        return dynamic_cast<FXBase::PropertyNumber*>(camera.FindProperty("Transform", name))->GetChannelValue(0);
    };

    SG::CameraNode& view = cameras[1]->GetCamera();
    // The pose is written straight into the run-time fields, with the position in the fourth row
    // of the matrix. Camera "B" must not be evaluated or placed again before the action runs, as
    // that would replace these numbers with its own transform.
    view.m_worldMatrix.m[3][0] = 4;
    view.m_worldMatrix.m[3][1] = -2;
    view.m_worldMatrix.m[3][2] = 7.5f;
    view.m_accumulatedRotation[0] = 0.25f; // pitch
    view.m_accumulatedRotation[1] = 1.5f;  // heading
    view.m_accumulatedRotation[2] = -0.5f; // bank

    cameras[0]->RunAction("Set To Current View", nullptr); // no view camera yet
    EXPECT_FLOAT_EQ(transform(*cameras[0], "Position X"), 0.0f);

    // The override alone makes "B" the view camera here; the priorities in the document play no
    // part until a search is made.
    hierarchy->GetScene().m_cameraOverride = &view;
    cameras[0]->RunAction("set to current view", nullptr); // names are compared exactly
    EXPECT_FLOAT_EQ(transform(*cameras[0], "Position X"), 0.0f);
    // The world matrix of "B" holds a Z of 7.5, so a position still at 0 shows that nothing was
    // copied from the camera to itself.
    cameras[1]->RunAction("Set To Current View", nullptr); // looking through itself
    EXPECT_FLOAT_EQ(transform(*cameras[1], "Position Z"), 0.0f);

    cameras[0]->RunAction("Set To Current View", nullptr);
    // The run-time rotation is stored as pitch, heading, bank while the properties are found by
    // name. Three different angles make a mix-up visible: index 1, 1.5, must arrive as the
    // heading. The angles are copied without a change of unit.
    const struct {
        const char* name;
        float value;
    } expected[] = {{"Position X", 4},         {"Position Y", -2},       {"Position Z", 7.5f},
                    {"Rotation Heading", 1.5f}, {"Rotation Pitch", 0.25f}, {"Rotation Bank", -0.5f}};
    for (const auto& e : expected) EXPECT_FLOAT_EQ(transform(*cameras[0], e.name), e.value) << e.name;
    // The edit reached the run-time camera through the node's own change path.
    SG::RenderContext context;
    cameras[0]->GetCamera().EvaluateEnvelopes(&context, 0.0f, false);
    cameras[0]->GetCamera().SetWorldTransform(&context, nullptr);
    EXPECT_FLOAT_EQ(cameras[0]->GetCamera().m_worldMatrix.m[3][2], 7.5f);
    // The override points at a camera owned by the document, so it is cleared before the document
    // goes away.
    hierarchy->GetScene().m_cameraOverride = nullptr;
}

} // namespace
