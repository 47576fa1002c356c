#pragma once
// The graph source of the facial-analysis booths: up to four booths send
// 532-byte records (expression, emotion and face-point scores), the latest
// of each booth is kept, and while a recording runs every new record is
// appended to the recording stream (a 32-bit count, then the records). A
// playback recording, when set, stands in for the booths: for the looped
// playback time each booth gives the first of its records at or after it.
//
// Each frame the booths' records (the shared receiver's latest, else one
// given to SetLatestRecord, or the recording's at the playback clock) give
// every booth a value (its largest weighted expression or emotion, at most
// 1) and a label (the last value over 0.1 that has one); the chosen booth
// (or with selection 5 the best of the four) becomes the target that the
// value follows with "Smoothing Amount", and its label, above 50%, the
// label text ("Smile : 75%"). The chosen booth's 34 face points are
// smoothed into the frame's [-1.5, 1.5] square.

#include "fwd/geometry/EbayGraphSourceThread.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/OncePerFrame.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarine::Core {
class FacialRecordingData;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::Fwd {

class EbayGraphSourceNode : public Scenegraph::WithParameters<EbayGraphSourceNode, Scenegraph::BaseGraphSourceNode> {
public:
    static constexpr uint32_t kPrime = 2339;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseGraphSourceNode::kTypeId, kPrime);
    static constexpr uint32_t kRecordSize = 532;
    static constexpr uint32_t kRecordMagic = 0xAABBCCDDu;
    static constexpr int32_t kBoothCount = 4;
    static constexpr int32_t kExpressionCount = 15;
    static constexpr int32_t kEmotionCount = 9;
    static constexpr int32_t kPointCount = 34;
    static constexpr int32_t kAllBooths = 5;

    EbayGraphSourceNode();
    ~EbayGraphSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    float GetValue() override;
    const char* GetLabel() override;

    // One frame of dt seconds: the booths, the smoothing, the playback clock.
    void Advance(float dt);
    // The booths' values and labels, the target and the label text, the
    // points and the recording, at the playback clock.
    void ProcessBooths();
    float GetTargetValue() const { return m_targetValue; }
    float GetSmoothedValue() const { return m_smoothedValue; }
    const std::string& GetLabelText() const { return m_labelText; }
    int32_t GetNumValidPoints() const { return m_validPoints; }
    const float* GetPoint(int32_t index) const { return m_points[size_t(index)].data(); }
    double GetPlaybackClock() const { return m_playbackClock; }
    // The shared receiver this node holds (null only when none could be made).
    EbayGraphSourceThread* GetThread() const { return m_thread; }

    // Keeps the stream (not owned), sets the count to 0 and writes it.
    void StartRecording(Core::Stream* stream);
    // Writes the count at the start of the stream and forgets it.
    void StopRecording();
    bool IsRecording() const { return m_recordingStream != nullptr; }
    uint32_t GetRecordCount() const { return m_recordCount; }

    // A booth's newest record; refused (false) unless it is a whole record
    // with the magic word and a booth index of 0 to 3.
    bool SetLatestRecord(const uint8_t* record, size_t size);
    // The booths at a playback time (seconds): appends each booth's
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
    Scenegraph::Envelope m_smoothingAmount;
    Scenegraph::Envelope m_valueOffset;

private:
    struct BoothState {
        float m_value = 0.0f;
        float m_fraction = 0.0f;
        const std::string* m_label = nullptr;
    };

    void WriteCount();
    // This frame's record of a booth, or null.
    const uint8_t* BoothRecord(int32_t booth, EbayGraphSourceThread::Record& copy);
    BoothState Evaluate(const uint8_t* record) const;
    void SmoothPoints(const uint8_t* record);
    // Advances once per frame whichever of Update and ProcessFrame runs.
    void AdvanceFrame(const Scenegraph::RenderContext& context);

    std::array<std::array<uint8_t, kRecordSize>, kBoothCount> m_latest{};
    std::array<bool, kBoothCount> m_hasLatest{};
    std::array<float, kBoothCount> m_lastSeenTime{};
    std::array<bool, kBoothCount> m_seenAny{};
    Core::Stream* m_recordingStream = nullptr;
    uint32_t m_recordCount = 0;
    float m_targetValue = 0.0f;
    float m_smoothedValue = 0.0f;
    std::string m_labelText;
    double m_playbackClock = 0.0;
    std::array<std::array<float, 2>, kPointCount> m_points{};
    int32_t m_validPoints = 0;
    EbayGraphSourceThread* m_thread = nullptr;
    Scenegraph::OncePerFrame m_frame;
};

inline constexpr Scenegraph::Parameter<EbayGraphSourceNode> kEbayGraphSourceNodeParameters[] = {
        {&EbayGraphSourceNode::m_smoothingAmount, "Smoothing Amount", "10"},
        {&EbayGraphSourceNode::m_valueOffset, "Value Offset"},
};
constexpr const auto& ParametersOf(const EbayGraphSourceNode*) { return kEbayGraphSourceNodeParameters; }

} // namespace Tessarine::Fwd
