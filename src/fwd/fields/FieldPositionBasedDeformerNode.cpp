/*
 * Checks that a deform can run, packs the animated parameters into one settings struct and hands
 * both to the position map, which holds the state kept between frames. The 2D and 3D entry points
 * take the same path: arguments and settings, effect and quad, the five techniques of their
 * dimension, then the map. A failed check returns before the map is touched, so image and stored
 * positions stay as they were.
 */
#include "fwd/fields/FieldPositionBasedDeformerNode.h"

#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_positionBasedEffect = nullptr;

// The passes in FieldPositionMap.cpp select these by literal name; one renamed or added there has
// to change here too, or the check below no longer covers it.
const char* const kPositionTechniques2D[] = {"GenerateInitialPositions2D", "ApplyVelocities2D", "DampenPositions2D",
                                             "GenerateOffsets2D", "ApplyDeformer2D"};
const char* const kPositionTechniques3D[] = {"GenerateInitialPositions3D", "ApplyVelocities3D", "DampenPositions3D",
                                             "GenerateOffsets3D", "ApplyDeformer3D"};

bool PositionHasTechniques(BaseShader* effect, const char* const (&names)[5])
{
    // Selecting is the test, so the effect is left on the last name tried; the map's passes select
    // their own before they draw.
    for (const char* name : names)
        if (!FluidPass::Select(effect, name)) return false;
    return true;
}

[[maybe_unused]] const bool g_fieldPositionBasedDeformerParametersListed =
        Scenegraph::ListParameterTable("FieldPositionBasedDeformerNode", kFieldPositionBasedDeformerParameters);

} // namespace

FieldPositionBasedDeformerNode::FieldPositionBasedDeformerNode()
{
    Scenegraph::NameParameters(*this, kFieldPositionBasedDeformerParameters);
    UseClassEffect(g_positionBasedEffect, kEffectName);
    m_sourceField.AddAcceptedType(FieldNode::kTypeId);
}

FieldPositionBasedDeformerNode::~FieldPositionBasedDeformerNode() = default;

void FieldPositionBasedDeformerNode::ReleaseFrameResources()
{
    BaseObjectDeformerNode::ReleaseFrameResources();
    m_positionMap.Release();
}

int32_t FieldPositionBasedDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceField);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

int32_t FieldPositionBasedDeformerNode::ClampSizeOverride(int32_t size)
{
    // A stored -5 becomes 0 and 10000 becomes 8192. The lower bound also keeps the casts in
    // MapSettings from turning -1 into 4294967295.
    return std::clamp(size, 0, kMaxSizeOverride);
}

FieldPositionMap::Settings FieldPositionBasedDeformerNode::MapSettings(const RenderContext* context) const
{
    FieldPositionMap::Settings s;
    // Speed 2 in a frame of 0.02 s gives a step of 0.04. Speed 0 gives 0, which freezes the map
    // while the image is still resampled through it.
    s.timeDelta = m_simulationSpeed.GetValue() * context->m_deltaTime;
    s.dampening = m_velocityDampening.GetValue();
    s.displacementScale = m_displacementScale.GetValue();
    s.blendAmount = m_blendAmount.GetValue();
    s.width = uint32_t(ClampSizeOverride(m_widthOverride));
    s.height = uint32_t(ClampSizeOverride(m_heightOverride));
    s.depth = uint32_t(ClampSizeOverride(m_depthOverride));
    return s;
}

void FieldPositionBasedDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& image)
{
    if (!context || !image || !HasUsableSettings()) return;
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetScreenGeometry();
    if (!effect || !quad || !PositionHasTechniques(effect, kPositionTechniques2D)) return;
    WorldScope scope(context, m_worldMatrix);
    m_positionMap.Deform2D(effect, quad, context, m_sourceField, MapSettings(context), image);
}

void FieldPositionBasedDeformerNode::Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume)
{
    if (!context || !volume || !HasUsableSettings()) return;
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetScreenGeometry();
    if (!effect || !quad || !PositionHasTechniques(effect, kPositionTechniques3D)) return;
    // The map leaves the world matrix to its caller, so the scope has to last until the call below
    // returns.
    WorldScope scope(context, m_worldMatrix);
    m_positionMap.Deform3D(effect, quad, context, m_sourceField, MapSettings(context), volume);
}

} // namespace Tessarine::Fwd
