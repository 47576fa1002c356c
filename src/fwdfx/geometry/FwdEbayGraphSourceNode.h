#pragma once
// "Ebay Graph Source": the document half of the facial-analysis booth
// source. It pushes the booth choice, the weights and labels of the 15
// expressions and 9 emotions, the emotion switch, "Smoothing Amount" and a
// playback recording into its run-time node. Its action "Record Data"
// starts a recording into a ".frecord" file (a 32-bit count, then the
// 532-byte records) and, run again, finishes it; a recording still running
// when the node goes is finished the same way. Declared by its catalogue
// row and rows (GeometryTypeOf); the lists' properties, built in loops, and
// the recording are its own.

#include "fwd/geometry/EbayGraphSourceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

#include <array>
#include <memory>
#include <string>

namespace Tessarine::Core {
class FileStream;
}

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct EbayGraphSourceValues {
    FXBase::Resource* m_recordedData = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// actions of its own.
class FwdEbayGraphSourceNode
    : public GeometryTypeOf<FwdEbayGraphSourceNode, Fwd::EbayGraphSourceNode, EbayGraphSourceValues,
                            FwdBaseModifier> {
public:
    using Row = FXBase::PropertyRow<Fwd::EbayGraphSourceNode, EbayGraphSourceValues>;
    static constexpr const char* kClassId = "9CCAD0EF-6C15-40A0-8752-43B4B071E2AB";
    static constexpr int32_t kColour = 0xE6DC8A;
    static const Row kRows[];

    static constexpr const char* kRecordAction = "Record Data";

    FwdEbayGraphSourceNode();
    ~FwdEbayGraphSourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // "Record Data": asks for a path and starts recording, or finishes the
    // running recording.
    void RunAction(const std::string& name, void* ownerWindow) override;

    // The action's two halves with the path given: false (nothing
    // recorded) when the file cannot be created.
    bool StartRecording(const std::string& path);
    void StopRecording();
    bool IsRecording() const { return m_recordingFile != nullptr; }

    Fwd::EbayGraphSourceNode& GetSourceNode() { return m_node; }

private:
    std::array<float, Fwd::EbayGraphSourceNode::kExpressionCount> m_expressionWeights{};
    std::array<std::string, Fwd::EbayGraphSourceNode::kExpressionCount> m_expressionLabels;
    std::array<float, Fwd::EbayGraphSourceNode::kEmotionCount> m_emotionWeights{};
    std::array<std::string, Fwd::EbayGraphSourceNode::kEmotionCount> m_emotionLabels;
    std::unique_ptr<Core::FileStream> m_recordingFile;
};

} // namespace Tessarine::FwdFX
