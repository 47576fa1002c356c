#include "fwdfx/geometry/FwdKinectMeshNodes.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinectHandler.h"
#include "core/system/KinectSensor.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kKinectAttributes = "Attributes";
const char* const kKinectMaterial = "Material";
constexpr uint32_t kKinectColour = 0xFFAAFF;
using KinectRequest = FXBase::PropertyRequest;

bool InKinectGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* g = property ? property->GetParentGroup() : nullptr;
    return g && g->GetName() == group;
}

const std::vector<PropertyAnswer>& KinectMeshAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {FwdGlobalMaterialNode::kUberShaderResourceType}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
        {"Point Texture", 0, {}, {FwdGlobalMaterialNode::kImageResourceType}},
        {"Use Depth From Luminance (Fake Depth)", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Filter Depths", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Flatten Depth", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Flat Shading", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Render To Shadows Only", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Constant Colour", KinectRequest::WIDGET_COLOUR, {}, {}},
        {"Invert Mask Enabled", KinectRequest::WIDGET_NUMBER, {}, {}},
    };
    return answers;
}

} // namespace

// ---------------------------------------------------------------- OBJ text

Fwd::ObjWriter KinectMeshObj(const std::string& objectName, const std::vector<float>& positions,
                             const std::vector<float>& uvs, const std::vector<uint32_t>& faces, uint32_t vertexCount,
                             uint32_t faceCount)
{
    Fwd::ObjWriter obj;
    obj.Object(objectName);
    obj.Group("layer");
    vertexCount = std::min<uint32_t>(vertexCount, uint32_t(positions.size() / 3));
    faceCount = std::min<uint32_t>(faceCount, uint32_t(faces.size() / 4));
    const bool withUvs = uvs.size() >= size_t(vertexCount) * 2;
    for (uint32_t v = 0; v < vertexCount; ++v) obj.Vertex(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
    if (withUvs)
        for (uint32_t v = 0; v < vertexCount; ++v) obj.TexCoord(uvs[v * 2], uvs[v * 2 + 1]);
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t corners[4];
        uint32_t n = 0;
        for (uint32_t k = 0; k < 4; ++k)
            if (faces[f * 4 + k] != 0xFFFFFFFFu) corners[n++] = faces[f * 4 + k];
        obj.Face(corners, n, withUvs ? corners : nullptr);
    }
    obj.BlankLine();
    return obj;
}

// ---------------------------------------------------------------- Kinect Mesh

