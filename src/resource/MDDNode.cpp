/*
 * Turns a scene time into a pair of cache frames and a blend fraction, and supplies the matrix
 * that limits the effect to a region. The node refers to either a point cache or a chunk animation
 * through a slot and a reader function. BuildPlaybackTimeTrack integrates the playback speed into
 * a derived track, which GetFrameBlend reads in place of the speed, so a changed speed shows only
 * once that track is rebuilt. GetFrameBlend then adds the offset, applies the loop and leaves the
 * choice of frames to FindPair.
 */
#include "resource/MDDNode.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "resource/MDDFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Tessarine::TessarineResource {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_mddParametersListed = Scenegraph::ListParameterTable("MDDNode", kMDDNodeParameters);

// Steps of the derived playback track, in seconds of the speed track.
constexpr double kMinimumStep = 0.04;
constexpr int32_t kStepsPerSegment = 20;
constexpr double kTailLength = 10.0;
// The derived track's closing key lies here, in seconds; playback runs at the last sampled speed
// up to it and then holds.
constexpr double kTrackEnd = 1000.0;

// The pair around s over F frame times that rise, searched from frame
// `top` down; `loop` wraps the pair's second frame to the first.
template <class TimeAt>
void FindPair(double s, int32_t frames, int32_t top, bool loop, TimeAt timeAt, MDDNode::FrameBlend& blend)
{
    // With frame times 0, 1, 2, top = 2 and s = 1.25, k = 2 matches: start is 1, end is 2, and the
    // result is frames 1 and 2 at 0.25. Only a looping caller passes top = frames, where k %
    // frames is frame 0.
    for (int32_t k = top; k >= 1; --k) {
        const double start = timeAt(k - 1);
        if (!(start <= s)) continue;
        double end = timeAt(k % frames);
        if (loop && start > end) end = start + double(MDDNode::kWrapFrameTime);
        blend.m_frameA = loop ? (k - 1) % frames : k - 1;
        blend.m_frameB = k % frames;
        // Two frames at one time, or times that fall, show the later frame:
        // s lies at or past both.
        const double spacing = end - start;
        blend.m_fraction = spacing > 0.0 ? float(std::min((s - start) / spacing, 1.0)) : 1.0f;
        return;
    }
    // Reached when s lies before the frame times searched; both indices then name the last frame.
    blend.m_frameA = blend.m_frameB = frames - 1;
    blend.m_fraction = 0.0f;
}

} // namespace

MDDNode::MDDNode() { Scenegraph::DeclareParameters(*this, kMDDNodeParameters); }

MDDNode::~MDDNode() = default;

int32_t MDDNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_falloffInput);
    // The falloff input comes ahead of the base class's inputs, and the count covers both.
    return 1 + Node::GetNodeInputs(out);
}

void MDDNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    // The base part is copied even to a node of another kind; the rest needs an MDDNode.
    if (!destination || destination == this || !destination->IsKindOf(kTypeId)) return;
    auto* d = static_cast<MDDNode*>(destination);
    d->m_mddSlot = m_chunkSlot ? nullptr : m_mddSlot;
    d->m_readMDD = m_chunkSlot ? nullptr : m_readMDD;
    d->m_chunkSlot = m_chunkSlot;
    d->m_readChunk = m_readChunk;
    m_playbackSpeed.ShareTrack(&d->m_playbackSpeed);
    m_playbackOffset.ShareTrack(&d->m_playbackOffset);
    m_playbackTime.ShareTrack(&d->m_playbackTime);
    m_loopStart.ShareTrack(&d->m_loopStart);
}

// Setting one kind of slot clears the other, so a node has one source. The reader is called anew
// at each use, so whatever the slot then refers to is what gets played.
void MDDNode::SetMDDSlot(const void* slot, MDDFile* (*read)(const void*))
{
    m_mddSlot = slot;
    m_readMDD = read;
    m_chunkSlot = nullptr;
    m_readChunk = nullptr;
}

