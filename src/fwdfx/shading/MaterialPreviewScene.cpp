/*
 * Builds one small preview scene and shares it by a holder count. Acquire creates it on first use
 * and Release deletes it with the last hold, so each Acquire needs exactly one matching Release.
 * The count and pointer are plain globals without locking.
 */
#include "fwdfx/shading/MaterialPreviewScene.h"

#include "fwd/cameras/CameraNode.h"
#include "fwd/lights/LightNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/Scene.h"

namespace Tessarine::FwdFX {

namespace {

MaterialPreviewScene* g_scene = nullptr;
// Above zero exactly while g_scene is set, outside of Acquire and Release themselves.
int32_t g_holders = 0;

constexpr float kPi = 3.14159265f;

void SetChannel(Scenegraph::Node& node, int32_t channel, float value)
{
    // Default and current value are both written, so the channel reads the same whichever of the
    // two is used.
    Scenegraph::Envelope& envelope = node.m_transformEnvelopes[channel];
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

struct AreaLight {
    float position[3];
    float heading;
    float scale[2];
};

} // namespace

MaterialPreviewScene::MaterialPreviewScene()
    : m_scene(new Fwd::Scene()), m_camera(new Fwd::CameraNode()), m_primitive(new Fwd::Primitive3DNode())
{
    using Scenegraph::Node;
    // Lit geometry on a transparent background, without post-processing
    // or the document's layers. Area lights light through the deferred
    // renderer.
    m_scene->m_clearBackground = 1;
    for (float& c : m_scene->m_backgroundColour) c = 0.0f;
    m_scene->m_settings.m_postProcessing = 0;
    m_scene->m_settings.m_deferredShading = 1;
    m_scene->GetRoot()->SetEndTime(kEndTime);

    // The camera sits on the negative Z side, and the sphere stays at its default position.
    SetChannel(*m_camera, Node::kPositionZ, -3.5f);
    m_camera->SetEndTime(kEndTime);

    m_primitive->m_subdivisionsX = 60;
    m_primitive->m_subdivisionsY = 60;
    m_primitive->SetEndTime(kEndTime);

    // Position, heading in radians, then width and height scale: the first light is turned by 45
    // degrees at unit size, the second by 90 degrees and scaled 4 by 2.
    const AreaLight lights[2] = {
        {{-1.5f, 0.5f, -1.5f}, kPi / 4.0f, {1.0f, 1.0f}},
        {{4.0f, 2.5f, 4.0f}, kPi / 2.0f, {4.0f, 2.0f}},
    };
    for (int32_t i = 0; i < 2; ++i) {
        auto* light = new Fwd::LightNode();
        light->m_lightKind = Scenegraph::kLightArea;
        light->m_brightness.SetDefaultValue(2.0f);
        light->m_brightness.SetValue(2.0f);
        // Relies on the three position channels being consecutive: axis 2 writes kPositionX + 2.
        for (int32_t axis = 0; axis < 3; ++axis) SetChannel(*light, Node::kPositionX + axis, lights[i].position[axis]);
        SetChannel(*light, Node::kRotationHeading, lights[i].heading);
        SetChannel(*light, Node::kScaleX, lights[i].scale[0]);
        SetChannel(*light, Node::kScaleY, lights[i].scale[1]);
        light->SetEndTime(kEndTime);
        m_lights[i] = light;
    }

    Scenegraph::Node* root = m_scene->GetRoot();
    root->AddChild(m_camera);
    root->AddChild(m_primitive);
    root->AddChild(m_lights[0]);
    root->AddChild(m_lights[1]);
    // Runs once all four nodes are attached, so that the reset and the initialisation start from a
    // complete tree.
    root->ResetInstanceCounts(nullptr);
    root->Initialise(nullptr);
}

MaterialPreviewScene::~MaterialPreviewScene()
{
    // The nodes are detached from the root and the scene's node list is cleared before anything is
    // deleted, so the scene holds no pointers to freed nodes when it goes last.
    m_scene->GetRoot()->ClearChildren();
    m_scene->ClearSceneNodes();
    delete m_lights[1];
    delete m_lights[0];
    delete m_primitive;
    delete m_camera;
    delete m_scene;
}

MaterialPreviewScene* MaterialPreviewScene::Acquire()
{
    if (!g_scene) g_scene = new MaterialPreviewScene();
    // Counted only after construction succeeded; a constructor that throws leaves no hold behind.
    ++g_holders;
    return g_scene;
}

void MaterialPreviewScene::Release()
{
    // A surplus call is ignored. Were the count to reach -1, the next Acquire would bring it to 0
    // while handing out a live scene.
    if (g_holders <= 0) return;
    // With two holders the first call leaves 1 and returns; the second reaches 0 and deletes.
    if (--g_holders > 0) return;
    delete g_scene;
    // Cleared so that a later Acquire builds a new scene and Peek returns null until then.
    g_scene = nullptr;
}

int32_t MaterialPreviewScene::GetHolderCount() { return g_holders; }

MaterialPreviewScene* MaterialPreviewScene::Peek() { return g_scene; }

} // namespace Tessarine::FwdFX
