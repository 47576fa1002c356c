// The COLLADA reader's cameras and lights: projection, field of view and aperture modes, clipping planes, aspect,
// film back, light types, colours, cone, the MAYA intensity, and ambient lights adding to the scene's ambient colour.
#include "ColladaNodeReading.h"

#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"

#include <cmath>
#include <string>

using namespace Tessarine::fbx;

namespace ColladaCamerasTests {

using ColladaNodeReading::Document;
using ColladaNodeReading::Val;

// Both helpers join two strings, the nodes and the library these nodes instance, into one document
// for Load, so a test writes out only the camera or light it is about.
class ColladaCamerasTest : public ColladaNodeReading::Fixture {
protected:
    // Reads one camera, instanced by node "N"; null when the node got none.
    FbxCamera* ReadCamera(const std::string& camera)
    {
        // The url is fixed to "#C", so the camera text must carry the id "C" or the instance has
        // nothing to point at. A failed load and a camera that was not attached both come back as
        // null; the tests print AllMessages() to tell them apart.
        if (!Load(Document("<node id=\"N\"><instance_camera url=\"#C\"/></node>",
                           "<library_cameras>" + camera + "</library_cameras>")))
            return nullptr;
        FbxNode* node = Node("N");
        return node != nullptr ? node->GetCamera() : nullptr;
    }
    // Reads the lights, each instanced by a node named after its id.
    bool ReadLights(const std::string& lights, const std::string& ids)
    {
        // Ids are separated by exactly one space: "S D" gives the nodes SNode and DNode. A double
        // space would yield an empty id and a node that instances "#".
        std::string nodes;
        size_t start = 0;
        while (start < ids.size()) {
            size_t end = ids.find(' ', start);
            // The last id has no space behind it, so the end of the string closes it; start then
            // moves past the size and the loop ends.
            if (end == std::string::npos) end = ids.size();
            const std::string id = ids.substr(start, end - start);
            nodes += "<node id=\"" + id + "Node\"><instance_light url=\"#" + id + "\"/></node>";
            start = end + 1;
        }
        return Load(Document(nodes, "<library_lights>" + lights + "</library_lights>"));
    }
};

double Get(const FbxCamera* camera, int32_t row) { return camera->Property(row).GetDouble(); }

// One row of the projection test. The sentinels mean "same as a freshly created camera", so a row
// can state that the reader left a property alone without naming the default.
struct CameraCase {
    const char* what;
    const char* projection;
    int projectionType;
    int apertureMode;   // -1: the default kept
    double fieldOfView; // < 0: the default kept
    const char* warning;
};

TEST_F(ColladaCamerasTest, ProjectionAndFieldOfView)
{
    // The defaults come from a new camera instead of constants, so the rows that keep them stay
    // right if the class changes its defaults.
    FbxCamera* defaults = FbxCamera::Create(manager, "defaults");
    const int defaultMode = defaults->ReadApertureMode();
    const double defaultFov = Get(defaults, FbxCamera::FieldOfView);
    // The field of view elements present choose the aperture mode: xfov alone gives 1, yfov alone
    // 2, both 0, and neither keeps the default. With both, the single FieldOfView property is
    // expected to keep its default. An unknown type still has its parameters read: the xfov of 45
    // inside fisheye arrives, with projection type 0.
    const CameraCase cases[] = {
            {"x fov", "<perspective><xfov sid=\"xfov\">45</xfov></perspective>", 0, 1, 45, nullptr},
            {"y fov", "<perspective><yfov>30</yfov></perspective>", 0, 2, 30, nullptr},
            {"both", "<perspective><xfov>45</xfov><yfov>30</yfov></perspective>", 0, 0, -1, nullptr},
            {"neither", "<perspective><znear>1</znear></perspective>", 0, -1, -1, nullptr},
            {"orthographic", "<orthographic><xmag>10</xmag><ymag>7</ymag></orthographic>", 1, -1, -1, nullptr},
            {"unknown type", "<fisheye><xfov>45</xfov></fisheye>", 0, 1, 45,
             "Warning: Unknown camera type: fisheye. Camera type will be set to Perspective."},
            {"unknown parameter", "<perspective><zoom>3</zoom></perspective>", 0, -1, -1,
             "Warning: Unrecognized camera parameter: zoom"},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The name "Lens" differs from the id "C", so the name check below proves that the name
        // attribute wins over the id.
        FbxCamera* camera = ReadCamera(std::string("<camera id=\"C\" name=\"Lens\"><optics><technique_common>")
                                       + c.projection + "</technique_common></optics></camera>");
        ASSERT_NE(camera, nullptr) << AllMessages();
        EXPECT_STREQ(camera->GetName(), "Lens");
        EXPECT_EQ(FbxCamera::ReadEnum(camera->Property(FbxCamera::CameraProjectionType)), c.projectionType);
        EXPECT_EQ(camera->ReadApertureMode(), c.apertureMode >= 0 ? c.apertureMode : defaultMode);
        EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::FieldOfView), c.fieldOfView >= 0 ? c.fieldOfView : defaultFov);
        // A null warning only means that this row checks no message; it does not demand that the
        // reader stayed silent.
        if (c.warning != nullptr) {
            EXPECT_TRUE(Reported(c.warning)) << AllMessages();
        }
        if (c.projectionType == 1) {
            // The zoom follows ymag, not xmag: the row has 10 and 7, and 7 is expected.
            EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::OrthoZoom), 7.0);
        }
        // Every camera looks down -Z from its node until a <lookat> says otherwise.
        double interest[3];
        camera->Property(FbxCamera::InterestPosition).GetDouble3(interest);
        EXPECT_EQ(interest[2], -1.0);
        EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::FocusDistance), 5.0);
    }
}

