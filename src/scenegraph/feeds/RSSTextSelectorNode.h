#pragma once
// A text-string node that shows one field of one item of a linked feed
// node's first list, changing item on its own countdown and by its own
// selection mode. Two selectors in the alternating modes (one showing a
// Mandarin field) take turns through their text opacity.
//
// Selection modes: 0 sequential, 1 random, 2 coming next in time, 3 random
// with a bias to the first item, 4 sequential (alternating), 5 coming next
// in time (alternating), 6 most recent, 7 the "Select Item Index" item.
// Text fields 0-10 as RSSFeedItem::GetTextField.

#include "scenegraph/time/ClockTimeSource.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/text/TextStringNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class RSSFeedNode;
struct FeedClock;

class RSSTextSelectorNode : public WithParameters<RSSTextSelectorNode, TextStringNode, BaseNode>,
                            public ClockTimeSource {
public:
    static constexpr uint32_t kPrime = 1601;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(TextStringNode::kTypeId, kPrime);

    RSSTextSelectorNode();
    ~RSSTextSelectorNode() override = default;

    uint32_t GetTypeId() const override;
    // Runs the countdown.
    void Render(RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The base's evaluation, then SelectIfDue.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    const char16_t* GetText() override;
    float GetTextOpacity() override;

    void SelectIfDue();
    void ChangeText();
    std::string GetCurrentImageFilename() const;
    bool GetCurrentEntryMidTime(int32_t& hour, int32_t& minute, int32_t& dateKey) const;
    // The linked clock-time modifier's time source: the middle of the shown entry.
    bool GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey) override;
    // Of the items with no times or a start on the clock's day, the one
    // whose end is the nearest after the clock's minute; -1 without one.
    int32_t NextEndingEntry() const;
    // The linked feed when it has a list; null otherwise.
    RSSFeedNode* GetFeed() const;
    bool GetClock(FeedClock& out) const;

    NodeInput m_feedInput;
    NodeInput m_timeSourceInput;
    Envelope m_selectItemIndex;
    std::u16string m_text;
    int32_t m_selectedIndex = -1;
    int32_t m_selectionMode = 0;
    int32_t m_textField = 0;
    Envelope m_textChangeRate;
    uint32_t m_randomCounter = 0;
    float m_textCountdown = 0.0f;
};

using RSSTextSelectorNodeParameter = Parameter<RSSTextSelectorNode>;
inline constexpr RSSTextSelectorNodeParameter kRSSTextSelectorNodeParameters[] = {
        RSSTextSelectorNodeParameter{&RSSTextSelectorNode::m_textChangeRate, "Text Change Rate", "1"},
        RSSTextSelectorNodeParameter{&RSSTextSelectorNode::m_selectItemIndex, "Select Item Index", "0"},
};
constexpr const auto& ParametersOf(const RSSTextSelectorNode*) { return kRSSTextSelectorNodeParameters; }

} // namespace Tessarine::Scenegraph