FwdKinectMeshNode::FwdKinectMeshNode() : FwdBaseNode("Kinect Mesh")
{
    BindSceneNode(&m_node);
    const char* a = kKinectAttributes;
    AddResourceProperty(a, "Shader", "0", &m_shader);
    AddResourceProperty(a, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(a, "Point Texture", "0", &m_pointTexture);
    AddFloatProperty(a, "Visible", "1", &m_visible);
    AddFloatProperty(a, "Max Cameras Active", "4", &m_maxCamerasActive);
    AddFloatProperty(a, "Mesh Resolution Scale", "1", &m_meshResolutionScale);
    AddFloatProperty(a, "Pivot Distance", "0", &m_pivotDistance);
    AddFloatProperty(a, "Max Edge Length", "5", &m_maxEdgeLength);
    AddFloatProperty(a, "Vertex Randomisation", "0", &m_vertexRandomisation);
    AddFloatProperty(a, "Alpha", "1", &m_alpha);
    AddFloatProperty(a, "Line Alpha", "1", &m_lineAlpha);
    AddIntProperty(a, "Use Depth From Luminance (Fake Depth)", "0", &m_fakeDepth);
    AddIntProperty(a, "Filter Depths", "0", &m_filterDepths);
    AddIntProperty(a, "Flatten Depth", "0", &m_flattenDepth);
    AddFloatProperty(a, "Smoothing Iterations", "0", &m_smoothingIterations);
    AddFloatProperty(a, "Invert Mask Enabled", "0", &m_invertMaskEnabled);
    AddIntProperty(a, "Flat Shading", "0", &m_flatShading);
    AddIntProperty(a, "Render To Shadows Only", "0", &m_shadowsOnly);
    AddFloatProperty(a, "Constant Colour", "1,1,1,1", m_constantColour);
    AddFloatProperty(a, "Constant Colour Amount", "0", &m_constantColourAmount);
    AddFloatProperty(a, "Sort Key", "0", &m_sortKey);
    m_material.AddProperties(this, kKinectMaterial, nullptr, nullptr);
    AddFloatProperty(kKinectMaterial, "Line Colour", "0.5,0.5,0.5,1", m_lineColour);
    SetColour(kKinectColour);
    SetName("Kinect Mesh");
}

FwdKinectMeshNode::~FwdKinectMeshNode()
{
    BindSceneNode(nullptr);
}

void FwdKinectMeshNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::KinectMeshNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    // None: the default uber shader and the shared generator.
    node->m_renderShader = UberShaderResource::GetShaderOf(m_shader);
    node->m_generatorShader = ShaderResource::GetShaderOf(m_generatorShader);
    std::copy(m_constantColour, m_constantColour + 4, node->m_constantColour);
    std::copy(m_lineColour, m_lineColour + 4, node->m_lineColour);
    node->m_flattenDepth = m_flattenDepth;
    node->m_flatShading = m_flatShading;
    node->m_renderToShadowsOnly = m_shadowsOnly;
    node->m_fakeDepthFromLuminance = m_fakeDepth;
    node->m_filterDepths = m_filterDepths;
    const char* a = kKinectAttributes;
    BindEnvelope(a, "Visible", 0, &node->m_visible);
    BindEnvelope(a, "Vertex Randomisation", 0, &node->m_vertexRandomisation);
    BindEnvelope(a, "Mesh Resolution Scale", 0, &node->m_meshResolutionScale);
    BindEnvelope(a, "Pivot Distance", 0, &node->m_pivotDistance);
    BindEnvelope(a, "Max Edge Length", 0, &node->m_maxEdgeLength);
    BindEnvelope(a, "Constant Colour Amount", 0, &node->m_constantColourAmount);
    BindEnvelope(a, "Max Cameras Active", 0, &node->m_maxCamerasActive);
    BindEnvelope(a, "Sort Key", 0, &node->m_sortKey);
    BindEnvelope(a, "Smoothing Iterations", 0, &node->m_smoothingIterations);
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(a, "Alpha", 0, &node->m_alpha);
    BindEnvelope(a, "Line Alpha", 0, &node->m_lineAlpha);
    BindEnvelope(a, "Invert Mask Enabled", 0, &node->m_invertEnabled);
}

bool FwdKinectMeshNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (InKinectGroup(request.m_property, kKinectAttributes) && AnswerFromTable(request, KinectMeshAnswers()))
        return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdKinectMeshNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdKinectMeshNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kSaveMeshAction;
    actions.push_back(action);
}

void FwdKinectMeshNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kSaveMeshAction) return;
    std::vector<float> positions, uvs;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, quads = 0;
    // Nothing to save yet: no dialog.
    if (!m_node.ReadBackMesh(positions, uvs, faces, vertices, quads)) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "OBJ Files (*.obj)", "Save Mesh Frame to OBJ", ".obj", path))
        return;
    SaveMeshAsObj(path);
}

bool FwdKinectMeshNode::SaveMeshAsObj(const std::string& path)
{
    std::vector<float> positions, uvs;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, quads = 0;
    if (!m_node.ReadBackMesh(positions, uvs, faces, vertices, quads)) return false;
    return KinectMeshObj("Kinect Mesh", positions, uvs, faces, vertices, quads).Save(path);
}

// ---------------------------------------------------------------- modifiers

FwdKinectMeshModifierNode::FwdKinectMeshModifierNode(const char* name, Fwd::KinectMeshModifierBaseNode& node)
    : FwdBaseModifier(name), m_typeName(name), m_base(node)
{
    BindSceneNode(&node);
    AddResourceProperty(kKinectAttributes, "Shader", "0", &m_shader);
    SetColour(kKinectColour);
    SetName(name);
}

FwdKinectMeshModifierNode::~FwdKinectMeshModifierNode()
{
    BindSceneNode(nullptr);
}

