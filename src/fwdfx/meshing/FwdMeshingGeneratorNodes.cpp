#include "fwdfx/meshing/FwdMeshingGeneratorNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Fwd::MeshingPrimitiveNode;

const char* const kGeneratorGroup = "Attributes";

// The size properties of the primitive, the shape each belongs to and the
// run-time envelope it drives.
struct PrimitiveSize {
    const char* m_name;
    const char* m_default;
    int32_t m_shape;
    Scenegraph::Envelope MeshingPrimitiveNode::*m_envelope;
};

const PrimitiveSize kPrimitiveSizes[] = {
    {"Sphere Radius", "1", MeshingPrimitiveNode::kSphere, &MeshingPrimitiveNode::m_sphereRadius},
    {"Cylinder Radius", "1", MeshingPrimitiveNode::kCylinder, &MeshingPrimitiveNode::m_cylinderRadius},
    {"Cylinder Height", "1", MeshingPrimitiveNode::kCylinder, &MeshingPrimitiveNode::m_cylinderHeight},
    {"Cone Base Radius", "1", MeshingPrimitiveNode::kCone, &MeshingPrimitiveNode::m_coneBaseRadius},
    {"Box Size X", "1", MeshingPrimitiveNode::kBox, &MeshingPrimitiveNode::m_boxSizeX},
    {"Box Size Y", "1", MeshingPrimitiveNode::kBox, &MeshingPrimitiveNode::m_boxSizeY},
    {"Box Size Z", "1", MeshingPrimitiveNode::kBox, &MeshingPrimitiveNode::m_boxSizeZ},
    {"Box Bevel Radius", "0", MeshingPrimitiveNode::kBox, &MeshingPrimitiveNode::m_boxBevelRadius},
    {"Pyramid Size X", "1", MeshingPrimitiveNode::kPyramid, &MeshingPrimitiveNode::m_pyramidSizeX},
    {"Pyramid Size Z", "1", MeshingPrimitiveNode::kPyramid, &MeshingPrimitiveNode::m_pyramidSizeZ},
    {"Torus Inner Radius", "0.25", MeshingPrimitiveNode::kTorus, &MeshingPrimitiveNode::m_torusInnerRadius},
    {"Torus Outer Radius", "0.75", MeshingPrimitiveNode::kTorus, &MeshingPrimitiveNode::m_torusOuterRadius},
};
static_assert(sizeof(kPrimitiveSizes) / sizeof(kPrimitiveSizes[0]) == 12);

