#pragma once
// The one place the water height-field and 2D-fluid run-time nodes read
// captured pressure-floor data from. The player creates it for a document
// that holds pressure-floor data. A pressure-floor resource offers its
// recording whether or not the handler exists yet: a handler made later
// takes the last recording offered, so the order of the two does not
// matter. The handler refers to the resource's arrays without copying
// them, so the resource withdraws them before it frees them.
//
// Playing: frame i of the recording is shown from i / 60 seconds of the
// document clock (the first frame before that, the last one after the
// recording ends). Advance moves to the frame of a time and feeds the
// current frame to
// - the shared interaction grid (the water height field): the frame's
//   values as they are, and
// - the pressure-floor grid (the 2D fluid): the frame's values as the
//   pressure, and per cell a motion pair (x, y) made from the change since
//   the previous frame: the central difference across the cell of
//   (this frame - previous frame), so that pressure moving to the right
//   pushes the fluid to the right. The first frame has no motion.

#include "fwd/fields/PressureFloorSource.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

class PressureFloorHandler final : public PressureFloorSource {
public:
    static constexpr double kFramesPerSecond = 60.0;

    // The handler, or null when none was created (while it lives it is the
    // pressure floor the core's askers reach).
    static PressureFloorHandler* Get() { return m_instance; }
    // The handler, made when there is none; a new handler takes the
    // recording last offered.
    static PressureFloorHandler* Create();
    static void Destroy();

    // A resource's recording, handed to the handler when it exists and kept
    // for one made later.
    static void Offer(const float* frames, const double* times, uint32_t count, int32_t width, int32_t height);
    // Takes back a recording offered before (a no-op for other arrays): the
    // handler forgets it and stops feeding its grids.
    static void Withdraw(const float* frames, const double* times);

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
    // The frame shown at a time in seconds (0 without frames).
    uint32_t FrameAt(double seconds) const;

    // Moves to the frame of the time and feeds the grids (see above); false
    // without a recording (the interaction grid, when it exists, is then
    // cleared to 0).
    bool Advance(double seconds);
    // The current frame's pressure and motion pairs (width x height each,
    // row-major), null before the first Advance or without a recording.
    const float* GetPressure() const { return m_pressure.empty() ? nullptr : m_pressure.data(); }
    const float* GetMotion() const { return m_motion.empty() ? nullptr : m_motion.data(); }
    // The frame Advance last moved to, or -1.
    int64_t GetCurrentFrame() const { return m_current; }
    // Advance, then the current frame's size, pressure and motion.
    bool ReadGrid(double documentSeconds, PressureFloorGrid& out) override;

private:
    PressureFloorHandler() = default;
    void Forget();

    static PressureFloorHandler* m_instance;
    const float* m_frames = nullptr;
    const double* m_times = nullptr;
    uint32_t m_count = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_current = -1;
    std::vector<float> m_pressure;
    std::vector<float> m_motion;
};

} // namespace Tessarine::Fwd
