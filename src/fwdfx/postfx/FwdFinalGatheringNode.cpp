/*
 * Checks the stored bounce count and sizes on their way into the run-time gathering node, so
 * out-of-range document values are not copied raw.
 */
#include "fwdfx/postfx/FwdFinalGatheringNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGatheringSource = "Effects\\FwdFinalGatheringNode";

} // namespace

void FwdFinalGatheringNode::ApplyOwn(Fwd::FinalGatheringNode& node)
{
    using Gathering = Fwd::FinalGatheringNode;
    node.m_bounceCount = Gathering::ClampBounces(m_numBounces);
    // Both the requested and the resolved size are passed, so a value outside 16, 32 and 64, such
    // as 20, can be recorded.
    node.m_gridResolution =
            RecordListedSize(*this, "Grid Size", m_gridSize, Gathering::GatherResolution(m_gridSize), "16, 32 or 64");
    node.m_lightmapSize = ClampDocumentSize(*this, "Lightmap Size", m_lightmapSize, Gathering::kMinCacheSize,
                                            Gathering::kMaxCacheSize);
    // The flag limits the message to once per node, however often properties are applied.
    if (m_gridShader && !m_gridShaderReported) {
        m_gridShaderReported = true;
        TESS_LOG(Core::LogLevel::Info, kGatheringSource, "")
                << "node \"" << GetName()
                << "\": \"Grid Shader\" is not used: the node gathers through its own "
                   "triangle octree, which takes no grid effect";
    }
}

} // namespace Tessarine::FwdFX
