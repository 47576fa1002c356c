#include "fwd/geometry/EbayGraphSourceNode.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "Fwd\\EbayGraphSourceNode";
}

EbayGraphSourceNode::EbayGraphSourceNode()
{
    m_expressionWeights.fill(1.0f);
    m_expressionWeights[kExpressionCount - 1] = 0.0f; // "Attention"
    m_emotionWeights.fill(1.0f);
    m_emotionWeights[kEmotionCount - 1] = 0.0f; // "Engagement"
    m_smoothingAmount.Evaluate(0.0f);
}

// The stream is not the node's: its owner finishes the file (StopRecording,
// then closing it) before either goes.
EbayGraphSourceNode::~EbayGraphSourceNode() = default;

int32_t EbayGraphSourceNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = BaseGraphSourceNode::GetEnvelopes(out);
    out.PushBack(&m_smoothingAmount);
    return count + 1;
}

void EbayGraphSourceNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    BaseGraphSourceNode::Update(parent, context, manager);
    if (context) Step(context->m_time);
}

void EbayGraphSourceNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (context) Step(context->m_time);
}

void EbayGraphSourceNode::WriteCount()
{
    const uint8_t bytes[4] = {uint8_t(m_recordCount), uint8_t(m_recordCount >> 8), uint8_t(m_recordCount >> 16),
                              uint8_t(m_recordCount >> 24)};
    m_recordingStream->Write(bytes, 4);
}

void EbayGraphSourceNode::StartRecording(Core::Stream* stream)
{
    StopRecording();
    if (!stream) return;
    m_recordingStream = stream;
    m_recordCount = 0;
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
    TESS_GUARD_FALSE(record && size >= kRecordSize, Warning, kSource, "size >= 532",
                     "booth record of " << size << " bytes refused");
    Platform::ByteReader r(record, size);
    const int32_t booth = r.I32At(8);
    TESS_GUARD_FALSE(r.U32At(0) == kRecordMagic && booth >= 0 && booth < kBoothCount, Warning, kSource, "",
                     "booth record without the magic word or with booth " << booth << " refused");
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
    if (span > 0.0f && std::isfinite(time) && std::isfinite(span)) {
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
    for (int32_t booth = 0; booth < kBoothCount; ++booth) {
        const uint8_t* record = nullptr;
        if (m_playbackRecording)
            record = PlaybackRecord(*m_playbackRecording, booth, time);
        else if (m_hasLatest[size_t(booth)])
            record = m_latest[size_t(booth)].data();
        if (!record) continue;
        const float stamp = RecordTime(record);
        const bool newer = !m_seenAny[size_t(booth)] || stamp > m_lastSeenTime[size_t(booth)];
        if (newer) m_lastSeenTime[size_t(booth)] = stamp, m_seenAny[size_t(booth)] = true;
        if (m_recordingStream && (newer || m_playbackRecording)) {
            m_recordingStream->Write(record, kRecordSize);
            ++m_recordCount;
        }
    }
}

} // namespace Tessarine::Fwd
