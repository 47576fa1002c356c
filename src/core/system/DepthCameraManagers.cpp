#include "core/system/DepthCameraManagers.h"

#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

KinectManager* KinectManager::m_instance = nullptr;
Kinect2Manager* Kinect2Manager::m_instance = nullptr;
Realsense2Manager* Realsense2Manager::m_instance = nullptr;

void Realsense2Instance::UpdateTextures(const Realsense2TextureData& data) const
{
    if (!data.m_depth) {
        TESS_LOG(LogLevel::Warning, "Realsense2Manager", "")
            << "Invalid texture data supplied to Realsense2Manager::UpdateTextures";
        return;
    }
    if (data.m_colour && m_newestColour && m_hasColour) {
        const uint32_t rowBytes = m_colourWidth * 4;
        if (data.m_colourPitch >= rowBytes)
            for (uint32_t y = 0; y < m_colourHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(data.m_colour) + size_t(y) * data.m_colourPitch,
                            m_newestColour + size_t(y) * rowBytes, rowBytes);
    }
    if (!m_newestDepth) return;
    const bool asFloat = data.m_depthFormat == Realsense2TextureData::DepthFormat::Float32;
    const uint32_t bytesPerValue = asFloat ? 4 : 2;
    if (data.m_depthPitch < m_depthWidth * bytesPerValue) return;
    for (uint32_t y = 0; y < m_depthHeight; ++y) {
        const uint16_t* source = m_newestDepth + size_t(y) * m_depthWidth;
        uint8_t* row = static_cast<uint8_t*>(data.m_depth) + size_t(y) * data.m_depthPitch;
        if (!asFloat) {
            std::memcpy(row, source, size_t(m_depthWidth) * 2);
            continue;
        }
        for (uint32_t x = 0; x < m_depthWidth; ++x) {
            const float value = float(source[x]) * (1.0f / 65535.0f);
            std::memcpy(row + size_t(x) * 4, &value, 4);
        }
    }
}

} // namespace Tessarine::Core