const std::vector<PropertyAnswer>& PrimitiveAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Primitive Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Box"}, {1, "Cylinder"}, {2, "Sphere"}, {3, "Plane"}, {4, "Cone"}, {5, "Pyramid"}, {6, "Torus"}},
         {}},
        {"Fill Mode", Request::WIDGET_DROPDOWN, MeshingFillModeChoices(), {}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& ObjectAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Fill Mode", Request::WIDGET_DROPDOWN, MeshingFillModeChoices(), {}},
        {"SDF Width", Request::WIDGET_DROPDOWN, MeshingGridChoices(), {}},
        {"SDF Height", Request::WIDGET_DROPDOWN, MeshingGridChoices(), {}},
        {"SDF Depth", Request::WIDGET_DROPDOWN, MeshingGridChoices(), {}},
        {"Animate SDF", Request::WIDGET_CHECKBOX, {}, {}},
        {"Generate Colours", Request::WIDGET_CHECKBOX, {}, {}},
        {"Generate UVs", Request::WIDGET_CHECKBOX, {}, {}},
        {"SDF Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& HeightmapAnswers()
{
    static const std::vector<PropertyChoice> wrap = {{0, "Repeat"}, {1, "Clamp"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Texture", Request::WIDGET_NONE, {}, {kPostEffectImageResourceType}},
        {"Colour Texture", Request::WIDGET_NONE, {}, {kPostEffectImageResourceType}},
        {"Wrap Mode U", Request::WIDGET_DROPDOWN, wrap, {}},
        {"Wrap Mode V", Request::WIDGET_DROPDOWN, wrap, {}},
        {"CSG Mode", Request::WIDGET_DROPDOWN, MeshingCsgModeChoices(), {}},
        {"Material Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

// "CSG Mode" without "Smooth Subtract": the group and the field types.
const std::vector<PropertyAnswer>& CsgWithoutSmoothSubtractAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"CSG Mode", Request::WIDGET_DROPDOWN, MeshingCsgModeChoices({Fwd::kCsgSmoothSubtract}), {}},
        {"Material Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

} // namespace

// --- "3D Primitive" -------------------------------------------------------------

FwdMeshingPrimitiveNode::FwdMeshingPrimitiveNode()
{
    AddIntProperty(kGeneratorGroup, "Primitive Type", "2", &m_primitiveType);
    for (size_t i = 0; i < 12; ++i)
        AddFloatProperty(kGeneratorGroup, kPrimitiveSizes[i].m_name, kPrimitiveSizes[i].m_default, &m_sizes[i]);
    AddIntProperty(kGeneratorGroup, "Fill Mode", "0", &m_fillMode);
    AddFloatProperty(kGeneratorGroup, "Shell Thickness", "0.05", &m_shellThickness);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingPrimitiveNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    MeshingPrimitiveNode& node = ApplyTarget(target);
    for (const PrimitiveSize& size : kPrimitiveSizes) BindEnvelope(kGeneratorGroup, size.m_name, 0, &(node.*size.m_envelope));
    BindEnvelope(kGeneratorGroup, "Shell Thickness", 0, &node.m_shellThickness);
    node.m_primitiveType = m_primitiveType;
    node.m_fillMode = m_fillMode;
    m_csg.ApplyToNode(&node);
}

bool FwdMeshingPrimitiveNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_csg.DescribeProperty(request)) return true;
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        const auto* type = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kGeneratorGroup, "Primitive Type"));
        for (const PrimitiveSize& size : kPrimitiveSizes) {
            if (request.m_property->GetName() != size.m_name) continue;
            request.m_visible = type && int32_t(type->GetChannelValue(0)) == size.m_shape;
            return true;
        }
    }
    return AnswerFromTable(request, PrimitiveAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- "3D Object" ----------------------------------------------------------------

FwdMeshingObjectNode::FwdMeshingObjectNode()
{
    AddFloatProperty(kGeneratorGroup, "Distance Offset", "0", &m_distanceOffset);
    AddIntProperty(kGeneratorGroup, "Fill Mode", "0", &m_fillMode);
    AddFloatProperty(kGeneratorGroup, "Shell Thickness", "0.05", &m_shellThickness);
    AddIntProperty(kGeneratorGroup, "SDF Width", "128", &m_sdfWidth);
    AddIntProperty(kGeneratorGroup, "SDF Height", "128", &m_sdfHeight);
    AddIntProperty(kGeneratorGroup, "SDF Depth", "128", &m_sdfDepth);
    AddIntProperty(kGeneratorGroup, "Animate SDF", "0", &m_animateSdf);
    AddIntProperty(kGeneratorGroup, "Generate Colours", "0", &m_generateColours);
    AddIntProperty(kGeneratorGroup, "Generate UVs", "0", &m_generateUvs);
    AddResourceProperty(kGeneratorGroup, "SDF Shader", "0", &m_sdfShader);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingObjectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingObjectNode& node = ApplyTarget(target);
    m_csg.ApplyToNode(&node);
    BindEnvelope(kGeneratorGroup, "Distance Offset", 0, &node.m_distanceOffset);
    BindEnvelope(kGeneratorGroup, "Shell Thickness", 0, &node.m_shellThickness);
    node.m_fillMode = m_fillMode;
    static const char* const kSdfNames[3] = {"SDF Width", "SDF Height", "SDF Depth"};
    const MeshingGridSides sdf = MeshingGrid(*this, kSdfNames, {m_sdfWidth, m_sdfHeight, m_sdfDepth});
    node.m_sdfWidth = int32_t(sdf.m_width);
    node.m_sdfHeight = int32_t(sdf.m_height);
    node.m_sdfDepth = int32_t(sdf.m_depth);
    node.m_animateSdf = m_animateSdf;
    node.m_generateColours = m_generateColours;
    node.m_generateUvs = m_generateUvs;
    node.m_currentShader = ShaderResource::GetShaderOf(m_sdfShader);
}

bool FwdMeshingObjectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || AnswerFromTable(request, ObjectAnswers()) ||
           FwdBaseModifier::DescribeProperty(request);
}

// --- "Image" --------------------------------------------------------------------

FwdMeshingHeightmapNode::FwdMeshingHeightmapNode()
{
    AddResourceProperty(kGeneratorGroup, "Texture", "0", &m_texture);
    AddResourceProperty(kGeneratorGroup, "Colour Texture", "0", &m_colourTexture);
    AddFloatProperty(kGeneratorGroup, "Height Scale", "1", &m_heightScale);
    AddFloatProperty(kGeneratorGroup, "Distance Offset", "0.1", &m_distanceOffset);
    AddIntProperty(kGeneratorGroup, "Wrap Mode U", "0", &m_wrapU);
    AddIntProperty(kGeneratorGroup, "Wrap Mode V", "0", &m_wrapV);
    AddFloatProperty(kGeneratorGroup, "Power", "1", &m_power);
    AddIntProperty(kGeneratorGroup, "CSG Mode", "1", &m_csgMode);
    AddFloatProperty(kGeneratorGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    AddFloatProperty(kGeneratorGroup, "Material Colour", "1,1,1,1", m_materialColour);
    NameAfterType();
}

void FwdMeshingHeightmapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingHeightMapNode& node = ApplyTarget(target);
    BindEnvelope(kGeneratorGroup, "Height Scale", 0, &node.m_heightScale);
    BindEnvelope(kGeneratorGroup, "Distance Offset", 0, &node.m_distanceOffset);
    BindEnvelope(kGeneratorGroup, "Power", 0, &node.m_power);
    // The height map combines by a mode and weight of its own, not the base's.
    BindEnvelope(kGeneratorGroup, "CSG Blend Weight", 0, &node.m_heightMapBlendWeight);
    node.m_texture = PostEffectImageTexture(m_texture);
    node.m_colourTexture = PostEffectImageTexture(m_colourTexture);
    node.m_clampU = m_wrapU;
    node.m_clampV = m_wrapV;
    node.m_heightMapCsgMode = m_csgMode;
}

bool FwdMeshingHeightmapNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, HeightmapAnswers()) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingHeightmapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

