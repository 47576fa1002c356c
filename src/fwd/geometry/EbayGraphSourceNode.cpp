/*
 * Turns booth score records into one smoothed number, a label text and a set of face points.
 * Update and ProcessFrame both lead through AdvanceFrame to Advance, where ProcessBooths fetches a
 * record per booth with BoothRecord, scores it with Evaluate and sets m_targetValue, which
 * m_smoothedValue then approaches. Step runs ProcessBooths alone at a given clock. The same pass
 * appends records to the stream held between StartRecording and StopRecording, so that stream must
 * outlive the span.
 */
#include "fwd/geometry/EbayGraphSourceNode.h"
#include "fwd/geometry/EbayWebGui.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_ebayGraphSourceNodeListed =
        Scenegraph::ListParameterTable("EbayGraphSourceNode", kEbayGraphSourceNodeParameters);

} // namespace

namespace {
const char* const kEbayGraphSource = "Fwd\\EbayGraphSourceNode";
// Record layout: the point count, the points (index, x, y), the fifteen
// expression values and the nine emotion values.
constexpr size_t kPointCountOffset = 24;
// A point takes 12 bytes, so 28 + 34 x 12 = 436 is where the expressions begin, 436 + 15 x 4 = 496
// where the emotions begin, and 496 + 9 x 4 = 532 is the record size.
constexpr size_t kPointsOffset = 28;
constexpr size_t kExpressionsOffset = 436;
constexpr size_t kEmotionsOffset = 496;
// Face points are pixels of a 640-wide frame.
constexpr float kFrameWidth = 640.0f;
constexpr float kPointScale = 1.5f;
constexpr float kPointJump = 0.3f;
constexpr float kPointKeep = 0.4f;
// Tested against the weighted score, whereas kLabelTextThreshold is tested against the unweighted
// fraction.
constexpr float kLabelThreshold = 0.1f;
constexpr float kLabelTextThreshold = 0.5f;
} // namespace

EbayGraphSourceNode::EbayGraphSourceNode()
{
    m_expressionWeights.fill(1.0f);
    // With weight 0 the last entry adds nothing to the value and cannot supply the label until a
    // setting raises it.
    m_expressionWeights[kExpressionCount - 1] = 0.0f; // "Attention"
    m_emotionWeights.fill(1.0f);
    m_emotionWeights[kEmotionCount - 1] = 0.0f; // "Engagement"
    Scenegraph::DeclareParameters(*this, kEbayGraphSourceNodeParameters);
    // The receiver comes first because the GUI is handed its pointer; the destructor lets go in
    // the reverse order.
    m_thread = EbayGraphSourceThread::Acquire();
    EbayWebGui::Acquire(m_thread);
}

// The stream is not the node's: its owner finishes the file (StopRecording,
// then closing it) before either goes.
EbayGraphSourceNode::~EbayGraphSourceNode()
{
    EbayWebGui::Release();
    if (m_thread) EbayGraphSourceThread::Release();
}

void EbayGraphSourceNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    BaseGraphSourceNode::Update(parent, context, manager);
    if (context) AdvanceFrame(*context);
}

void EbayGraphSourceNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (context) AdvanceFrame(*context);
}

void EbayGraphSourceNode::AdvanceFrame(const Scenegraph::RenderContext& context)
{
    // Both entry points may run in one frame; without this test the smoothing and the playback
    // clock would advance twice.
    if (!m_frame.First(context)) return;
    Advance(std::max(context.m_deltaTime, 0.0f));
}

float EbayGraphSourceNode::GetValue()
{
    // The offset is added after the smoothing, so a change to it shows at once instead of easing
    // in.
    return m_smoothedValue + m_valueOffset.GetValue();
}

const char* EbayGraphSourceNode::GetLabel()
{
    // The pointer leads into m_labelText, so it holds only until the next ProcessBooths rebuilds
    // the text.
    return m_labelText.empty() ? nullptr : m_labelText.c_str();
}

void EbayGraphSourceNode::Advance(float dt)
{
    ProcessBooths();
    // Exponential approach: with smoothing 10 and dt 0.1, x = 1 - e^-1, about 0.63, so 63% of the
    // gap closes. For a steady target two half steps end where one full step does, which keeps the
    // speed independent of the frame rate. A dt of 0 leaves the value unchanged.
    const float x = 1.0f - std::exp(-m_smoothingAmount.GetValue() * dt);
    m_smoothedValue = (1.0f - x) * m_smoothedValue + x * m_targetValue;
    // Moved on after ProcessBooths, so a frame plays the clock it started with.
    m_playbackClock += double(dt);
}

