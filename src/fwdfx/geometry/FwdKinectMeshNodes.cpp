/*
 * Turns the settings of the Kinect mesh, its extrude modifier and the Kinect skeleton into values
 * of their run-time nodes, and writes the current mesh as OBJ text. Row tables bind many values
 * directly; colours, the mesh's shaders and the skeleton choice are held on the document side and
 * copied in the apply steps. Saving runs from RunAction through SaveMeshAsObj to KinectMeshObj,
 * which builds the text from arrays read back from the run-time node. The skeleton node also
 * reports whether a tracked body is present, from the sensor handler shared by the program.
 */
#include "fwdfx/geometry/FwdKinectMeshNodes.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinectHandler.h"
#include "core/system/KinectSensor.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kKinectAttributes = "Attributes";
constexpr const char* kKinectMaterial = "Material";
// The row and DescribeProperty's name test share this constant, so the two cannot drift apart.
constexpr const char* kAvatarIndex = "Avatar Index";
// Names that more than one of the types declare.
constexpr const char* kShader = "Shader";
constexpr const char* kAlpha = "Alpha";
constexpr const char* kIterations = "Iterations";
using KinectRequest = FXBase::PropertyRequest;
constexpr const char* kKinectMeshUberShaderTypes[] = {FwdGlobalMaterialNode::kUberShaderResourceType, nullptr};
constexpr const char* kImageTypes[] = {FwdGlobalMaterialNode::kImageResourceType, nullptr};

// False for a null property or one without a parent group, so callers may use the property without
// a null test once this is true.
bool InKinectGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* g = property ? property->GetParentGroup() : nullptr;
    return g && g->GetName() == group;
}

} // namespace

// ---------------------------------------------------------------- OBJ text

Fwd::ObjWriter KinectMeshObj(const std::string& objectName, const std::vector<float>& positions,
                             const std::vector<float>& uvs, const std::vector<uint32_t>& faces, uint32_t vertexCount,
                             uint32_t faceCount)
{
    // Builds the text in a fixed order: names, positions, texture coordinates, faces, then a blank
    // line. Nothing is written to disk until the caller saves the result.
    Fwd::ObjWriter obj;
    obj.Object(objectName);
    obj.Group("layer");
    // The counts are capped by what the arrays hold: ten floats make three whole vertices, however
    // many the caller claims.
    vertexCount = std::min<uint32_t>(vertexCount, uint32_t(positions.size() / 3));
    faceCount = std::min<uint32_t>(faceCount, uint32_t(faces.size() / 4));
    // Texture coordinates go in for all vertices or for none. Tested after the cap, with size_t
    // keeping the doubled count from wrapping at 32 bits.
    const bool withUvs = uvs.size() >= size_t(vertexCount) * 2;
    for (uint32_t v = 0; v < vertexCount; ++v) obj.Vertex(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
    if (withUvs)
        for (uint32_t v = 0; v < vertexCount; ++v) obj.TexCoord(uvs[v * 2], uvs[v * 2 + 1]);
    // A face is four indices, and 0xFFFFFFFF marks an unused corner: 4, 5, 6, 0xFFFFFFFF gives n =
    // 3, a triangle. Used corners move up in order, so a gap in the middle is closed too.
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t corners[4];
        uint32_t n = 0;
        for (uint32_t k = 0; k < 4; ++k)
            if (faces[f * 4 + k] != 0xFFFFFFFFu) corners[n++] = faces[f * 4 + k];
        // Positions and texture coordinates are written one per vertex in the same order, so one
        // index serves both.
        obj.Face(corners, n, withUvs ? corners : nullptr);
    }
    obj.BlankLine();
    return obj;
}

// ---------------------------------------------------------------- Kinect Mesh