TEST_F(ColladaCamerasTest, PlanesAspectAndFilmBack)
{
    // This camera has no name attribute, so its id becomes its name. The common technique and the
    // MAYA one are both read into the same camera, and the empty film_offset is there to be
    // reported as unknown.
    FbxCamera* camera = ReadCamera(
            "<camera id=\"C\"><optics><technique_common><perspective><xfov>45</xfov>"
            "<aspect_ratio>1.5</aspect_ratio><znear>1</znear><zfar>1000</zfar></perspective></technique_common>"
            "<technique profile=\"MAYA\"><vertical_aperture>0.5</vertical_aperture>"
            "<horizontal_aperture>0.75</horizontal_aperture><lens_squeeze>1.25</lens_squeeze><film_offset/>"
            "</technique></optics></camera>");
    ASSERT_NE(camera, nullptr) << AllMessages();
    EXPECT_STREQ(camera->GetName(), "C");
    EXPECT_DOUBLE_EQ(camera->ReadNearPlane(), 1.0);
    EXPECT_DOUBLE_EQ(camera->ReadFarPlane(), 1000.0);
    // The height is tied to the width by the ratio, so the check states that relation and does not
    // depend on which width the reader uses.
    EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::AspectHeight), Get(camera, FbxCamera::AspectWidth) / 1.5);
    EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::FilmHeight), 0.5);
    EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::FilmWidth), 0.75);
    EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::FilmSqueezeRatio), 1.25);
    EXPECT_TRUE(Reported("Warning: Unrecognized camera technique parameter: film_offset"));

    // Window edges give the aspect.
    camera = ReadCamera("<camera id=\"C\"><optics><technique_common><orthographic><LEFT>-2</LEFT><RIGHT>2</RIGHT>"
                        "<TOP>-1</TOP><BOTTOM>1</BOTTOM></orthographic></technique_common></optics></camera>");
    ASSERT_NE(camera, nullptr);
    // The edges span 2 - (-2) = 4 across and 1 - (-1) = 2 down, which gives 4 / 2 = 2. The result
    // must be positive even though TOP is the smaller number here.
    EXPECT_DOUBLE_EQ(Get(camera, FbxCamera::AspectWidth) / Get(camera, FbxCamera::AspectHeight), 2.0);

    // A ratio of 0 or below gives no height: warned and ignored, never an infinite height.
    for (const char* ratio : {"0", "-2"}) {
        SCOPED_TRACE(ratio);
        camera = ReadCamera(std::string("<camera id=\"C\"><optics><technique_common><perspective><aspect_ratio>")
                            + ratio + "</aspect_ratio></perspective></technique_common></optics></camera>");
        ASSERT_NE(camera, nullptr);
        // Dividing by 0 would make the height infinite, which this catches. Dividing by -2 would
        // give a finite negative height, so for that ratio the message below is what shows the
        // refusal.
        EXPECT_TRUE(std::isfinite(Get(camera, FbxCamera::AspectHeight)));
        EXPECT_TRUE(std::isfinite(Get(camera, FbxCamera::FilmWidth)));
        EXPECT_TRUE(Reported("is not a positive number")) << AllMessages();
    }
}

TEST_F(ColladaCamerasTest, CameraWithoutOpticsIsNotAttached)
{
    for (const char* body : {"", "<optics/>"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ReadCamera(std::string("<camera id=\"C\">") + body + "</camera>"), nullptr);
        // The first character tells the two bodies apart: the empty string starts with its
        // terminator and expects the <optics> message, while "<optics/>" gets one step further and
        // expects the <technique_common> one.
        EXPECT_TRUE(Reported(*body == 0 ? "ERROR: No <optics> element found for camera element with ID \"C\"."
                                        : "ERROR: No <technique_common> element found for camera element with ID "
                                          "\"C\"."))
                << AllMessages();
        // The node stays, without camera; the camera object is left in the scene.
        ASSERT_NE(Node("N"), nullptr);
        EXPECT_EQ(Node("N")->GetCamera(), nullptr);
        // The count is 1 in both passes, so it also relies on each load starting without the
        // camera of the pass before.
        EXPECT_EQ(
                scene->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxCamera::StaticClassId())),
                1);
    }
}