void MDDNode::SetChunkSlot(const void* slot, MDDChunkAnimation* (*read)(const void*))
{
    m_chunkSlot = slot;
    m_readChunk = read;
    m_mddSlot = nullptr;
    m_readMDD = nullptr;
}

MDDFile* MDDNode::GetMDDFile() const
{
    return m_mddSlot && m_readMDD ? m_readMDD(m_mddSlot) : nullptr;
}

MDDChunkAnimation* MDDNode::GetChunkAnimation() const
{
    return m_chunkSlot && m_readChunk ? m_readChunk(m_chunkSlot) : nullptr;
}

void MDDNode::BuildPlaybackTimeTrack()
{
    // The derived track runs on the speed track's time line: its key times
    // are the speed track's, and seconds are those times over the scale.
    const double scale = m_playbackSpeed.GetTimeScale() != 0.0f ? double(m_playbackSpeed.GetTimeScale()) : 1.0;
    const double offset = double(m_playbackSpeed.GetTimeOffset());
    auto toSeconds = [&](double trackTime) { return float((trackTime - offset) / scale); };

    // Sample times in the speed track's own units; zero is always among them, which is why keys at
    // or near it are not added again.
    std::vector<double> times{0.0};
    if (Core::Keyframe* speed = m_playbackSpeed.GetTrack()) {
        const uint32_t numKeys = speed->GetNumKeys();
        for (uint32_t i = 0; i < numKeys; ++i) {
            const Core::KeyframeKey* key = speed->GetKey(i);
            if (!key) break;
            const double t = key->GetFTime();
            if (t > 1e-6) times.push_back(t);
            const Core::KeyframeKey* next = speed->GetKey(i + 1);
            if (key->m_interpolation == Core::kKeyframeStepped || !next) continue;
            const double u = next->GetFTime();
            // A segment is cut into twentieths, but never finer than 0.04 seconds. At scale 1,
            // keys 2 seconds apart get a step of 0.1, and keys 0.1 apart get samples at 0.04 and
            // 0.08 only.
            double step = (u - t) / kStepsPerSegment;
            if (!(step > kMinimumStep * scale)) step = kMinimumStep * scale;
            // Counted, so a step lost in the times' precision cannot spin.
            for (int32_t k = 1; k <= kStepsPerSegment && t + k * step < u; ++k) times.push_back(t + k * step);
        }
        if (const Core::KeyframeKey* last = numKeys ? speed->GetKey(numKeys - 1) : nullptr;
            last && last->m_interpolation != Core::kKeyframeStepped) {
            const double t = last->GetFTime();
            const int32_t tailSteps = int32_t(std::lround(kTailLength / kMinimumStep));
            for (int32_t k = 1; k <= tailSteps && t + k * kMinimumStep * scale < t + kTailLength * scale; ++k)
                times.push_back(t + k * kMinimumStep * scale);
        }
    }
    std::stable_sort(times.begin(), times.end());
    times.push_back(kTrackEnd * scale);
    // Sorted again because a speed key may lie beyond the closing time.
    std::stable_sort(times.begin(), times.end());

    auto track = std::make_unique<Core::Keyframe>();
    track->SetNumChannels(1, false);
    m_playbackSpeed.Evaluate(toSeconds(0.0));
    double sum = 0.0, previous = 0.0;
    for (double t : times) {
        // The value must be read before Evaluate replaces it: each interval is weighted with the
        // speed at its start, which is exact for stepped keys. Speed 1 until second 2 and 3 from
        // then on gives 2 * 1 + 3 * 3 = 11 at second 5.
        const double v = m_playbackSpeed.GetValue();
        m_playbackSpeed.Evaluate(toSeconds(t));
        sum += (t - previous) / scale * v;
        previous = t;
        Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(float(t));
        key->m_values[0] = float(sum);
        key->m_interpolation = Core::kKeyframeLinear;
        track->AddKey(key, false);
    }
    track->UpdateKeyIndex();
    track->SetPreBehaviour(Core::kKeyframeConstant);
    track->SetPostBehaviour(Core::kKeyframeConstant);
    // The track leaves the unique_ptr here. It gets the speed track's scale and offset because its
    // keys were placed on that time line.
    m_playbackTime.SetTrack(track.release(), 0);
    m_playbackTime.SetTimeScale(float(scale));
    m_playbackTime.SetTimeOffset(float(offset));
    m_playbackTime.SetDefaultValue(0.0f);
}

