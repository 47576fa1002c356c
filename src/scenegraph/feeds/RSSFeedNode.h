#pragma once
// A text-string node fed by an RSS 2.0 or Atom feed. A worker thread
// downloads and parses the feed every "Update Feed Rate" minutes (and at
// once after the address changes), caching the images the items name; the
// frame takes the parsed items over when the worker signals that it is done
// and shows one field of one item of the first list, chosen by the selection
// mode on the "Text Change Rate" countdown. A local feed file, loaded before
// the first download, stands in until a download delivers items. A linked
// clock-time modifier makes items with a time window count only on their day
// and gives the modes that follow the time of day their clock.
//
// Selection modes: 0 sequential (by local time), 1 random, 2 coming next in
// time, 3 random with a bias to the first item. Text fields: 0 title,
// 1 title and times, 2 description, 3 times, 4 title and description,
// 5 title, times and description. Time modes: 1 counts down by frame
// deltas, any other value follows the timeline.

#include "core/system/DynamicArray.h"
#include "scenegraph/time/ClockTimeSource.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/feeds/FeedClock.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/text/TextStringNode.h"
#include "scenegraph/Parameter.h"

#include <memory>
#include <string>

namespace Tessarine::Core {
class HttpClient;
class XmlNode;
} // namespace Tessarine::Core

namespace Tessarine::Scenegraph {

struct RSSFeedItem;
class RSSFeedItemList;

using RSSFeedLists = DynamicArray<RSSFeedItemList*>;

class RSSFeedNode : public WithParameters<RSSFeedNode, TextStringNode, BaseNode>, public ClockTimeSource {
public:
    static constexpr uint32_t kPrime = 1579;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(TextStringNode::kTypeId, kPrime);

    class RSSUpdateThread;

    // What parsing needs besides the document: the client that fetches the
    // images and the folder that caches them.
    struct ParseSession {
        Core::HttpClient* http = nullptr;
        std::string cacheFolder;
    };

    RSSFeedNode();
    ~RSSFeedNode() override;

    uint32_t GetTypeId() const override;
    // Countdowns, hand-over of downloaded items and download requests.
    void Render(RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The base's evaluation, then SelectEntry.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    const char16_t* GetText() override;

    // --- owner operations
    void SetFeedUrl(const std::string& url);
    void SetLocalFile(const std::string& path);
    void SetCacheFolder(const std::string& folder);
    const std::string& GetFeedUrl() const { return m_feedUrl; }

    // --- per frame
    void SelectEntry();
    void StartUpdate();
    void LoadLocalFile();
    void TakeDownloadedItems();
    void ClearItems();
    void ClearPendingItems();

    // --- queries on the first list (empty, 0 or -1 outside it)
    std::u16string GetEntryTitle(int32_t index) const;
    std::u16string GetEntryDescription(int32_t index) const;
    std::string GetEntryImageFilename(int32_t index, int32_t imageIndex) const;
    int32_t GetEntryStartTime(int32_t index) const;
    int32_t GetEntryEndTime(int32_t index) const;
    int32_t GetCurrentSourceTime() const;
    int32_t GetCurrentSourceDate() const;
    int32_t GetCurrentEntryInTime() const;
    int32_t GetUpcomingEntryInTime() const;
    std::string GetCurrentImageFilename() const;
    bool GetCurrentEntryStartTime(int32_t& hour, int32_t& minute, int32_t& dateKey) const;
    // The linked clock-time modifier's time source: the shown entry's start.
    bool GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey) override;
    // The first list; null when there is none.
    RSSFeedItemList* GetList() const;
    int32_t GetNumLists() const { return m_lists.GetCount(); }
    int32_t GetShownIndex() const { return m_shownIndex; }
    // The linked clock; false when none of the clock type is linked.
    bool GetClock(FeedClock& out) const;
    // Eligible today: no clock, no time window, or a window on the clock's day.
    static bool IsEligible(const RSSFeedItem& item, const FeedClock* clock);
    Core::HttpClient* GetHttpClient() const { return m_http.get(); }

    // --- parsing (worker thread or LoadLocalFile)
    // Walks an "rss" or "feed" root into lists appended to out; false for
    // any other root.
    static bool ParseDocument(const Core::XmlNode* root, ParseSession& session, RSSFeedLists& out);
    static void ParseChannel(const Core::XmlNode* channel, ParseSession& session, RSSFeedLists& out);
    static void ParseItem(const Core::XmlNode* element, ParseSession& session, RSSFeedItemList* list);
    // The cached file of an image URL, downloaded when it is not there yet
    // (through a temporary file that only a complete download turns into the
    // cached one). False when the file does not exist afterwards.
    static bool CacheImage(const std::string& url, ParseSession& session, std::string& path);
    // Destroys every list and empties the array.
    static void DestroyLists(RSSFeedLists& lists);

    NodeInput m_timeSourceInput;
    std::u16string m_text;
    std::string m_cacheFolder;
    int32_t m_shownIndex = -1;
    std::string m_localFile;
    std::string m_feedUrl;
    int32_t m_selectionMode = 0;
    int32_t m_textField = 0;
    int32_t m_timeMode = 1;
    Envelope m_textChangeRate;
    Envelope m_updateFeedRate;
    RSSFeedLists m_lists;
    RSSFeedLists m_pendingLists;
    std::unique_ptr<Core::HttpClient> m_http;
    uint32_t m_randomCounter = 0;
    float m_textCountdown = 0.0f;
    float m_refreshCountdown = 0.0f;
    bool m_refreshRequested = false;
    RSSUpdateThread* m_thread = nullptr;

private:
    // The settings the worker reads, taken under the worker's lock.
    void GetWorkerSettings(std::string& url, std::string& cacheFolder);
    friend class RSSUpdateThread;
};

using RSSFeedNodeParameter = Parameter<RSSFeedNode>;
inline constexpr RSSFeedNodeParameter kRSSFeedNodeParameters[] = {
        RSSFeedNodeParameter{&RSSFeedNode::m_textChangeRate, "Text Change Rate", "1"},
        RSSFeedNodeParameter{&RSSFeedNode::m_updateFeedRate, "Update Feed Rate", "2"},
};
constexpr const auto& ParametersOf(const RSSFeedNode*) { return kRSSFeedNodeParameters; }

} // namespace Tessarine::Scenegraph