// --- "Null" ---------------------------------------------------------------------

FwdMeshingDummyNode::FwdMeshingDummyNode()
{
    AddIntProperty(kGeneratorGroup, "CSG Mode", "1", &m_csgMode);
    AddFloatProperty(kGeneratorGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    NameAfterType();
}

void FwdMeshingDummyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingDummyNode& node = ApplyTarget(target);
    BindEnvelope(kGeneratorGroup, "CSG Blend Weight", 0, &node.m_csgBlendWeight);
    node.m_csgMode = m_csgMode;
}

bool FwdMeshingDummyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CsgWithoutSmoothSubtractAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- "Editable Code" ------------------------------------------------------------

FwdMeshingEditableNode::FwdMeshingEditableNode()
{
    AddStringProperty(kGeneratorGroup, "Code", "", &m_code);
    AddFloatProperty(kGeneratorGroup, "Param 0", "1", &m_params[0]);
    AddFloatProperty(kGeneratorGroup, "Param 1", "1", &m_params[1]);
    AddFloatProperty(kGeneratorGroup, "Param 2", "1", &m_params[2]);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingEditableNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingEditableNode& node = ApplyTarget(target);
    BindEnvelope(kGeneratorGroup, "Param 0", 0, &node.m_param0);
    BindEnvelope(kGeneratorGroup, "Param 1", 0, &node.m_param1);
    BindEnvelope(kGeneratorGroup, "Param 2", 0, &node.m_param2);
    m_csg.ApplyToNode(&node);
    node.m_code = m_code;
}

bool FwdMeshingEditableNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

// --- "Level Set (Field)" --------------------------------------------------------

FwdMeshingFieldNode::FwdMeshingFieldNode()
{
    AddIntProperty(kGeneratorGroup, "CSG Mode", "1", &m_csgMode);
    AddFloatProperty(kGeneratorGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    AddFloatProperty(kGeneratorGroup, "Material Colour", "1,1,1,1", m_materialColour);
    AddStringProperty(kGeneratorGroup, "Custom CSG Code", "", &m_customCsgCode);
    NameAfterType();
}

void FwdMeshingFieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingFieldNode& node = ApplyTarget(target);
    BindEnvelope(kGeneratorGroup, "CSG Blend Weight", 0, &node.m_csgBlendWeight);
    node.m_csgMode = m_csgMode;
    node.m_customCsgCode = m_customCsgCode;
}

bool FwdMeshingFieldNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CsgWithoutSmoothSubtractAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdMeshingFieldNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