// The texture of the points is kept for the documents; the mesh draws
// without it.
using KinectMeshRow = FwdKinectMeshNode::Row;
const KinectMeshRow FwdKinectMeshNode::kRows[] = {
        Row{kKinectAttributes, kShader, "0"}.Keeps(&V::m_shader).Accepts(kKinectMeshUberShaderTypes),
        Row{kKinectAttributes, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
        Row{kKinectAttributes, "Point Texture", "0"}.Kind(FXBase::kRowResource).Accepts(kImageTypes),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_visible),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_maxCamerasActive),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_meshResolutionScale),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_pivotDistance),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_maxEdgeLength),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_vertexRandomisation),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_alpha),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_lineAlpha),
        Row{kKinectAttributes, "Use Depth From Luminance (Fake Depth)", "0"}
                .Copies(&N::m_fakeDepthFromLuminance)
                .Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, "Filter Depths", "0"}.Copies(&N::m_filterDepths).Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, "Flatten Depth", "0"}.Copies(&N::m_flattenDepth).Widget(GeometryNames::kCheckBox),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_smoothingIterations),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_invertEnabled)
                .Named("Invert Mask Enabled")
                .Widget(KinectRequest::WIDGET_NUMBER),
        Row{kKinectAttributes, "Flat Shading", "0"}.Copies(&N::m_flatShading).Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, "Render To Shadows Only", "0"}
                .Copies(&N::m_renderToShadowsOnly)
                .Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, "Constant Colour", "1,1,1,1"}
                .Keeps(&V::m_constantColour)
                .Widget(KinectRequest::WIDGET_COLOUR),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_constantColourAmount)
                .Named("Constant Colour Amount"),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshNodeParameters, &N::m_sortKey),
};

// A separate table, declared by the constructor after the material group's properties, because
// this row belongs to that same "Material" group.
const KinectMeshRow FwdKinectMeshNode::kLineColourRows[] = {
        Row{kKinectMaterial, "Line Colour", "0.5,0.5,0.5,1"}.Keeps(&V::m_lineColour),
};

FwdKinectMeshNode::FwdKinectMeshNode()
{
    m_material.AddProperties(this, kKinectMaterial, nullptr, nullptr);
    DeclareRows(kLineColourRows);
}

void FwdKinectMeshNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::KinectMeshNode& node = FXBase::ApplyTargetOf<Fwd::KinectMeshNode>(target, m_node);
    // None: the default uber shader and the shared generator.
    node.m_renderShader = UberShaderResource::GetShaderOf(m_shader);
    node.m_generatorShader = ShaderResource::GetShaderOf(m_generatorShader);
    std::copy(m_constantColour, m_constantColour + 4, node.m_constantColour);
    std::copy(m_lineColour, m_lineColour + 4, node.m_lineColour);
    // Wraps the material of the node being applied to, which may be another than m_node; envelopes
    // are written through it during this call only.
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

// "Attributes" rows answer first, the material group next and the base class last. "Line Colour"
// sits in the "Material" group, so its requests skip the first step and meet the material before
// the base.
bool FwdKinectMeshNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The type's own answers come before the material's.
    if (InKinectGroup(request.m_property, kKinectAttributes) && FXBase::DescribePropertyRows(*this, request))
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
    // This first read only tells whether there is a mesh; its arrays are not what gets saved.
    std::vector<float> positions, uvs;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, quads = 0;
    // Nothing to save yet: no dialog.
    if (!m_node.ReadBackMesh(positions, uvs, faces, vertices, quads)) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "OBJ Files (*.obj)", "Save Mesh Frame to OBJ", ".obj", path))
        return;
    // Reads the mesh again, so the file holds the state after the dialog closed, not the one
    // before it opened.
    SaveMeshAsObj(path);
}

// Needs no window, so it can be called without the action. False means that no mesh could be read
// or that saving failed.
bool FwdKinectMeshNode::SaveMeshAsObj(const std::string& path)
{
    std::vector<float> positions, uvs;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, quads = 0;
    if (!m_node.ReadBackMesh(positions, uvs, faces, vertices, quads)) return false;
    return KinectMeshObj("Kinect Mesh", positions, uvs, faces, vertices, quads).Save(path);
}

// ---------------------------------------------------------------- modifiers

