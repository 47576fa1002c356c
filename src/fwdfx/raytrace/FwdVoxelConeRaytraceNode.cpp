/*
 * Checks the document's mode, cone values and grid size before passing mode, grid and shader to
 * the voxel cone node. An unknown mode is replaced, while cone values outside their ranges are
 * only reported. Warnings carry the node's name so the user can find it.
 */
#include "fwdfx/raytrace/FwdVoxelConeRaytraceNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoxelConeSource = "FwdFX\\FwdVoxelConeRaytraceNode";
// These three names are only text for the range warnings; no property is looked up by them.
constexpr const char* kConeRadius = "Cone Radius";
constexpr const char* kMaxRayDistance = "Max Ray Distance";
constexpr const char* kRayStartOffset = "Ray Start Offset";
} // namespace

void FwdVoxelConeRaytraceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::VoxelConeRaytraceNode& node = FXBase::ApplyTargetOf<Fwd::VoxelConeRaytraceNode>(target, m_node);
    // A mode the node does not know traces as the document's default.
    if (m_mode < Fwd::VoxelConeRaytraceNode::kAmbientOcclusion || m_mode > Fwd::VoxelConeRaytraceNode::kReflection) {
        TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "mode")
                << "\"" << GetName() << "\": mode " << m_mode << " is unknown; tracing ambient occlusion * colour";
        // The correction is stored in the document-side value, so the next apply does not warn
        // again unless an unknown mode is set anew. It must precede the copy to the node below.
        m_mode = Fwd::VoxelConeRaytraceNode::kAmbientOcclusionColour;
    }
    // The tracer holds the cone values to ranges it can march with.
    const struct {
        const char* name;
        float value, lo, hi;
    } ranges[] = {{kConeRadius, m_coneRadius, 0.05f, 1.0f},
                  {kMaxRayDistance, m_maxRayDistance, 0.01f, 10.0f},
                  {kRayStartOffset, m_rayStartOffset, 0.01f, 100.0f}};
    // The test is negated so that a NaN, which fails both comparisons, is reported too. The limits
    // themselves pass: a cone radius of 0.05 is silent, 0.04 warns. Nothing is changed here, so
    // the warning can repeat on later applies.
    for (const auto& range : ranges)
        if (!(range.value >= range.lo && range.value <= range.hi))
            TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "range")
                    << "\"" << GetName() << "\": " << range.name << " " << range.value << " is outside " << range.lo
                    << ".." << range.hi << "; the tracer holds it there";
    // Outside 8..256 the grid takes its default.
    m_gridResolution = RecordListedSize(*this, kGridResolution, m_gridResolution,
                                        m_gridResolution < 8 || m_gridResolution > 256 ? 256 : m_gridResolution,
                                        "within 8..256");
    // The helper's result was stored back first, so document and node hold the same size. A grid
    // of 4 or 512 offers 256 as the replacement, and 100 offers itself.
    node.m_gridResolution = uint32_t(m_gridResolution);
    node.m_mode = m_mode;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
