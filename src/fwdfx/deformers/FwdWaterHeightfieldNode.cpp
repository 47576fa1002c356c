#include "fwdfx/deformers/FwdWaterHeightfieldNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kWaterAttributes = "Attributes";
constexpr const char* kColourImageTypes[] = {kPostEffectImageResourceType, nullptr};

using WaterRow = FXBase::PropertyRow<Fwd::WaterHeightfieldNode, FwdWaterHeightfieldNode>;

} // namespace

FwdWaterHeightfieldNode::FwdWaterHeightfieldNode() : FwdBaseNode("Water 2D Heightfield")
{
    BindSceneNode(&m_node);
    using N = Fwd::WaterHeightfieldNode;
    using T = FwdWaterHeightfieldNode;
    static const WaterRow kRows[] = {
            WaterRow{kWaterAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            WaterRow{kWaterAttributes, "Solver Shader", "0"}.Keeps(&T::m_solverShader).Accepts(kShaderResourceTypes),
            WaterRow{kWaterAttributes, "Colour Image", "0"}.Keeps(&T::m_colourImage).Accepts(kColourImageTypes),
            WaterRow{kWaterAttributes, "Colour", "1,1,1,1"}
                    .Keeps(&T::m_colour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_simulationSpeed),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_baseSpeed),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_baseLength),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_velocityDampening),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_zScale).Named("Normal Z Scale"),
            WaterRow::Of(kWaterAttributes, Fwd::kWaterHeightfieldParameters, &N::m_normalDisplacement).Default("0.01"),
    };
    // Always applied to the own node, whatever the target.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
}

FwdWaterHeightfieldNode::~FwdWaterHeightfieldNode() { BindSceneNode(nullptr); }

void FwdWaterHeightfieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::WaterHeightfieldNode& water = m_node;
    m_rows->ApplyTo(*this, water);
    std::copy(m_colour, m_colour + 4, water.m_colour);
    water.GetSolver().SetShader(ShaderResource::GetShaderOf(m_solverShader));
    water.SetEffect(ShaderResource::GetShaderOf(m_shader));
    water.m_colourTexture = PostEffectImageTexture(m_colourImage);
}

} // namespace Tessarine::FwdFX
