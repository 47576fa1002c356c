#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"

#include "core/math/BoundingBox.h"
#include "d3d11/RenderDevice.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/cloners/ClonerNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/lights/LightNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/rigs/Bone.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Settings.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "scenegraph/editor/LWSSceneRootNode.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace Tessarine::FwdFX {

Scenegraph::EditorObjectRenderer* FwdNodeHierarchy::SceneSeam::GetEditorObjectRenderer()
{
    return m_scene.GetEditorObjectRenderer();
}

namespace {

const char* const kNodeHierarchyAttributes = "Attributes";
const char* const kDither = "Dither High Dynamic Range";
const char* const kLayerAlpha = "Layer Alpha";
constexpr const char* kScreenResourceTypes[] = {"E83908A9-ADF4-4A13-A479-927113109A26", nullptr};
// The values are read when the frame is set up and rendered; nothing is
// bound to a run-time node.
using RootRow = FXBase::PropertyRow<Scenegraph::BaseNode, FwdNodeHierarchy>;
// The time one frame before, at thirty frames a second.
constexpr float kPreviousFrameOffset = 0.033333335f;

void SetEnvelope(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

} // namespace

FwdNodeHierarchy::FwdNodeHierarchy()
{
    using T = FwdNodeHierarchy;
    static const RootRow kRows[] = {
            RootRow{kNodeHierarchyAttributes, "Deferred Rendering", "0"}.Keeps(&T::m_deferred),
            RootRow{kNodeHierarchyAttributes, "High Dynamic Range", "0"}.Keeps(&T::m_hdr),
            RootRow{kNodeHierarchyAttributes, kDither, "0"}.Keeps(&T::m_dither),
            RootRow{kNodeHierarchyAttributes, "Antialiasing", "0"}.Keeps(&T::m_antialiasing),
            RootRow{kNodeHierarchyAttributes, "Linear-Space Lighting", "0"}.Keeps(&T::m_linearLighting),
            RootRow{kNodeHierarchyAttributes, "VR Optimisations", "0"}.Keeps(&T::m_vrOptimisations),
            RootRow{kNodeHierarchyAttributes, "Composite Blend Mode", "0"}.Keeps(&T::m_compositeBlendMode),
            RootRow{kNodeHierarchyAttributes, kLayerAlpha, "1"}.Keeps(&T::m_layerAlpha),
            RootRow{kNodeHierarchyAttributes, "View Layer Alpha", "0"}.Keeps(&T::m_viewLayerAlpha),
            RootRow{kNodeHierarchyAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            RootRow{kNodeHierarchyAttributes, "Shadow Shader", "0"}.Keeps(&T::m_shadowShader).Accepts(kShaderResourceTypes),
            RootRow{kNodeHierarchyAttributes, "Raytrace Lighting Shader", "0"}
                    .Keeps(&T::m_raytraceShader)
                    .Accepts(kShaderResourceTypes),
            RootRow{kNodeHierarchyAttributes, "Offscreen Render Target", "0"}
                    .Keeps(&T::m_offscreenTarget)
                    .Accepts(kScreenResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows);
    SetName("Root Node");
}

FwdNodeHierarchy::~FwdNodeHierarchy()
{
    // The editor cameras and the layer's run-time nodes hang below the
    // scene's root: let go of them before the scene goes.
    m_scene.GetRoot()->ClearChildren();
    m_scene.ClearSceneNodes();
}

void FwdNodeHierarchy::Render(FXBase::FrameRenderInfo& info)
{
    BaseRootNode::Render(info);
    SetEnvelope(m_scene.m_backdropGlow, m_backdropGlow);
    SetEnvelope(m_scene.m_layerAlpha, m_layerAlpha);
    // A referenced resource of another kind leaves the renderer's own.
    m_scene.m_shader = ShaderResource::GetShaderOf(m_shader);
    m_scene.m_shadowShader = ShaderResource::GetShaderOf(m_shadowShader);
    m_scene.m_raytraceShader = ShaderResource::GetShaderOf(m_raytraceShader);
    auto* screen = dynamic_cast<FwdScreenResource*>(m_offscreenTarget);
    m_scene.m_offscreenOutput = screen ? screen->GetRenderTarget() : nullptr;
}

void FwdNodeHierarchy::FillFrameSettings(const FXBase::FrameRenderInfo& info)
{
    Fwd::RenderContext& c = m_renderContext;
    c.m_documentTime = float(info.m_globalTime * 0.01);
    c.m_time = float(info.m_localTime * 0.01);
    c.m_time2 = float(info.m_localTime2 * 0.01);
    c.m_deltaTime = float(info.m_step);
    c.m_previousTime = c.m_time - kPreviousFrameOffset;
    c.m_clockRunning = info.m_clockRunning ? 1 : 0;
    c.m_frameValues[0] = info.m_value1;
    c.m_frameValues[1] = info.m_value2;
    c.m_frameValue = float(info.m_value3);
    c.m_frameInteger = info.m_value4;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        c.m_frameWidth = uint32_t(device->GetViewport().Width);
        c.m_frameHeight = uint32_t(device->GetViewport().Height);
    }
    ++c.m_frameCounter;
    c.m_vrOptimisations = m_vrOptimisations;

    Fwd::Scene& s = m_scene;
    s.m_clearBackground = m_clearScreen != 0;
    std::copy(m_backgroundColour, m_backgroundColour + 4, s.m_backgroundColour);
    s.m_settings.m_deferredShading = m_deferred != 0;
    s.m_msaa = m_antialiasing != 0;
    s.m_settings.m_linearColour = m_linearLighting != 0;
    s.m_settings.m_hdr = m_hdr != 0;
    s.m_dither = m_dither != 0;
    s.m_renderOverMode = m_compositeBlendMode;
    s.m_settings.m_layerOptionA = m_viewLayerAlpha != 0;
    s.m_vrOptimisations = m_vrOptimisations != 0;
    std::fill(std::begin(s.m_unusedSwitches), std::end(s.m_unusedSwitches), uint8_t(0));
    // The frames keep a picking buffer while clicks pick nodes.
    s.m_settings.m_picking = IsClickPicking() ? 1 : 0;

    const float* pick = GetPickPosition();
    s.m_pickPosition[0] = pick[0] * 0.5f + 0.5f;
    s.m_pickPosition[1] = pick[1] * 0.5f + 0.5f;
    // Layers are exposed (selected one at a time, the selection a remote
    // parameter) when the document selects its layers separately.
    const FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    s.m_layerExposure = document && document->GetSettings().m_selectLayersSeparately ? 1 : 0;

    const int32_t camera = m_currentCamera;
    if (camera >= CAMERA_LEFT && camera <= CAMERA_UP) {
        s.m_editorView = 1;
        s.m_viewFromWord = 0;
        s.m_noView = 0;
    } else {
        s.m_viewFromWord = 1;
        s.m_editorView = (info.m_viewWord >> 31) & 1;
        s.m_viewValue = info.m_viewWord & 0x7FFFFFFFu;
        s.m_noView = s.m_viewValue == 0;
    }
    s.m_viewAxis = camera == CAMERA_LEFT ? 0 : camera == CAMERA_FRONT ? 2 : 1;
}

void FwdNodeHierarchy::PostRender(FXBase::FrameRenderInfo& info)
{
    m_renderContext.BeginFrame();
    FillFrameSettings(info);
    m_renderContext.m_prepareOnly = info.m_prepareOnly ? 1 : 0;
    if (info.m_prepareOnly) {
        m_scene.UpdateResources(&m_renderContext);
        m_scene.RenderScene(&m_renderContext, true);
    } else {
        m_scene.RenderScene(&m_renderContext, false);
    }
    m_scene.m_oneFrameRequest = 0;
    BaseRootNode::PostRender(info);
    m_scene.EndFrame();
    info.m_output = m_renderContext.m_resultValue;
}

bool FwdNodeHierarchy::DrawsAfreshEachFrame() const
{
    // Exact classes, not kinds: a derived node may keep what it draws. The
    // plain nodes are the root's camera pivots and transforms; the objects,
    // lights, cameras, cloners, plain effectors and 3D primitives come from
    // nodes of the layer that answer for themselves, and so does an
    // imported scene's root, whose subtree holds its copies of the scene's
    // groups, objects, bones, cameras and lights. A cloner whose effectors
    // keep state by clone carries it from frame to frame, and an object
    // drawn or deformed by a shader of the document's own may keep what
    // that writes (an imported scene's copies take the shaders its settings
    // name).
    const auto plain = [](const Scenegraph::BaseNode* node) {
        const std::type_info& type = typeid(*node);
        if (type == typeid(Fwd::ClonerNode))
            return !Scenegraph::ClonerNode::EffectorsKeepCloneState(static_cast<const Fwd::ClonerNode*>(node)->m_effectors);
        if (type == typeid(Fwd::ObjectNode)) {
            const auto* object = static_cast<const Fwd::ObjectNode*>(node);
            return !object->GetShader() && !object->m_deformerShader;
        }
        return type == typeid(Scenegraph::Node) || type == typeid(Scenegraph::CameraNode)
            || type == typeid(Fwd::CameraNode) || type == typeid(Fwd::OrbitCameraNode)
            || type == typeid(Fwd::LightNode) || type == typeid(Scenegraph::LightNode)
            || type == typeid(Scenegraph::Bone) || type == typeid(Fwd::Bone)
            || type == typeid(Scenegraph::LWSSceneRootNode)
            || type == typeid(Fwd::PlainMoEffectorNode) || type == typeid(Fwd::Primitive3DNode);
    };
    Fwd::Scene& scene = const_cast<Fwd::Scene&>(m_scene);
    for (int32_t i = 0; i < scene.m_sceneNodes.GetCount(); ++i)
        if (!scene.m_sceneNodes[i] || !plain(scene.m_sceneNodes[i])) return false;
    // The hierarchy may share children between parents: each node is
    // looked at once per path, within a bound past which the answer is no.
    constexpr size_t kMostVisits = 4096;
    std::vector<const Scenegraph::BaseNode*> pending{scene.GetRoot()};
    for (size_t visits = 0; !pending.empty(); ++visits) {
        if (visits == kMostVisits) return false;
        const Scenegraph::BaseNode* node = pending.back();
        pending.pop_back();
        if (!plain(node)) return false;
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
            if (!node->GetChild(i)) return false;
            pending.push_back(node->GetChild(i));
        }
    }
    return true;
}

float FwdNodeHierarchy::GetViewportNavigationSpeed() const
{
    Core::BoundingBox bounds;
    const_cast<Fwd::Scene&>(m_scene).GetRoot()->GetBounds(bounds);
    float extent = 0.0f;
    extent = std::max({extent, bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y, bounds.max.z - bounds.min.z});
    return std::clamp(extent, 5.0f, 20.0f) * 0.1f;
}

bool FwdNodeHierarchy::DescribeProperty(FXBase::PropertyRequest& request)
{
    using FXBase::PropertyRequest;
    if (!request.m_property) return BaseRootNode::DescribeProperty(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RESOURCE_TYPES:
        if (FXBase::DescribePropertyRows(*this, request)) return true;
        break;
    case PropertyRequest::REQUEST_FLAG15:
        if (name == "Background Colour" || name == kLayerAlpha) break;
        request.m_flag15 = false;
        return true;
    case PropertyRequest::REQUEST_ENABLED:
        if (name != kDither) break;
        request.m_enabled = m_hdr != 0;
        return true;
    default: break;
    }
    return BaseRootNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
