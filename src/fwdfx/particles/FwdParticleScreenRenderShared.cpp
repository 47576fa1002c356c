#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

#include "core/system/LogMessage.h"

namespace Tessarine::FwdFX {

// Warns about a frame count below 1, comparing with the pair the caller keeps in reported. The
// caller must hold that array between calls, or the same warning repeats each time.
void ReportFrameCounts(const char* source, const std::string& nodeName, int32_t framesX, int32_t framesY,
                       int32_t reported[2])
{
    // Valid counts return without touching reported: after 0 x 4 is logged, a change to 2 x 4 and
    // back to 0 x 4 stays silent, while 0 x 5 logs again.
    if ((framesX >= 1 && framesY >= 1) || (framesX == reported[0] && framesY == reported[1])) return;
    reported[0] = framesX;
    reported[1] = framesY;
    TESS_LOG(Core::LogLevel::Warning, source, "numFrames >= 1")
            << "\"" << nodeName << "\": \"Num Frames X\" " << framesX << " and \"Num Frames Y\" " << framesY
            << ": a count below 1 is read as 1";
}

} // namespace Tessarine::FwdFX