const uint8_t* EbayGraphSourceNode::BoothRecord(int32_t booth, EbayGraphSourceThread::Record& copy)
{
    // Sources in order of preference: playback, the shared receiver, then SetLatestRecord. A booth
    // with nothing left to play at this time falls through to the live sources. The result may
    // point into copy, which the caller must keep alive while reading.
    if (m_playbackRecording)
        if (const uint8_t* record = PlaybackRecord(*m_playbackRecording, booth, float(m_playbackClock))) return record;
    if (m_thread && m_thread->GetLatestRecord(booth, copy)) return copy.data();
    return m_hasLatest[size_t(booth)] ? m_latest[size_t(booth)].data() : nullptr;
}

EbayGraphSourceNode::BoothState EbayGraphSourceNode::Evaluate(const uint8_t* record) const
{
    BoothState state;
    if (!record) return state;
    Platform::ByteReader r(record, kRecordSize);
    const bool emotions = m_useEmotionData != 0;
    const int32_t count = emotions ? kEmotionCount : kExpressionCount;
    const size_t offset = emotions ? kEmotionsOffset : kExpressionsOffset;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // Scores arrive as whole percents: 75 becomes 0.75.
        float fraction = float(r.I32At(offset + size_t(i) * 4)) / 100.0f;
        if (emotions && fraction < 0.0f) fraction = 0.0f;
        const float weight = emotions ? m_emotionWeights[size_t(i)] : m_expressionWeights[size_t(i)];
        const std::string& label = emotions ? m_emotionLabels[size_t(i)] : m_expressionLabels[size_t(i)];
        const float weighted = weight * fraction;
        // The label follows the last entry that passes, not the largest: weighted scores 0.9 and
        // then 0.2, both labelled, give the value 0.9 with the second label and its fraction.
        if (weighted > kLabelThreshold && !label.empty()) {
            // Points at the node's own label string, so it must be used before the labels are
            // edited.
            state.m_label = &label;
            state.m_fraction = fraction;
        }
        best = std::max(best, weighted);
    }
    state.m_value = std::min(best, 1.0f);
    return state;
}

void EbayGraphSourceNode::SmoothPoints(const uint8_t* record)
{
    Platform::ByteReader r(record, kRecordSize);
    const int32_t count = r.I32At(kPointCountOffset);
    // The count comes from the record, so it is limited to the 34 slots the layout holds before it
    // drives the loop.
    const int32_t usable = std::clamp(count, 0, kPointCount);
    for (int32_t i = 0; i < usable; ++i) {
        const size_t at = kPointsOffset + size_t(i) * 12;
        const int32_t index = r.I32At(at);
        if (index < 0 || index >= kPointCount) continue;
        // Pixel 0 maps to -1.5, 320 to 0 and 640 to 1.5. The y line divides by the width too,
        // which keeps the proportions, and its negative scale turns the axis upwards.
        const float x = (float(r.I32At(at + 4)) / kFrameWidth * 2.0f - 1.0f) * kPointScale;
        const float y = (float(r.I32At(at + 8)) / kFrameWidth * 2.0f - 1.0f) * -kPointScale;
        std::array<float, 2>& stored = m_points[size_t(index)];
        // A move shorter than 0.3 is blended, 40% old and 60% new, to calm jitter; a longer one is
        // taken over directly so the point does not trail behind.
        if (std::hypot(x - stored[0], y - stored[1]) < kPointJump) {
            stored[0] = kPointKeep * stored[0] + (1.0f - kPointKeep) * x;
            stored[1] = kPointKeep * stored[1] + (1.0f - kPointKeep) * y;
        } else {
            stored = {x, y};
        }
    }
    m_validPoints = count != 0 ? kPointCount : 0;
}

void EbayGraphSourceNode::ProcessBooths()
{
    std::array<BoothState, kBoothCount> states{};
    const int32_t pointBooth = m_booth == kAllBooths ? 0 : m_booth;
    for (int32_t booth = 0; booth < kBoothCount; ++booth) {
        EbayGraphSourceThread::Record copy;
        const uint8_t* record = BoothRecord(booth, copy);
        if (!record) continue;
        const float stamp = RecordTime(record);
        // The first record of a booth counts as newer whatever its stamp; after that an equal
        // stamp is a repeat and is not written again.
        const bool newer = !m_seenAny[size_t(booth)] || stamp > m_lastSeenTime[size_t(booth)];
        if (newer || m_playbackRecording) {
            if (m_recordingStream) {
                m_recordingStream->Write(record, kRecordSize);
                ++m_recordCount;
            }
            m_lastSeenTime[size_t(booth)] = stamp;
            m_seenAny[size_t(booth)] = true;
        }
        // Scored on every pass, new or not, so changed weights and labels act on a record that
        // stays the same. Booths without a record keep the zero state.
        states[size_t(booth)] = Evaluate(record);
        if (booth == pointBooth) SmoothPoints(record);
    }

    m_labelText.clear();
    const std::string* label = nullptr;
    float fraction = 0.0f;
    if (m_booth == kAllBooths) {
        float best = std::max(states[0].m_value, 0.0f);
        label = states[0].m_label;
        fraction = states[0].m_fraction;
        for (int32_t booth = 1; booth < kBoothCount; ++booth) {
            const BoothState& state = states[size_t(booth)];
            // On a tie the lower booth stays. A better booth without a label raises the target but
            // leaves the earlier label and fraction in place.
            if (state.m_value <= best) continue;
            best = state.m_value;
            if (state.m_label) {
                label = state.m_label;
                fraction = state.m_fraction;
            }
        }
        m_targetValue = best;
    } else if (m_booth >= 0 && m_booth < kBoothCount) {
        const BoothState& state = states[size_t(m_booth)];
        m_targetValue = state.m_value;
        label = state.m_label;
        fraction = state.m_fraction;
    }
    if (label && fraction > kLabelTextThreshold) {
        char text[256];
        // The fraction comes from a wire value of any size: a percent past
        // the integer range reads as the largest one rather than overflowing
        // the conversion.
        const float scaled = fraction * 100.0f;
        const int32_t percent = scaled < 2147483648.0f ? int32_t(scaled) : std::numeric_limits<int32_t>::max();
        // A label of one space asks for the percentage alone, such as "75%".
        if (*label == " ")
            std::snprintf(text, sizeof(text), "%d%%", percent);
        else
            std::snprintf(text, sizeof(text), "%.200s : %d%%", label->c_str(), percent);
        m_labelText = text;
    }
}

