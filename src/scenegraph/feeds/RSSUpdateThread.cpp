#include "scenegraph/feeds/RSSUpdateThread.h"

#include "core/system/HttpClient.h"
#include "core/system/XmlDocument.h"

namespace Tessarine::Scenegraph {

RSSFeedNode::RSSUpdateThread::RSSUpdateThread(RSSFeedNode* node) : m_node(node) {}

RSSFeedNode::RSSUpdateThread::~RSSUpdateThread() { m_done.Close(); }

void RSSFeedNode::RSSUpdateThread::Run()
{
    while (!IsStopRequested() && m_node) {
        // A request made while a download runs stays set for the next turn.
        if (m_updateRequested.exchange(0, std::memory_order_acq_rel) != 0) {
            Download();
            m_done.Set();
        }
        WaitForStopEvent(5);
    }
}

void RSSFeedNode::RSSUpdateThread::Download()
{
    ParseSession session;
    session.http = m_node->GetHttpClient();
    std::string url;
    m_node->GetWorkerSettings(url, session.cacheFolder);
    if (!session.http || url.empty() || !session.http->Get(url) || session.http->GetResponse().empty())
        return;

    // Parsing and image downloads run without the lock; only the hand-over
    // takes it.
    RSSFeedLists lists;
    Core::XmlDocument document;
    if (document.Parse(session.http->GetResponse().c_str(), 1))
        ParseDocument(document.GetRoot(), session, lists);
    if (lists.GetCount() == 0)
        return;
    Lock();
    for (RSSFeedItemList* list : lists)
        m_node->m_pendingLists.PushBack(list);
    Unlock();
    lists.SetCount(0);
}

} // namespace Tessarine::Scenegraph
