#pragma once
// The worker of a feed node: on request it downloads the feed, parses it
// (caching the items' images) and hands the lists to the node's pending
// lists under its lock, then signals "done". It polls for requests every
// 5 ms.

#include "core/system/SyncEvent.h"
#include "core/system/Thread.h"
#include "scenegraph/feeds/RSSFeedNode.h"

#include <atomic>

namespace Tessarine::Scenegraph {

class RSSFeedNode::RSSUpdateThread : public Core::Thread {
public:
    explicit RSSUpdateThread(RSSFeedNode* node);
    ~RSSUpdateThread() override;

    void Run() override;

    void RequestUpdate() { m_updateRequested.store(1, std::memory_order_release); }
    bool IsUpdateRequested() const { return m_updateRequested.load(std::memory_order_acquire) != 0; }

    RSSFeedNode* m_node;
    Core::SyncEvent m_done{true};

private:
    void Download();

    std::atomic<int32_t> m_updateRequested{0};
};

} // namespace Tessarine::Scenegraph