template <class T> T& FwdKinectMeshModifierNode::TargetOf(FXBase::RuntimeNode* target, T& own)
{
    T* typed = target ? dynamic_cast<T*>(FXBase::SceneNodeOf(target)) : nullptr;
    return typed ? *typed : own;
}

void FwdKinectMeshModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* node = target ? dynamic_cast<Fwd::KinectMeshModifierBaseNode*>(FXBase::SceneNodeOf(target)) : nullptr;
    (node ? node : &m_base)->m_generatorShader = ShaderResource::GetShaderOf(m_shader);
    PushOwn(target);
}

bool FwdKinectMeshModifierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    if (InKinectGroup(request.m_property, kKinectAttributes) && AnswerFromTable(request, answers)) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

FwdKinectMeshSmoothModifierNode::FwdKinectMeshSmoothModifierNode()
    : FwdKinectMeshModifierNode("Kinect Mesh Smooth Modifier", m_node)
{
    AddFloatProperty(kKinectAttributes, "Iterations", "1", &m_iterations);
}

void FwdKinectMeshSmoothModifierNode::PushOwn(FXBase::RuntimeNode* target)
{
    BindEnvelope(kKinectAttributes, "Iterations", 0, &TargetOf(target, m_node).m_iterations);
}

FwdKinectMeshCollapseModifierNode::FwdKinectMeshCollapseModifierNode()
    : FwdKinectMeshModifierNode("Kinect Mesh Collapse Modifier", m_node)
{
    AddFloatProperty(kKinectAttributes, "Iterations", "1", &m_iterations);
}

void FwdKinectMeshCollapseModifierNode::PushOwn(FXBase::RuntimeNode* target)
{
    BindEnvelope(kKinectAttributes, "Iterations", 0, &TargetOf(target, m_node).m_iterations);
}

FwdKinectMeshExtrudeModifierNode::FwdKinectMeshExtrudeModifierNode()
    : FwdKinectMeshModifierNode("Kinect Mesh Extrude Modifier", m_node)
{
    AddFloatProperty(kKinectAttributes, "Extrude Distance", "1", &m_distance);
    AddFloatProperty(kKinectAttributes, "Extrude Colour", "1,1,1,1", m_colour);
    AddIntProperty(kKinectAttributes, "Extrude Points", "0", &m_points);
    AddFloatProperty(kKinectAttributes, "Min Poly Area", "0", &m_minPolyArea);
}

void FwdKinectMeshExtrudeModifierNode::PushOwn(FXBase::RuntimeNode* target)
{
    Fwd::KinectMeshExtrudeNode& node = TargetOf(target, m_node);
    BindEnvelope(kKinectAttributes, "Extrude Distance", 0, &node.m_extrudeDistance);
    BindEnvelope(kKinectAttributes, "Min Poly Area", 0, &node.m_minExtrudePolyArea);
    std::copy(m_colour, m_colour + 4, node.m_extrudeColour);
    node.m_extrudePoints = m_points;
}

FwdKinectMeshCloneModifierNode::FwdKinectMeshCloneModifierNode()
    : FwdKinectMeshModifierNode("Kinect Mesh Clone Modifier", m_node)
{
    AddFloatProperty(kKinectAttributes, "Spacing", "1", &m_spacing);
    AddFloatProperty(kKinectAttributes, "Time Offset", "1", &m_timeOffset);
    AddFloatProperty(kKinectAttributes, "Active", "1", &m_active);
    AddFloatProperty(kKinectAttributes, "Fade Rate", "0", &m_fadeRate);
}

void FwdKinectMeshCloneModifierNode::PushOwn(FXBase::RuntimeNode* target)
{
    Fwd::KinectMeshClonerNode& node = TargetOf(target, m_node);
    BindEnvelope(kKinectAttributes, "Spacing", 0, &node.m_spacing);
    BindEnvelope(kKinectAttributes, "Time Offset", 0, &node.m_timeOffset);
    BindEnvelope(kKinectAttributes, "Active", 0, &node.m_active);
    BindEnvelope(kKinectAttributes, "Fade Rate", 0, &node.m_fadeRate);
}

