/*
 * Gives every shading-node type its five shared rows and pushes their values into the run-time
 * node. A type reaches AddShadingRows either through the constructor that takes the node or
 * through a later DeclareShadingRows call; both set m_shadingNode, which ApplyProperties
 * dereferences. One of the two must therefore have run before the first apply.
 */
#include "fwdfx/shading/FwdShadingBaseNode.h"

#include "fwd/familybase/ShadingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <array>

namespace Tessarine::FwdFX {

namespace {

using Shading = Fwd::ShadingBaseNode;
using ShadingRow = FXBase::PropertyRow<Shading>;
constexpr const char* kGroup = FwdShadingBaseNode::kGroup;

constexpr PropertyChoice kMappings[] = {
        {0, "World Position"},     {1, "Object Local Position"}, {2, "View-Space Position"},
        {3, "Texture Coordinate"}, {4, "World Normal"},
};
constexpr PropertyChoice kOutputChannels[] = {
        {0, "Colour RGBA"}, {1, "Colour RGB"},         {2, "Colour Alpha"},
        {3, "Normal"},      {4, "Texture Coordinate"}, {5, "Position"},
};
constexpr PropertyChoice kBlends[] = {
        {0, "Replace"}, {1, "Add"}, {2, "Subtract"}, {3, "Multiply"},
        {4, "Blend"},   {5, "Max"}, {6, "Min"},      {7, "Screen"},
};
constexpr PropertyChoice kStages[] = {{0, "Vertex"}, {1, "Tessellation"}, {2, "Pixel"}};
// Pixel keeps number 2 here although it is the only entry, so the "Shader Pass" default of "2" and
// stored values mean the same in both lists.
constexpr PropertyChoice kPixelStage[] = {{2, "Pixel"}};

// The rows of a node whose shader-pass list offers the given stages.
template <size_t N>
constexpr std::array<ShadingRow, 5> ShadingRows(const PropertyChoice (&stages)[N])
{
    return {
            ShadingRow{kGroup, "Mapping Type", "0"}.Copies(&Shading::m_mappingType).NumberedChoices(kMappings),
            ShadingRow{kGroup, "Output Channel", "0"}
                    .Copies(&Shading::m_outputChannel)
                    .NumberedChoices(kOutputChannels),
            ShadingRow{kGroup, "Blend Mode", "0"}.Copies(&Shading::m_blendMode).NumberedChoices(kBlends),
            ShadingRow{kGroup, "Shader Pass", "2"}.Copies(&Shading::m_shaderStage).NumberedChoices(stages),
            ShadingRow::Of(kGroup, Fwd::kShadingBaseNodeParameters, &Shading::m_blendAmount),
    };
}
constexpr std::array<ShadingRow, 5> kAllStageRows = ShadingRows(kStages);
constexpr std::array<ShadingRow, 5> kPixelStageRows = ShadingRows(kPixelStage);

} // namespace

// Runs before the derived class's node is constructed, so only its address is passed on.
FwdShadingBaseNode::FwdShadingBaseNode(const char* displayName, Fwd::ShadingBaseNode& node, bool pixelStageOnly)
    : FwdShadingBaseNode(displayName, pixelStageOnly)
{
    BindSceneNode(&node);
    AddShadingRows(&node);
}

FwdShadingBaseNode::FwdShadingBaseNode(const char* displayName, bool pixelStageOnly)
    : FwdBaseNode(displayName), m_pixelStageOnly(pixelStageOnly)
{
    SetColour(0x808080);
}

// Needs the scene node bound beforehand: the cast finds the shading node through that binding and
// yields null when the bound node is of another class.
void FwdShadingBaseNode::DeclareShadingRows()
{
    AddShadingRows(dynamic_cast<Fwd::ShadingBaseNode*>(FXBase::SceneNodeOf(GetSceneNode())));
}

void FwdShadingBaseNode::AddShadingRows(Fwd::ShadingBaseNode* node)
{
    m_shadingNode = node;
    // Both tables have static storage, so the pointer handed on stays valid for the life of the
    // type.
    const std::array<ShadingRow, 5>& rows = m_pixelStageOnly ? kPixelStageRows : kAllStageRows;
    FXBase::AddPropertyRows(*this, rows.data(), rows.size(), node, Shading::kPrime);
}

FwdShadingBaseNode::~FwdShadingBaseNode()
{
    // The node embedded in the derived class is already destroyed at this point, so the binding is
    // dropped before the base destructor could follow it.
    BindSceneNode(nullptr);
}

void FwdShadingBaseNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ShadingBaseNode& node = FXBase::ApplyTargetOf<Fwd::ShadingBaseNode>(target, *m_shadingNode, Shading::kPrime);
    ApplyShadingProperties(node);
    // Set last, after the shared rows and the type's own values are in, so the mark covers both.
    node.m_codeDirty = 1;
}

} // namespace Tessarine::FwdFX