bool MDDNode::GetFrameBlend(float time, FrameBlend& blend)
{
    blend = FrameBlend();
    if (!m_mddSlot && !m_chunkSlot) return false;
    const double offset = m_playbackOffset.GetValue();
    // Loop start and offset are given in frames, while the cache's times are in seconds.
    const double loopStart = double(m_loopStart.GetValue()) / kFramesPerSecond;
    auto sourceTime = [&](double playback) { return (playback * kFramesPerSecond + offset) / kFramesPerSecond; };

    if (m_mddSlot) {
        const MDDFile* cache = GetMDDFile();
        if (!cache) return false;
        // The frame list is what the positions are read by: never trust the
        // count beyond it.
        const int32_t frames = int32_t(std::min<size_t>(size_t(std::max(cache->m_numFrames, 0)), cache->m_frames.size()));
        if (frames == 0) return false;
        m_playbackTime.Evaluate(time);
        double s = sourceTime(m_playbackTime.GetValue());
        // A single frame needs no pair, so the blend keeps its defaults.
        if (frames == 1) return true;
        auto timeAt = [&](int32_t i) { return double(cache->m_frames[size_t(i)].m_time); };
        const bool loop = m_loopMode != 0;
        const int32_t n = loop ? frames : frames - 1;
        if (loop) {
            const double end = timeAt(n - 1);
            if (end > 0.0 && s > end) {
                // Each pass back to the loop start takes away the loop's
                // length; counted in one step, so no time spins.
                const double restart = end > loopStart ? loopStart : 0.0;
                const double length = end - restart;
                // With end = 4 and restart = 1 the length is 3; s = 11 takes ceil(7 / 3) = 3
                // passes and becomes 2. The result lies past restart and at most at end.
                s -= std::ceil((s - end) / length) * length;
            }
        } else if (s < 0.0) {
            return false;
        }
        FindPair(s, frames, n, loop, timeAt, blend);
        return true;
    }

    const MDDChunkAnimation* chunks = GetChunkAnimation();
    if (!chunks) return false;
    const int32_t frames =
            int32_t(std::min<size_t>(size_t(std::max(chunks->m_numFrames, 0)), chunks->m_frameTimes.size()));
    if (frames == 0) return false;
    if (frames == 1) return true;
    const double s = sourceTime(m_playbackTime.GetValue());
    if (s < 0.0) return false;
    // No loop for chunk animations: past the last frame time the fraction is capped at 1, which
    // holds the last frame.
    FindPair(s, frames, frames - 1, false, [&](int32_t i) { return double(chunks->m_frameTimes[size_t(i)]); }, blend);
    return true;
}

Core::Matrix44 MDDNode::GetFalloffMatrix() const
{
    Core::Matrix44 result;
    if (m_falloffMode == 0) {
        result.SetScale(0.0f, 0.0f, 0.0f);
        return result;
    }
    const float radius = m_falloff.GetValue();
    Core::Matrix44 scale;
    scale.SetScale(radius, radius, radius);
    const Scenegraph::BaseNode* centre = m_falloffInput.GetNumLinks() > 0 ? m_falloffInput.GetNode(0) : nullptr;
    // Scale first, then the centre's world matrix, so the inverse maps a distance of one radius to
    // length 1. With radius 4 and an unscaled centre, a point 2 units away comes out at 0.5.
    // Without a linked centre the node's own matrix serves.
    const Core::Matrix44 space = scale * (centre ? centre->m_worldMatrix : m_worldMatrix);
    result.SetInverse(space, false, nullptr);
    return result;
}

} // namespace Tessarine::TessarineResource
