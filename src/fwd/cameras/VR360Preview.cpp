#include "fwd/cameras/VR360Preview.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "Fwd\\VR360Preview";
constexpr float kPi = 3.14159265358979f;

} // namespace

VR360Preview::SkyboxValues VR360Preview::GetSkyboxValues(bool stereo, bool turn, bool flip)
{
    SkyboxValues values;
    values.m_stereoscopic = stereo ? 1 : 0;
    values.m_heading = turn ? kPi : 0.0f;
    values.m_sourceScaleX = turn ? -1.0f : 1.0f;
    values.m_sourceScaleY = flip ? 1.0f : -1.0f;
    return values;
}

bool VR360Preview::Render(bool, bool, bool)
{
    // No headset target exists here, and no sky box to carry the image:
    // the headset keeps the project's image.
    if (!m_reported) {
        m_reported = true;
        TESS_LOG(Core::LogLevel::Info, kSource, "")
            << "VR 360 preview: no headset output and no sky box on this platform; nothing is drawn.";
    }
    return false;
}

} // namespace Tessarine::Fwd
