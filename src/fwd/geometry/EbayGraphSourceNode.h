#pragma once
// The graph source of the facial-analysis booths: up to four booths send
// 532-byte records (expression, emotion and face-point scores), the latest
// of each booth is kept, and while a recording runs every new record is
// appended to the recording stream (a 32-bit count, then the records). A
// playback recording, when set, stands in for the booths: for the looped
// playback time each booth gives the first of its records at or after it.
//
// The booth network feeds SetLatestRecord; until it exists, callers (and
// tests) feed records directly.

#include "scenegraph/Envelope.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarine::Core {
class FacialRecordingData;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::Fwd {

class EbayGraphSourceNode : public Scenegraph::BaseGraphSourceNode {
public:
    static constexpr uint32_t kPrime = 2339;
    static constexpr uint32_t kTypeId = Scenegraph::BaseGraphSourceNode::kTypeId * kPrime;
    static constexpr uint32_t kRecordSize = 532;
    static constexpr uint32_t kRecordMagic = 0xAABBCCDDu;
    static constexpr int32_t kBoothCount = 4;
    static constexpr int32_t kExpressionCount = 15;
    static constexpr int32_t kEmotionCount = 9;

    EbayGraphSourceNode();
    ~EbayGraphSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Keeps the stream (not owned), sets the count to 0 and writes it.
    void StartRecording(Core::Stream* stream);
    // Writes the count at the start of the stream and forgets it.
    void StopRecording();
    bool IsRecording() const { return m_recordingStream != nullptr; }
    uint32_t GetRecordCount() const { return m_recordCount; }

    // A booth's newest record; refused (false) unless it is a whole record
    // with the magic word and a booth index of 0 to 3.
    bool SetLatestRecord(const uint8_t* record, size_t size);
    // One frame at the playback time (seconds): appends each booth's
    // record to a running recording when it is newer than the last one
    // seen for the booth, or always while a recording plays.
    void Step(float time);
    // The record a booth plays at a time, or null: the time wrapped into the
    // span of the recording's first and last time stamps, then the first
    // record of the booth at or after it.
    static const uint8_t* PlaybackRecord(const Core::FacialRecordingData& recording, int32_t booth, float time);
    static int32_t RecordBooth(const uint8_t* record);
    static float RecordTime(const uint8_t* record);

    // ---- settings, written by the document node
    int32_t m_booth = 0; // 0-3 one booth, 5 all four summed
    int32_t m_useEmotionData = 0;
    std::array<float, kExpressionCount> m_expressionWeights{};
    std::array<std::string, kExpressionCount> m_expressionLabels;
    std::array<float, kEmotionCount> m_emotionWeights{};
    std::array<std::string, kEmotionCount> m_emotionLabels;
    const Core::FacialRecordingData* m_playbackRecording = nullptr; // not owned
    Scenegraph::Envelope m_smoothingAmount{"Smoothing Amount", 10.0f};

private:
    void WriteCount();

    std::array<std::array<uint8_t, kRecordSize>, kBoothCount> m_latest{};
    std::array<bool, kBoothCount> m_hasLatest{};
    std::array<float, kBoothCount> m_lastSeenTime{};
    std::array<bool, kBoothCount> m_seenAny{};
    Core::Stream* m_recordingStream = nullptr;
    uint32_t m_recordCount = 0;
};

} // namespace Tessarine::Fwd
