/*
 * Plays a looping list of matrices into m_current, or holds m_base when there are fewer than two
 * frames. SetFrames owns the array and sets m_base; Evaluate reads both and writes only m_current,
 * so it can be called with times in any order.
 */
#include "scenegraph/StoredTransform.h"

#include <cmath>

namespace Tessarine::Scenegraph {

StoredTransform::StoredTransform() : m_input("") {}

StoredTransform::~StoredTransform() { delete[] m_frames; }

void StoredTransform::Evaluate(float time)
{
    if (!m_frames || m_frameCount <= 1) {
        m_current = m_base;
        return;
    }
    // Playback loops; the frame is taken in double precision and wrapped
    // before it becomes an index, so any time (negative or far out) stays
    // inside the frames.
    const double f = double(m_frameRate) * double(time);
    // An infinite or NaN product has no frame index, so the fixed matrix stands in.
    if (!std::isfinite(f)) {
        m_current = m_base;
        return;
    }
    const double whole = std::floor(f);
    const float fraction = float(f - whole);
    const double count = double(m_frameCount);
    // fmod keeps the sign of its input, hence the added count. With 4 frames at rate 25, time
    // -0.02 gives f = -0.5, whole = -1 and fraction 0.5; -1 wraps to 3, so the result lies halfway
    // between frame 3 and frame 0.
    double wrapped = std::fmod(whole, count);
    if (wrapped < 0.0)
        wrapped += count;
    const int32_t i0 = int32_t(wrapped) % m_frameCount;
    const int32_t i1 = (i0 + 1) % m_frameCount;
    const float* a = m_frames[i0].Data();
    const float* b = m_frames[i1].Data();
    float* out = m_current.Data();
    for (int k = 0; k < 16; ++k)
        out[k] = a[k] + (b[k] - a[k]) * fraction;
}

void StoredTransform::SetFrames(const Core::Matrix44* frames, int32_t count, float frameRate)
{
    // The old array goes before the new one is read, so frames must not point into it. Empty input
    // leaves m_base and the rate as they were, and Evaluate then returns that m_base.
    delete[] m_frames;
    m_frames = nullptr;
    m_frameCount = 0;
    if (!frames || count <= 0)
        return;
    m_frames = new Core::Matrix44[size_t(count)];
    for (int32_t i = 0; i < count; ++i)
        m_frames[i] = frames[i];
    m_frameCount = count;
    m_frameRate = frameRate;
    m_base = m_frames[0];
}

void StoredTransform::CopyFrom(const StoredTransform& source)
{
    if (&source == this || !source.m_frames || source.m_frameCount <= 0)
        return;
    SetFrames(source.m_frames, source.m_frameCount, source.m_frameRate);
    m_id = source.m_id;
}

} // namespace Tessarine::Scenegraph
