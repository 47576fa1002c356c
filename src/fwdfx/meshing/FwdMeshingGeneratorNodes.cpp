#include "fwdfx/meshing/FwdMeshingGeneratorNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Fwd::MeshingPrimitiveNode;

constexpr const char* kGeneratorGroup = "Attributes";
constexpr int32_t kMeshingGeneratorNodesCheckBox = Request::WIDGET_CHECKBOX;
constexpr int32_t kMeshingGeneratorNodesColourWidget = Request::WIDGET_COLOUR;

using PrimitiveRow = FXBase::PropertyRow<MeshingPrimitiveNode>;
using P = MeshingPrimitiveNode;
constexpr PropertyChoice kPrimitiveTypes[] = {
        {0, "Box"}, {1, "Cylinder"}, {2, "Sphere"}, {3, "Plane"}, {4, "Cone"}, {5, "Pyramid"}, {6, "Torus"},
};
// The primitive's rows: its type, then the twelve sizes, each shown for
// the shape kPrimitiveSizeShapes names, then the fill.
constexpr size_t kFirstPrimitiveSize = 1;
constexpr PrimitiveRow kPrimitiveRows[] = {
        PrimitiveRow{kGeneratorGroup, "Primitive Type", "2"}.Copies(&P::m_primitiveType).NumberedChoices(kPrimitiveTypes),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_sphereRadius),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_cylinderRadius),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_cylinderHeight),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_coneBaseRadius),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_boxSizeX),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_boxSizeY),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_boxSizeZ),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_boxBevelRadius),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_pyramidSizeX),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_pyramidSizeZ),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_torusInnerRadius),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_torusOuterRadius),
        PrimitiveRow{kGeneratorGroup, "Fill Mode", "0"}.Copies(&P::m_fillMode).NumberedChoices(kMeshingFillModes),
        PrimitiveRow::Of(kGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &P::m_shellThickness),
};
constexpr int32_t kPrimitiveSizeShapes[] = {
        P::kSphere, P::kCylinder, P::kCylinder, P::kCone,    P::kBox,   P::kBox,
        P::kBox,    P::kBox,      P::kPyramid,  P::kPyramid, P::kTorus, P::kTorus,
};

constexpr const char* kSdfNames[3] = {"SDF Width", "SDF Height", "SDF Depth"};

} // namespace

// --- "3D Primitive" -------------------------------------------------------------

FwdMeshingPrimitiveNode::FwdMeshingPrimitiveNode()
{
    FXBase::AddPropertyRows(*this, kPrimitiveRows, m_node);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingPrimitiveNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_csg.ApplyToNode(&ApplyTarget(target));
}

bool FwdMeshingPrimitiveNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_csg.DescribeProperty(request)) return true;
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        const auto* type =
                dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kGeneratorGroup, kPrimitiveRows[0].m_name));
        for (size_t i = 0; i < std::size(kPrimitiveSizeShapes); ++i) {
            if (request.m_property->GetName() != kPrimitiveRows[kFirstPrimitiveSize + i].m_name) continue;
            request.m_visible = type && int32_t(type->GetChannelValue(0)) == kPrimitiveSizeShapes[i];
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

// --- "3D Object" ----------------------------------------------------------------

FwdMeshingObjectNode::FwdMeshingObjectNode()
{
    using N = Fwd::MeshingObjectNode;
    using T = FwdMeshingObjectNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row::Of(kGeneratorGroup, Fwd::kMeshingObjectNodeParameters, &N::m_distanceOffset),
            Row{kGeneratorGroup, "Fill Mode", "0"}.Copies(&N::m_fillMode).NumberedChoices(kMeshingFillModes),
            Row::Of(kGeneratorGroup, Fwd::kMeshingObjectNodeParameters, &N::m_shellThickness),
            Row{kGeneratorGroup, kSdfNames[0], "128"}.Keeps(&T::m_sdfWidth).NumberedChoices(kMeshingGridSizes),
            Row{kGeneratorGroup, kSdfNames[1], "128"}.Keeps(&T::m_sdfHeight).NumberedChoices(kMeshingGridSizes),
            Row{kGeneratorGroup, kSdfNames[2], "128"}.Keeps(&T::m_sdfDepth).NumberedChoices(kMeshingGridSizes),
            Row{kGeneratorGroup, "Animate SDF", "0"}.Copies(&N::m_animateSdf).Widget(kMeshingGeneratorNodesCheckBox),
            Row{kGeneratorGroup, "Generate Colours", "0"}
                    .Copies(&N::m_generateColours)
                    .Widget(kMeshingGeneratorNodesCheckBox),
            Row{kGeneratorGroup, "Generate UVs", "0"}.Copies(&N::m_generateUvs).Widget(kMeshingGeneratorNodesCheckBox),
            Row{kGeneratorGroup, "SDF Shader", "0"}.Keeps(&T::m_sdfShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingObjectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingObjectNode& node = ApplyTarget(target);
    m_csg.ApplyToNode(&node);
    const MeshingGridSides sdf = MeshingGrid(*this, kSdfNames, {m_sdfWidth, m_sdfHeight, m_sdfDepth});
    node.m_sdfWidth = int32_t(sdf.m_width);
    node.m_sdfHeight = int32_t(sdf.m_height);
    node.m_sdfDepth = int32_t(sdf.m_depth);
    node.m_currentShader = ShaderResource::GetShaderOf(m_sdfShader);
}

bool FwdMeshingObjectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || FwdBaseModifier::DescribeProperty(request);
}

// --- "Image" --------------------------------------------------------------------

FwdMeshingHeightmapNode::FwdMeshingHeightmapNode()
{
    using N = Fwd::MeshingHeightMapNode;
    using T = FwdMeshingHeightmapNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr PropertyChoice kWraps[] = {{0, "Repeat"}, {1, "Clamp"}};
    // The height map combines by a mode and weight of its own, not the base's.
    static const Row kRows[] = {
            Row{kGeneratorGroup, "Texture", "0"}.Keeps(&T::m_texture).Accepts(kMeshingImageResourceTypes),
            Row{kGeneratorGroup, "Colour Texture", "0"}.Keeps(&T::m_colourTexture).Accepts(kMeshingImageResourceTypes),
            Row::Of(kGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_heightScale),
            Row::Of(kGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_distanceOffset).Default("0.1"),
            Row{kGeneratorGroup, "Wrap Mode U", "0"}.Copies(&N::m_clampU).NumberedChoices(kWraps),
            Row{kGeneratorGroup, "Wrap Mode V", "0"}.Copies(&N::m_clampV).NumberedChoices(kWraps),
            Row::Of(kGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_power),
            Row{kGeneratorGroup, "CSG Mode", "1"}.Copies(&N::m_heightMapCsgMode).NumberedChoices(kMeshingCsgModes),
            Row::Of(kGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_heightMapBlendWeight),
            Row{kGeneratorGroup, "Material Colour", "1,1,1,1"}
                    .Keeps(&T::m_materialColour)
                    .Widget(kMeshingGeneratorNodesColourWidget),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingHeightmapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingHeightMapNode& node = ApplyTarget(target);
    node.m_texture = PostEffectImageTexture(m_texture);
    node.m_colourTexture = PostEffectImageTexture(m_colourTexture);
}

void FwdMeshingHeightmapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

// --- "Null" ---------------------------------------------------------------------

FwdMeshingDummyNode::FwdMeshingDummyNode()
{
    static constexpr auto kRows =
            MeshingCsgPairRows<Fwd::MeshingDummyNode>(kGeneratorGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    FXBase::AddPropertyRows(*this, kRows.data(), kRows.size(), &m_node);
    NameAfterType();
}

// --- "Editable Code" ------------------------------------------------------------

FwdMeshingEditableNode::FwdMeshingEditableNode()
{
    using N = Fwd::MeshingEditableNode;
    using Row = FXBase::PropertyRow<N>;
    // The code is the first row's text, copied on apply.
    static constexpr Row kRows[] = {
            Row{kGeneratorGroup, "Code", ""}.Kind(FXBase::kRowText),
            Row::Of(kGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param0),
            Row::Of(kGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param1),
            Row::Of(kGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param2),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingEditableNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingEditableNode& node = ApplyTarget(target);
    m_csg.ApplyToNode(&node);
    node.m_code = m_rows->Values().m_texts[0];
}

bool FwdMeshingEditableNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

// --- "Level Set (Field)" --------------------------------------------------------

FwdMeshingFieldNode::FwdMeshingFieldNode()
{
    using N = Fwd::MeshingFieldNode;
    using T = FwdMeshingFieldNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr auto kCsgRows = MeshingCsgPairRows<N>(kGeneratorGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    // The custom code is the last row's text, copied on apply.
    static const Row kRows[] = {
            Row{kGeneratorGroup, "Material Colour", "1,1,1,1"}.Keeps(&T::m_materialColour).Widget(kMeshingGeneratorNodesColourWidget),
            Row{kGeneratorGroup, "Custom CSG Code", ""}.Kind(FXBase::kRowText),
    };
    FXBase::AddPropertyRows(*this, kCsgRows.data(), kCsgRows.size(), &m_node);
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingFieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    ApplyTarget(target).m_customCsgCode = m_rows->Values().m_texts[1];
}

void FwdMeshingFieldNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
