#pragma once
// The one place the water height-field and 2D-fluid run-time nodes read
// captured pressure-floor data from. Nothing creates it by default; a
// pressure-floor resource hands its recording over when it exists. The
// handler refers to the resource's arrays without copying them, so the
// resource takes them back (ClearRecording) before it frees them.

#include <cstdint>

namespace Tessarine::Fwd {

class PressureFloorHandler {
public:
    // The handler, or null when none was created.
    static PressureFloorHandler* Get() { return m_instance; }
    static PressureFloorHandler* Create();
    static void Destroy();

    void SetRecording(const float* frames, const double* times, uint32_t count, int32_t width, int32_t height);
    // Forgets the recording when it is the one made of these arrays.
    void ClearRecording(const float* frames, const double* times);

    const float* GetFrames() const { return m_frames; }
    const double* GetFrameTimes() const { return m_times; }
    uint32_t GetCount() const { return m_count; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The values of frame index (width x height), or null.
    const float* GetFrame(uint32_t index) const;

private:
    PressureFloorHandler() = default;

    static PressureFloorHandler* m_instance;
    const float* m_frames = nullptr;
    const double* m_times = nullptr;
    uint32_t m_count = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace Tessarine::Fwd
