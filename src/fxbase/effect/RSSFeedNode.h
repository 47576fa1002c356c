#pragma once
// "RSS Feed Node": downloads an RSS feed (on the run-time node's worker
// thread) and shows its entries as text, one after another.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/feeds/RSSFeedNode.h"

#include <string>

namespace Tessarine::FXBase {

class RSSFeedNode : public StandardBuiltInNode<Scenegraph::RSSFeedNode> {
public:
    RSSFeedNode();

    // The address and the backup feed reach the run-time node only here.
    int OnPropertyChanged(Property* property) override;
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    std::string m_url;
    std::string m_cacheDirectory;
    std::string m_backupData;
    float m_textChangeRate = 1.0f;
    float m_updateFeedRate = 2.0f; // minutes
    int m_displayMode = 0;
    int m_chooseEntryMode = 0;
    int m_timeMode = 1;
};

} // namespace Tessarine::FXBase