TEST_F(ColladaCamerasTest, LightTypesColoursConesAndIntensity)
{
    // One document holds a full spot light, two plain types, an unknown type and a light with no
    // content. The load as a whole must succeed, with the last two merely left off their nodes.
    ASSERT_TRUE(ReadLights(
            "<light id=\"S\" name=\"Spot\"><technique_common><spot><color sid=\"color\">1 0.5 0.25</color>"
            "<falloff_angle sid=\"fall\">45</falloff_angle><constant_attenuation>1</constant_attenuation></spot>"
            "</technique_common><technique profile=\"MAYA\"><intensity sid=\"intensity\">2</intensity>"
            "<glow/></technique></light>"
            "<light id=\"D\"><technique_common><directional><color>0 1 0</color></directional></technique_common>"
            "</light>"
            "<light id=\"P\"><technique_common><point><color>0 0 1</color></point></technique_common></light>"
            "<light id=\"X\"><technique_common><laser/></technique_common></light>"
            "<light id=\"Bare\"/>",
            "S D P X Bare"))
            << AllMessages();
    FbxLight* spot = Node("SNode")->GetLight();
    ASSERT_NE(spot, nullptr);
    // The light takes its own name attribute, while the node, which has only an id, is named after
    // that id.
    EXPECT_STREQ(spot->GetName(), "Spot");
    EXPECT_STREQ(Node("SNode")->GetName(), "SNode");
    EXPECT_EQ(Val(spot->LightType), FbxLight::eSpot);
    double color[3];
    spot->Color.Get(color);
    // 1, 0.5 and 0.25 are exact in binary, so plain equality is enough here.
    EXPECT_EQ(color[0], 1.0);
    EXPECT_EQ(color[1], 0.5);
    EXPECT_EQ(color[2], 0.25);
    EXPECT_DOUBLE_EQ(Val(spot->OuterAngle), 45.0);
    // The MAYA intensity is scaled by 100 on the way in: 2 becomes 200.
    EXPECT_DOUBLE_EQ(Val(spot->Intensity), 200.0);
    EXPECT_TRUE(Reported("Warning: Unsupported light attribute <constant_attenuation> on light \"S\""));
    EXPECT_TRUE(Reported("Warning: Unsupported light parameter (MAYA technique): <glow> on light element \"S\""));

    // The pointer is asserted first because the next line dereferences it; a null would otherwise
    // crash the whole test program.
    ASSERT_NE(Node("DNode")->GetLight(), nullptr);
    EXPECT_EQ(Val(Node("DNode")->GetLight()->LightType), FbxLight::eDirectional);
    ASSERT_NE(Node("PNode")->GetLight(), nullptr);
    EXPECT_EQ(Val(Node("PNode")->GetLight()->LightType), FbxLight::ePoint);
    EXPECT_EQ(Node("XNode")->GetLight(), nullptr);
    EXPECT_TRUE(Reported("Warning: Unknown light type: laser"));
    EXPECT_EQ(Node("BareNode")->GetLight(), nullptr);
    EXPECT_TRUE(Reported("ERROR: No <technique_common> element found for light element \"Bare\"."));
}

TEST_F(ColladaCamerasTest, AmbientLightsAddToTheSceneAmbient)
{
    // The two colours differ so that adding can be told from overwriting: red is 0.1 + 0.2 = 0.3,
    // green and blue are 0.1 + 0. If the last light won, green and blue would be 0.
    ASSERT_TRUE(ReadLights("<light id=\"A1\"><technique_common><ambient><color>0.1 0.1 0.1</color></ambient>"
                           "</technique_common><technique profile=\"MAYA\"><glow/></technique></light>"
                           "<light id=\"A2\"><technique_common><ambient><color>0.2 0 0</color>"
                           "<falloff_angle>30</falloff_angle></ambient></technique_common></light>",
                           "A1 A2"))
            << AllMessages();
    const FbxRgbaValue ambient = scene->GetGlobalSettings()->ReadAmbientColor();
    // 0.1 + 0.2 is not exactly 0.3 in doubles, hence the tolerance.
    EXPECT_NEAR(ambient.red, 0.3, 1e-12);
    EXPECT_NEAR(ambient.green, 0.1, 1e-12);
    EXPECT_NEAR(ambient.blue, 0.1, 1e-12);
    // No light object, and an ambient light's MAYA technique is not read.
    EXPECT_EQ(Node("A1Node")->GetLight(), nullptr);
    // The same <glow> element is reported for the spot light in the test above, so its absence
    // here shows that the technique was skipped and not quietly accepted.
    EXPECT_FALSE(Reported("<glow>"));
    EXPECT_EQ(scene->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxLight::StaticClassId())),
              0);
}

} // namespace ColladaCamerasTests
