/*
 * Checks a freshly built projection before it replaces the camera's current one. Apply tests the
 * candidate and passes failures to Refuse, which cameras can also call directly.
 */
#include "scenegraph/cameras/ProjectionGuard.h"

#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"

#include <cmath>

namespace Tessarine::Scenegraph {

bool ProjectionGuard::Apply(const Core::Matrix44& candidate, Core::Matrix44& projection, const char* source,
                            const std::string& cameraName)
{
    const float* e = candidate.Data();
    // All 16 elements are tested before the copy, so the target is never half written.
    for (int i = 0; i < 16; ++i) {
        if (std::isfinite(e[i]))
            continue;
        Refuse(source, cameraName);
        return false;
    }
    projection = candidate;
    return true;
}

void ProjectionGuard::Refuse(const char* source, const std::string& cameraName)
{
    // The flag is never cleared: after a good projection, a later refusal is still silent.
    if (m_reported) return;
    m_reported = true;
    TESS_LOG(1, source, "isfinite(projection)")
        << "camera '" << cameraName
        << "': degenerate projection settings (near equal to far, zero aspect ratio or zero-sized view); "
           "the previous projection is kept";
}

} // namespace Tessarine::Scenegraph
