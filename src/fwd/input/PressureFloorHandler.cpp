#include "fwd/input/PressureFloorHandler.h"

#include <cstddef>

namespace Tessarine::Fwd {

PressureFloorHandler* PressureFloorHandler::m_instance = nullptr;

PressureFloorHandler* PressureFloorHandler::Create()
{
    if (!m_instance) m_instance = new PressureFloorHandler();
    return m_instance;
}

void PressureFloorHandler::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

void PressureFloorHandler::SetRecording(const float* frames, const double* times, uint32_t count, int32_t width,
                                        int32_t height)
{
    m_frames = frames;
    m_times = times;
    m_count = count;
    m_width = width;
    m_height = height;
}

void PressureFloorHandler::ClearRecording(const float* frames, const double* times)
{
    if (m_frames != frames || m_times != times) return;
    SetRecording(nullptr, nullptr, 0, 0, 0);
}

const float* PressureFloorHandler::GetFrame(uint32_t index) const
{
    if (!m_frames || index >= m_count) return nullptr;
    return m_frames + size_t(m_width) * size_t(m_height) * index;
}

} // namespace Tessarine::Fwd