using KinectExtrudeRow = FwdKinectMeshExtrudeModifierNode::Row;
const KinectExtrudeRow FwdKinectMeshExtrudeModifierNode::kRows[] = {
        KinectShaderRow<Fwd::KinectMeshExtrudeNode, KinectExtrudeValues>(),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshExtrudeNodeParameters,
                &Fwd::KinectMeshExtrudeNode::m_extrudeDistance),
        Row{kKinectAttributes, "Extrude Colour", "1,1,1,1"}.Keeps(&KinectExtrudeValues::m_extrudeColour),
        Row{kKinectAttributes, "Extrude Points", "0"}.Copies(&Fwd::KinectMeshExtrudeNode::m_extrudePoints),
        Row::Of(kKinectAttributes, Fwd::kKinectMeshExtrudeNodeParameters,
                &Fwd::KinectMeshExtrudeNode::m_minExtrudePolyArea)
                .Named("Min Poly Area"),
};

FwdKinectMeshExtrudeModifierNode::FwdKinectMeshExtrudeModifierNode() = default;

// The colour is an array that its row keeps on the document side, so it is copied by hand;
// distance, points and area are bound to node members by their rows.
void FwdKinectMeshExtrudeModifierNode::ApplyOwn(Fwd::KinectMeshExtrudeNode& node)
{
    std::copy(m_extrudeColour, m_extrudeColour + 4, node.m_extrudeColour);
}

// ---------------------------------------------------------------- Kinect1 Skeleton

using KinectSkeletonRow = FwdKinectSkeletonNode::Row;
// The first two rows keep their values on this side: DescribeProperty reads the one and
// ApplyProperties limits the other. The rest name node members.
const KinectSkeletonRow FwdKinectSkeletonNode::kRows[] = {
        Row{kKinectAttributes, "Use Active Skeleton", "1"}.Keeps(&V::m_useActiveSkeleton).Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, kAvatarIndex, "0"}.Keeps(&V::m_avatarIndex),
        Row{kKinectAttributes, "Rotate Bind Pose Joints By Facing Direction", "0"}
                .Copies(&N::m_rotateBindPose)
                .Widget(GeometryNames::kCheckBox),
        Row{kKinectAttributes, "Input Skeleton Scale", "1"}.Drives(&N::m_inputSkeletonScale),
        Row{kKinectAttributes, "Smoothing", "0.5"}.Drives(&N::m_smoothing),
        Row{kKinectAttributes, "Derive Rotations (Don't use Kinect SDK Rotations)", "1"}
                .Copies(&N::m_deriveRotations)
                .Widget(GeometryNames::kCheckBox),
};

FwdKinectSkeletonNode::FwdKinectSkeletonNode() = default;

void FwdKinectSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::KinectSkeletonNode& node = FXBase::ApplyTargetOf<Scenegraph::KinectSkeletonNode>(target, m_node, kApplyTypeId);
    node.m_useActiveSkeleton = m_useActiveSkeleton;
    // Clamped while still signed: -1 becomes 0 and 9 becomes 7. Casting first would turn -1 into
    // 4294967295, which would then end up as 7.
    node.m_skeletonIndex = uint32_t(std::clamp(m_avatarIndex, 0, 7));
}

bool FwdKinectSkeletonNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (InKinectGroup(property, kKinectAttributes) && request.m_code == KinectRequest::REQUEST_VISIBLE
        && property->GetName() == kAvatarIndex) {
        // The index is shown only while the active skeleton is switched off; ApplyProperties
        // pushes it either way.
        request.m_visible = m_useActiveSkeleton == 0;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

// Looks at sensor 0 only, whatever the avatar index says, and reads the latest frame each time it
// is called.
bool FwdKinectSkeletonNode::IsSourceAvailable() const
{
    const Core::BaseKinectHandler* handler = Core::BaseKinectHandler::m_instance;
    // The device and the handler can both be absent; the order of the tests keeps a null handler
    // from being asked for its count.
    if (!Core::BaseRenderDevice::m_instance || !handler || handler->GetDeviceCount() == 0) return false;
    const Core::KinectSensor* sensor = handler->GetSkeleton(0);
    const Core::KinectSkeletonFrame* frame = sensor ? sensor->GetLatestSkeletonFrame() : nullptr;
    if (!frame) return false;
    // One skeleton with a non-zero tracking state is enough; a frame with none gives false.
    for (const Core::KinectSkeleton& skeleton : frame->m_skeletons)
        if (skeleton.m_trackingState != 0) return true;
    return false;
}

} // namespace Tessarine::FwdFX