FwdKinectMeshProjectImageModifierNode::FwdKinectMeshProjectImageModifierNode()
    : FwdKinectMeshModifierNode("Kinect Mesh Project Image Modifier", m_node)
{
    AddFloatProperty(kKinectAttributes, "Alpha", "1", &m_alpha);
    AddIntProperty(kKinectAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kKinectAttributes, "Blend Mode", "0", &m_blendMode);
}

bool FwdKinectMeshProjectImageModifierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", KinectRequest::WIDGET_DROPDOWN, {{0, "Colours"}, {1, "Cut Holes"}}, {}},
        {"Blend Mode", KinectRequest::WIDGET_DROPDOWN, {{0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Multiply"}}, {}},
    };
    if (InKinectGroup(request.m_property, kKinectAttributes) && AnswerFromTable(request, answers)) return true;
    return FwdKinectMeshModifierNode::DescribeProperty(request);
}

void FwdKinectMeshProjectImageModifierNode::PushOwn(FXBase::RuntimeNode* target)
{
    Fwd::KinectMeshProjectImageNode& node = TargetOf(target, m_node);
    BindEnvelope(kKinectAttributes, "Alpha", 0, &node.m_alpha);
    node.m_projectMode = m_mode;
    node.m_blendMode = m_blendMode;
}

// ---------------------------------------------------------------- Kinect1 Skeleton

FwdKinectSkeletonNode::FwdKinectSkeletonNode() : FwdBaseNode("Kinect Mocap Skeleton")
{
    BindSceneNode(&m_node);
    const char* a = kKinectAttributes;
    AddIntProperty(a, "Use Active Skeleton", "1", &m_useActiveSkeleton);
    AddIntProperty(a, "Avatar Index", "0", &m_avatarIndex);
    AddIntProperty(a, "Rotate Bind Pose Joints By Facing Direction", "0", &m_rotateBindPose);
    AddFloatProperty(a, "Input Skeleton Scale", "1", &m_inputSkeletonScale);
    AddFloatProperty(a, "Smoothing", "0.5", &m_smoothing);
    AddIntProperty(a, "Derive Rotations (Don't use Kinect SDK Rotations)", "1", &m_deriveRotations);
    SetName("Kinect Mocap Skeleton");
}

FwdKinectSkeletonNode::~FwdKinectSkeletonNode()
{
    BindSceneNode(nullptr);
}

void FwdKinectSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Scenegraph::KinectSkeletonNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_useActiveSkeleton = m_useActiveSkeleton;
    node->m_skeletonIndex = uint32_t(std::clamp(m_avatarIndex, 0, 7));
    node->m_rotateBindPose = m_rotateBindPose;
    node->m_deriveRotations = m_deriveRotations;
    BindEnvelope(kKinectAttributes, "Input Skeleton Scale", 0, &node->m_inputSkeletonScale);
    BindEnvelope(kKinectAttributes, "Smoothing", 0, &node->m_smoothing);
}

bool FwdKinectSkeletonNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Use Active Skeleton", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Rotate Bind Pose Joints By Facing Direction", KinectRequest::WIDGET_CHECKBOX, {}, {}},
        {"Derive Rotations (Don't use Kinect SDK Rotations)", KinectRequest::WIDGET_CHECKBOX, {}, {}},
    };
    const FXBase::Property* property = request.m_property;
    if (InKinectGroup(property, kKinectAttributes) && request.m_code == KinectRequest::REQUEST_VISIBLE &&
        property->GetName() == "Avatar Index") {
        request.m_visible = m_useActiveSkeleton == 0;
        return true;
    }
    if (InKinectGroup(property, kKinectAttributes) && AnswerFromTable(request, answers)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

bool FwdKinectSkeletonNode::IsSourceAvailable() const
{
    const Core::BaseKinectHandler* handler = Core::BaseKinectHandler::m_instance;
    if (!Core::BaseRenderDevice::m_instance || !handler || handler->GetDeviceCount() == 0) return false;
    const Core::KinectSensor* sensor = handler->GetSkeleton(0);
    const Core::KinectSkeletonFrame* frame = sensor ? sensor->GetLatestSkeletonFrame() : nullptr;
    if (!frame) return false;
    for (const Core::KinectSkeleton& skeleton : frame->m_skeletons)
        if (skeleton.m_trackingState != 0) return true;
    return false;
}

} // namespace Tessarine::FwdFX
