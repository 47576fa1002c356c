/*
 * Maps document time to one frame of a borrowed recording and publishes that frame to the shared
 * interaction grid and, through ReadGrid, to the caller's grid. The last offer is kept both at
 * file level and in the single instance, so Offer and Withdraw update the two together and Create
 * replays the kept offer into a new instance. Advance does the work: it picks the frame, returns
 * early when that frame is already current, and otherwise rebuilds the pressure and motion arrays.
 */
#include "fwd/input/PressureFloorHandler.h"

#include "fwd/fields/InteractionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Tessarine::Fwd {

namespace {

// The recording last offered by a resource, for a handler made later.
struct OfferedRecording {
    const float* frames = nullptr;
    const double* times = nullptr;
    uint32_t count = 0;
    int32_t width = 0;
    int32_t height = 0;
};
OfferedRecording g_offered;

} // namespace

PressureFloorHandler* PressureFloorHandler::m_instance = nullptr;

PressureFloorHandler* PressureFloorHandler::Create()
{
    if (!m_instance) {
        m_instance = new PressureFloorHandler();
        if (g_offered.frames)
            m_instance->SetRecording(g_offered.frames, g_offered.times, g_offered.count, g_offered.width,
                                     g_offered.height);
    }
    return m_instance;
}

void PressureFloorHandler::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

void PressureFloorHandler::Offer(const float* frames, const double* times, uint32_t count, int32_t width,
                                 int32_t height)
{
    g_offered = {frames, times, count, width, height};
    if (m_instance) m_instance->SetRecording(frames, times, count, width, height);
}

void PressureFloorHandler::Withdraw(const float* frames, const double* times)
{
    // Both pointers must match, so a resource that withdraws late cannot drop a newer offer made
    // by another one.
    if (g_offered.frames == frames && g_offered.times == times) g_offered = {};
    if (m_instance) m_instance->ClearRecording(frames, times);
}

void PressureFloorHandler::SetRecording(const float* frames, const double* times, uint32_t count, int32_t width,
                                        int32_t height)
{
    m_frames = frames;
    m_times = times;
    m_count = count;
    m_width = width;
    m_height = height;
    // Without this reset, a new recording shown at the same frame index would hit the early return
    // in Advance and keep the old values.
    Forget();
}

void PressureFloorHandler::ClearRecording(const float* frames, const double* times)
{
    if (m_frames != frames || m_times != times) return;
    SetRecording(nullptr, nullptr, 0, 0, 0);
}

void PressureFloorHandler::Forget()
{
    m_current = -1;
    m_pressure.clear();
    m_motion.clear();
}

const float* PressureFloorHandler::GetFrame(uint32_t index) const
{
    if (!m_frames || index >= m_count) return nullptr;
    return m_frames + size_t(m_width) * size_t(m_height) * index;
}

uint32_t PressureFloorHandler::FrameAt(double seconds) const
{
    // The negated comparison also sends a NaN time to frame 0.
    if (m_count == 0 || !(seconds > 0.0)) return 0;
    // A hair over the frame's own time counts as that frame, whatever the
    // rounding of the clock that produced the time.
    const double frame = std::floor(seconds * kFramesPerSecond + 1e-6);
    // The clamp compares as double before the cast, since converting an out-of-range double to
    // uint32_t is undefined. With 100 frames, 2 seconds gives 120 and so frame 99.
    return frame >= double(m_count - 1) ? m_count - 1 : uint32_t(frame);
}

bool PressureFloorHandler::Advance(double seconds)
{
    const uint32_t index = FrameAt(seconds);
    const float* frame = GetFrame(index);
    if (!frame || m_width <= 0 || m_height <= 0) {
        Forget();
        if (InteractionGrid* grid = InteractionGrid::Get()) grid->Fill(0.0f);
        return false;
    }
    if (m_current == int64_t(index)) return true;
    const auto width = size_t(m_width), height = size_t(m_height), cells = width * height;
    m_pressure.assign(frame, frame + cells);
    m_motion.assign(2 * cells, 0.0f);
    // Frame 0 has no predecessor, so its motion keeps the zeros assigned above.
    if (const float* previous = index > 0 ? GetFrame(index - 1) : nullptr) {
        auto change = [&](size_t x, size_t y) { return frame[y * width + x] - previous[y * width + x]; };
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
                // At a border the missing neighbour is replaced by the cell itself and the divisor
                // shrinks to match: with width 4, x = 1 divides by 2 and x = 0 by 1. A width of 1
                // leaves no span and gives 0.
                const size_t left = x > 0 ? x - 1 : x, right = x + 1 < width ? x + 1 : x;
                const size_t up = y > 0 ? y - 1 : y, down = y + 1 < height ? y + 1 : y;
                float* motion = &m_motion[2 * (y * width + x)];
                motion[0] = right > left ? (change(right, y) - change(left, y)) / float(right - left) : 0.0f;
                motion[1] = down > up ? (change(x, down) - change(x, up)) / float(down - up) : 0.0f;
            }
    }
    InteractionGrid::Create()->SetValues(frame, uint32_t(width), uint32_t(height));
    m_current = index;
    return true;
}

bool PressureFloorHandler::ReadGrid(double documentSeconds, PressureFloorGrid& out)
{
    if (!Advance(documentSeconds)) return false;
    out.m_width = GetWidth();
    out.m_height = GetHeight();
    out.m_pressure = GetPressure();
    out.m_motion = GetMotion();
    return true;
}

} // namespace Tessarine::Fwd