void EbayGraphSourceNode::WriteCount()
{
    // Lowest byte first, whatever the machine's byte order: a count of 258 is written as 2, 1, 0,
    // 0. The caller must have set m_recordingStream.
    const uint8_t bytes[4] = {uint8_t(m_recordCount), uint8_t(m_recordCount >> 8), uint8_t(m_recordCount >> 16),
                              uint8_t(m_recordCount >> 24)};
    m_recordingStream->Write(bytes, 4);
}

void EbayGraphSourceNode::StartRecording(Core::Stream* stream)
{
    // Completes the count of a recording still running before its stream is replaced; a null
    // stream therefore just ends it.
    StopRecording();
    if (!stream) return;
    m_recordingStream = stream;
    m_recordCount = 0;
    // Reserves the four bytes ahead of the records that StopRecording overwrites with the final
    // count. As that seeks to 0, the stream should stand at its start here.
    WriteCount();
}

void EbayGraphSourceNode::StopRecording()
{
    if (!m_recordingStream) return;
    m_recordingStream->Seek(0, Core::Stream::SeekSet);
    WriteCount();
    m_recordingStream = nullptr;
}

int32_t EbayGraphSourceNode::RecordBooth(const uint8_t* record)
{
    // The caller guarantees kRecordSize readable bytes; no size is checked here.
    Platform::ByteReader r(record, kRecordSize);
    return r.I32At(8);
}

float EbayGraphSourceNode::RecordTime(const uint8_t* record)
{
    Platform::ByteReader r(record, kRecordSize);
    return r.F32At(12);
}

bool EbayGraphSourceNode::SetLatestRecord(const uint8_t* record, size_t size)
{
    TESS_GUARD_FALSE(record && size >= kRecordSize, Warning, kEbayGraphSource, "size >= 532",
                     "booth record of " << size << " bytes refused");
    Platform::ByteReader r(record, size);
    const int32_t booth = r.I32At(8);
    // The booth has to be within range before it indexes m_latest below.
    TESS_GUARD_FALSE(r.U32At(0) == kRecordMagic && booth >= 0 && booth < kBoothCount, Warning, kEbayGraphSource, "",
                     "booth record without the magic word or with booth " << booth << " refused");
    // Bytes beyond the first 532 are ignored.
    std::copy(record, record + kRecordSize, m_latest[size_t(booth)].begin());
    m_hasLatest[size_t(booth)] = true;
    return true;
}

const uint8_t* EbayGraphSourceNode::PlaybackRecord(const Core::FacialRecordingData& recording, int32_t booth,
                                                   float time)
{
    const int32_t n = recording.GetNumRecords();
    if (n <= 0) return nullptr;
    const float first = RecordTime(recording.GetRecord(0));
    const float last = RecordTime(recording.GetRecord(n - 1));
    const float span = last - first;
    float t = first;
    // With a single record, equal stamps or a time that is not finite there is nothing to wrap,
    // and t stays at the first stamp.
    if (span > 0.0f && std::isfinite(time) && std::isfinite(span)) {
        // With stamps from 10 to 14, time 5 gives 10 + 1 = 11. Time -1 gives 9, which the next
        // line lifts by the span to 13.
        t = first + float(std::fmod(double(time), double(span)));
        if (t < first) t += span;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* record = recording.GetRecord(i);
        if (RecordBooth(record) == booth && RecordTime(record) >= t) return record;
    }
    return nullptr;
}

void EbayGraphSourceNode::Step(float time)
{
    // Only the clock and the target change; m_smoothedValue waits for Advance, which continues
    // from this clock.
    m_playbackClock = double(time);
    ProcessBooths();
}

} // namespace Tessarine::Fwd
