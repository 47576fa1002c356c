#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVolumetricAttributes = "Attributes";

} // namespace

int32_t FwdMeshingVolumetricGeneratorNode::BlocksOf(int32_t voxels)
{
    const uint32_t blocks = uint32_t(voxels) / 16;
    return int32_t(std::min(blocks > 4 ? blocks : 4u, 256u));
}

FwdMeshingVolumetricGeneratorNode::FwdMeshingVolumetricGeneratorNode()
{
    using N = Fwd::MeshingVolumetricGeneratorNode;
    using T = FwdMeshingVolumetricGeneratorNode;
    using Row = FXBase::PropertyRow<N, T>;
    constexpr const char* kGroup = kVolumetricAttributes;
    constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},     {128, "128"},   {192, "192"},  {256, "256"},
                                                    {384, "384"},   {448, "448"},   {512, "512"},  {768, "768"},
                                                    {1024, "1024"}, {1536, "1536"}, {2048, "2048"}};
    static const Row kRows[] = {
            Row{kGroup, "Grid Width", "256"}.Keeps(&T::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kGroup, "Grid Height", "256"}.Keeps(&T::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kGroup, "Grid Depth", "256"}.Keeps(&T::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_visible),
            Row{kGroup, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowScatter).Default("0.3"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowAreaScale),
            Row{kGroup, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_shadowTintColour).Widget(kColourWidget),
            Row{kGroup, "Generator Shader", "0"}.Keeps(&T::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Render Shader", "0"}.Keeps(&T::m_renderShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingVolumetricGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingVolumetricGeneratorNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.m_gridWidth = BlocksOf(m_gridWidth);
    node.m_gridHeight = BlocksOf(m_gridHeight);
    node.m_gridDepth = BlocksOf(m_gridDepth);
}

void FwdMeshingVolumetricGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
