#pragma once
// "RSS Text Selector": shows one text of the feed node linked to it, chosen
// by its own entry mode (or by index in the mode "Selected Index").

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/feeds/RSSTextSelectorNode.h"

namespace Tessarine::FXBase {

class RSSTextSelectorNode : public StandardBuiltInNode<Scenegraph::RSSTextSelectorNode> {
public:
    static constexpr int32_t kSelectedIndexMode = 7;

    RSSTextSelectorNode();

    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    float m_textChangeRate = 1.0f;
    int m_displayMode = 0;
    int m_chooseEntryMode = 0;
    float m_selectItemIndex = 0.0f;
};

} // namespace Tessarine::FXBase
