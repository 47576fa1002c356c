/*
 * Loads a feed through a worker thread or from a local file and shows one entry at a time as text.
 * New items gather in m_pendingLists and reach m_lists through TakeDownloadedItems. Render runs
 * the countdowns, collects finished downloads and starts updates; EvaluateEnvelopes calls
 * SelectEntry, which acts on the countdown Render left. Once a worker exists, the pending lists,
 * feed address and cache folder are used under its lock, while m_lists is read without one. The
 * parsing methods work only on the session and lists passed to them, not on the node's members.
 */
#include "scenegraph/feeds/RSSFeedNode.h"

#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/HttpClient.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"
#include "platform/os/FileSystem.h"
#include "scenegraph/modifiers/ClockTimeModifierNode.h"
#include "scenegraph/feeds/FeedText.h"
#include "scenegraph/feeds/RSSFeedItem.h"
#include "scenegraph/feeds/RSSFeedItemList.h"
#include "scenegraph/feeds/RSSUpdateThread.h"
#include "scenegraph/RenderContext.h"
#include "core/system/OwnedPointers.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rSSFeedNodeListed = ListParameterTable("RSSFeedNode", kRSSFeedNodeParameters);

} // namespace

namespace {

constexpr const char* kSource = "RSSFeedNode";

const std::string* TextOf(const Core::XmlNode* node) { return node ? node->GetText() : nullptr; }

// A missing node and a node without text both give an empty string.
std::u16string DecodedText(const Core::XmlNode* node)
{
    const std::string* text = TextOf(node);
    return text ? FeedText::DecodeUtf8(*text) : std::u16string();
}

void Widen(const std::string& narrow, std::u16string& out) { TextStringNode::WidenBytes(narrow, out); }

// "HH:MM" into hour and minute.
void SplitClockText(const std::string& text, int32_t& hour, int32_t& minute)
{
    // "07:45" gives 7 and 45: base 10 keeps the leading zero from meaning octal, and strtol stops
    // at the colon.
    const size_t colon = text.find(':');
    hour = int32_t(std::strtol(text.c_str(), nullptr, 10));
    minute = colon == std::string::npos ? 0 : int32_t(std::strtol(text.c_str() + colon + 1, nullptr, 10));
}

// The text is parsed in 64 bits and then folded into 32, so an epoch above 2147483647 wraps
// instead of being clamped; FeedText reads it back as unsigned. Text that does not start with a
// number gives 0.
int32_t ParseEpoch(const std::string& text) { return int32_t(uint32_t(std::strtoll(text.c_str(), nullptr, 10))); }

bool FolderExists(const std::string& folder) { return !folder.empty() && Core::FileExists(folder) && Core::IsFolderPath(folder); }

// A temporary name beside the target, unique within the process and among
// processes.
std::string TemporaryPath(const std::string& path)
{
    // The counter is atomic, so two threads caching the same image write to different files.
    // Keeping the name beside its target lets the later rename stay within one folder.
    static std::atomic<uint32_t> s_counter{0};
    return path + Core::FormatString(".%d.%u.part", int(getpid()), s_counter.fetch_add(1));
}

} // namespace

RSSFeedNode::RSSFeedNode() : m_timeSourceInput("Time Source Node", 1), m_http(std::make_unique<Core::HttpClient>())
{
    NameParameters(*this, kRSSFeedNodeParameters);
    m_timeSourceInput.AddAcceptedType(ClockTimeModifierNode::kTypeId);
}

RSSFeedNode::~RSSFeedNode()
{
    // The worker has to be gone before the lists are destroyed, since it may still be using them.
    // Abort precedes Join so that the wait need not last as long as a running transfer.
    if (m_thread) {
        m_http->Abort();
        m_thread->RequestStop();
        m_thread->Join();
        delete m_thread;
        m_thread = nullptr;
    }
    DestroyLists(m_lists);
    DestroyLists(m_pendingLists);
}

uint32_t RSSFeedNode::GetTypeId() const { return kTypeId; }

int32_t RSSFeedNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_timeSourceInput);
    return 1 + BaseNode::GetNodeInputs(out);
}

// The pointer is good only until SelectEntry or ClearItems changes m_text.
const char16_t* RSSFeedNode::GetText() { return m_text.c_str(); }

void RSSFeedNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    // The envelopes are brought up to date first, because SelectEntry reads the text change rate.
    BaseNode::EvaluateEnvelopes(context, time, flag);
    SelectEntry();
}

// --- owner operations

void RSSFeedNode::SetFeedUrl(const std::string& url)
{
    // GetWorkerSettings copies the address under the same lock, so a reader cannot meet a
    // half-written string.
    if (m_thread)
        m_thread->Lock();
    const bool changed = url != m_feedUrl;
    m_feedUrl = url;
    if (m_thread)
        m_thread->Unlock();
    // Setting the same address again requests nothing; a new one is fetched by the next Render
    // without waiting for the countdown.
    if (changed)
        m_refreshRequested = true;
}

void RSSFeedNode::SetLocalFile(const std::string& path)
{
    // The path is stored in any case, but LoadLocalFile reads it only while no worker exists.
    m_localFile = path;
    LoadLocalFile();
}

void RSSFeedNode::SetCacheFolder(const std::string& folder)
{
    if (m_thread)
        m_thread->Lock();
    m_cacheFolder = folder;
    if (m_thread)
        m_thread->Unlock();
}

void RSSFeedNode::GetWorkerSettings(std::string& url, std::string& cacheFolder)
{
    // Both strings are copied under one lock, so the caller can work on its copies without holding
    // up the setters.
    if (m_thread)
        m_thread->Lock();
    url = m_feedUrl;
    cacheFolder = m_cacheFolder;
    if (m_thread)
        m_thread->Unlock();
}

// --- per frame

bool RSSFeedNode::GetClock(FeedClock& out) const
{
    // Without a link there is no node 0 to ask for. A linked node of another type is turned down
    // by FeedClock::Read.
    if (m_timeSourceInput.GetNumLinks() == 0)
        return false;
    return FeedClock::Read(m_timeSourceInput.GetNode(0), out);
}

void RSSFeedNode::Render(RenderContext* context, BaseRenderManager*)
{
    if (!context)
        return;
    FeedClock clock;
    const bool hasClock = GetClock(clock);
    const float delta = context->m_deltaTime;

    if (m_timeMode == 1) {
        // Only a clock in mode 2 changes the pace: with a rate of 2, a delta of 0.04 takes 0.08
        // off the countdown.
        const float scale = hasClock && clock.timeMode == 2 ? clock.clockRate : 1.0f;
        m_textCountdown -= delta * scale;
    } else if (m_selectionMode == 0) {
        // In mode 0 the entry follows from the local time, so SelectEntry has to look again each
        // time.
        m_textCountdown = -1.0f;
    } else {
        // Due on the frame on which the timeline crosses a multiple of the rate.
        const double rate = double(m_textChangeRate.GetValue());
        const double time = double(context->m_time);
        bool due = true;
        // With a rate of 5, a time of 4.98 and a delta of 0.04, a is 0.02 and b is 4.98, so the
        // change is due. A rate of 0 or less makes every frame due and keeps fmod from a zero
        // divisor.
        if (rate > 0.0) {
            const float a = float(std::fmod(time + double(delta), rate));
            const float b = float(std::fmod(time, rate));
            due = a < b;
        }
        m_textCountdown = due ? -1.0f : 1.0f;
    }

    if (m_thread && m_thread->m_done.Wait(false)) {
        // The lock covers only the look at the count. It is released before TakeDownloadedItems,
        // which takes the lock itself.
        m_thread->Lock();
        const bool pending = m_pendingLists.GetCount() > 0;
        m_thread->Unlock();
        if (pending)
            TakeDownloadedItems();
        else
            LoadLocalFile();
        m_thread->m_done.Reset();
    }

    m_refreshCountdown -= delta;
    // A requested refresh does not wait for the countdown, and either cause starts the interval
    // afresh. An update rate of 5 sets the countdown to 300.
    if (m_refreshRequested || m_refreshCountdown < 0.0f) {
        m_refreshCountdown = m_updateFeedRate.GetValue() * 60.0f;
        m_refreshRequested = false;
        StartUpdate();
    }
}

void RSSFeedNode::SelectEntry()
{
    RSSFeedItemList* list = GetList();
    if (!list)
        return;
    // An index of -1 means nothing is shown yet, so a first entry is chosen whatever the countdown
    // says.
    if (m_textCountdown >= 0.0f && m_shownIndex >= 0)
        return;
    const int32_t count = list->GetCount();
    FeedClock clock;
    const bool hasClock = GetClock(clock);
    const FeedClock* clockPtr = hasClock ? &clock : nullptr;

    int32_t index = m_shownIndex;
    switch (m_selectionMode) {
    case 0: {
        // Two passes are needed: the first counts the eligible entries, the second finds the k-th
        // of them. With a local time of 25, a rate of 10 and three eligible entries, k is 2 and
        // the third one is shown.
        int32_t eligible = 0;
        for (int32_t i = 0; i < count; ++i)
            if (IsEligible(*list->Get(i), clockPtr))
                ++eligible;
        if (eligible > 0) {
            // The lower limit keeps the division below from a zero or negative rate.
            const float rate = std::max(m_textChangeRate.GetValue(), 0.0001f);
            const double steps = std::max(double(m_localTime) / double(rate), 0.0);
            // The cap of 1.8e19 lies below 2 to the power of 64, so the conversion to uint64_t
            // stays in range.
            const uint64_t k = uint64_t(std::min(steps, 1.8e19)) % uint64_t(eligible);
            uint64_t seen = 0;
            for (int32_t i = 0; i < count; ++i)
                if (IsEligible(*list->Get(i), clockPtr) && seen++ == k) {
                    index = i;
                    break;
                }
        }
        break;
    }
    case 1:
        // With more than two entries the draw avoids the one shown, so the text changes. With two,
        // 1 - m_shownIndex alternates between 0 and 1.
        if (count > 2)
            index = FeedText::DrawIndex(m_randomCounter, count, m_shownIndex);
        else
            index = m_shownIndex < 0 ? 0 : 1 - m_shownIndex;
        break;
    case 2: {
        // When the clock is missing or no start time remains ahead, the result is -1 and the shown
        // entry stays.
        const int32_t upcoming = GetUpcomingEntryInTime();
        if (upcoming >= 0)
            index = upcoming;
        break;
    }
    case 3:
        // Entry 0 comes back after every other entry: 0, a random one, 0, another random one.
        if (m_shownIndex != 0)
            index = 0;
        else
            index = count > 2 ? FeedText::DrawIndex(m_randomCounter, count, 0) : 1;
        break;
    default:
        break;
    }

    // Leaving here does not restart the countdown, so a search that found nothing new is repeated
    // on the next evaluation.
    if (index < 0 || index == m_shownIndex)
        return;
    m_textCountdown = m_textChangeRate.GetValue();
    m_shownIndex = index;
    // The text is a copy, so it does not depend on the item's lifetime. Text fields above 5, and
    // any that GetTextField does not know, leave m_text as it was.
    if (const RSSFeedItem* item = list->Get(index))
        if (const std::u16string* field = m_textField <= 5 ? item->GetTextField(m_textField) : nullptr)
            m_text = *field;
}

void RSSFeedNode::StartUpdate()
{
    if (m_thread) {
        m_thread->RequestUpdate();
        m_thread->m_done.Reset();
        return;
    }
    // No worker exists at this point, so the pending lists can be emptied before one starts to
    // fill them.
    ClearPendingItems();
    m_thread = new RSSUpdateThread(this);
    if (!m_thread->Start()) {
        // With m_thread back at null the local file can still be loaded, and the next refresh
        // tries to start a worker again.
        delete m_thread;
        m_thread = nullptr;
        return;
    }
    m_thread->RequestUpdate();
}

void RSSFeedNode::LoadLocalFile()
{
    // While a worker exists it supplies the pending lists, and this method leaves them alone.
    if (m_thread || m_localFile.empty())
        return;
    // The feed file lies on the disk, not in the project archive.
    Core::ZipUtils::ZipFile* archive = Core::g_currentZipFile;
    Core::g_currentZipFile = nullptr;
    ClearPendingItems();
    Core::XmlDocument document;
    // Parsing also fetches images that are not in the cache, on the calling thread, so this can
    // take as long as those downloads.
    if (document.Load(m_localFile, 1)) {
        ParseSession session;
        session.http = m_http.get();
        session.cacheFolder = m_cacheFolder;
        ParseDocument(document.GetRoot(), session, m_pendingLists);
    }
    // Put back whether or not the document loaded, and only after parsing, because CacheImage also
    // works with files on the disk.
    Core::g_currentZipFile = archive;
    // Also reached after a failed load: the pending lists are then empty, so the old entries and
    // the shown text are cleared.
    TakeDownloadedItems();
}

void RSSFeedNode::TakeDownloadedItems()
{
    ClearItems();
    if (m_thread)
        m_thread->Lock();
    // Only the pointers move. Setting the pending count to 0 afterwards gives up ownership without
    // deleting, so each list has one owner.
    for (RSSFeedItemList* list : m_pendingLists)
        m_lists.PushBack(list);
    m_pendingLists.SetCount(0);
    if (m_thread)
        m_thread->Unlock();
}

void RSSFeedNode::ClearItems()
{
    // The text and index go together with the lists: an index of -1 makes SelectEntry choose anew
    // from the next ones.
    DestroyLists(m_lists);
    m_text.clear();
    m_shownIndex = -1;
}

void RSSFeedNode::ClearPendingItems()
{
    if (m_thread)
        m_thread->Lock();
    DestroyLists(m_pendingLists);
    if (m_thread)
        m_thread->Unlock();
}

void RSSFeedNode::DestroyLists(RSSFeedLists& lists)
{
    Core::DeleteOwned(lists);
    // Without this the array would still count the deleted lists, and a later pass would reach
    // them again.
    lists.SetCount(0);
}

// --- queries

RSSFeedItemList* RSSFeedNode::GetList() const { return m_lists.GetCount() > 0 ? m_lists[0] : nullptr; }

namespace {

const RSSFeedItem* ItemAt(const RSSFeedItemList* list, int32_t index) { return list ? list->Get(index) : nullptr; }

} // namespace

std::u16string RSSFeedNode::GetEntryTitle(int32_t index) const
{
    const RSSFeedItem* item = ItemAt(GetList(), index);
    return item ? item->title : std::u16string();
}

std::u16string RSSFeedNode::GetEntryDescription(int32_t index) const
{
    const RSSFeedItem* item = ItemAt(GetList(), index);
    return item ? item->description : std::u16string();
}

std::string RSSFeedNode::GetEntryImageFilename(int32_t index, int32_t imageIndex) const
{
    const RSSFeedItem* item = ItemAt(GetList(), index);
    if (!item || imageIndex < 0)
        return std::string();
    // Index 0 stands for the item's main image. From 1 on the index goes straight into images, so
    // 1 is the second image named in the description. An image that could not be cached gives an
    // empty name.
    if (imageIndex == 0)
        return item->imageFile;
    return size_t(imageIndex) < item->images.size() ? item->images[size_t(imageIndex)].localFile : std::string();
}

int32_t RSSFeedNode::GetEntryStartTime(int32_t index) const
{
    const RSSFeedItem* item = ItemAt(GetList(), index);
    // The value is the minute of the day, 7:45 giving 465. An index outside the list gives 0, the
    // same as midnight.
    return item ? item->GetStartMinute() : 0;
}

int32_t RSSFeedNode::GetEntryEndTime(int32_t index) const
{
    const RSSFeedItem* item = ItemAt(GetList(), index);
    return item ? item->GetEndMinute() : 0;
}

int32_t RSSFeedNode::GetCurrentSourceTime() const
{
    FeedClock clock;
    return GetClock(clock) ? clock.MinuteOfDay() : 0;
}

int32_t RSSFeedNode::GetCurrentSourceDate() const
{
    FeedClock clock;
    return GetClock(clock) ? clock.DateKey() : 0;
}

bool RSSFeedNode::IsEligible(const RSSFeedItem& item, const FeedClock* clock)
{
    // hasTimes is set by a usable from_time alone, so items without one pass on any date. Without
    // a clock every item passes.
    return !clock || !item.hasTimes || item.startDateKey == clock->DateKey();
}

int32_t RSSFeedNode::GetCurrentEntryInTime() const
{
    const RSSFeedItemList* list = GetList();
    FeedClock clock;
    if (!list || !GetClock(clock))
        return -1;
    const int32_t now = clock.MinuteOfDay();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const RSSFeedItem& item = *list->Get(i);
        // Both ends count: a window from 480 to 540 still holds at 9:00, minute 540. Where windows
        // overlap, the first in document order wins.
        if (IsEligible(item, &clock) && item.GetStartMinute() <= now && now <= item.GetEndMinute())
            return i;
    }
    return -1;
}

int32_t RSSFeedNode::GetUpcomingEntryInTime() const
{
    const RSSFeedItemList* list = GetList();
    FeedClock clock;
    if (!list || !GetClock(clock))
        return -1;
    const int32_t now = clock.MinuteOfDay();
    int32_t best = -1;
    // Larger than any minute of a day, so the first suitable item replaces it.
    int32_t bound = 1000000000;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const RSSFeedItem& item = *list->Get(i);
        const int32_t start = item.GetStartMinute();
        // At minute 600, starts of 540, 660 and 630 give the third item. The strict comparison
        // with bound keeps the earlier of two items with equal starts.
        if (IsEligible(item, &clock) && start >= now && start < bound) {
            bound = start;
            best = i;
        }
    }
    return best;
}

std::string RSSFeedNode::GetCurrentImageFilename() const
{
    const RSSFeedItem* item = ItemAt(GetList(), m_shownIndex);
    return item ? item->imageFile : std::string();
}

bool RSSFeedNode::GetCurrentEntryStartTime(int32_t& hour, int32_t& minute, int32_t& dateKey) const
{
    const RSSFeedItem* item = ItemAt(GetList(), m_shownIndex);
    // On false the three outputs are untouched. An item without a from-text has no start to
    // report, even though its stored hour and minute read 0.
    if (!item || item->fromText.empty())
        return false;
    hour = item->startHour;
    minute = item->startMinute;
    dateKey = item->startDateKey;
    return true;
}

bool RSSFeedNode::GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey)
{
    return GetCurrentEntryStartTime(hour, minute, dateKey);
}

// --- parsing

bool RSSFeedNode::ParseDocument(const Core::XmlNode* root, ParseSession& session, RSSFeedLists& out)
{
    // Only the two known roots are accepted. True means the root was recognised, not that any
    // items were found.
    if (!root || (root->GetName() != "rss" && root->GetName() != "feed"))
        return false;
    RSSFeedItemList* entries = nullptr;
    for (int32_t i = 0; i < root->GetNumChildren(); ++i) {
        const Core::XmlNode* child = root->GetChild(i);
        if (!child)
            continue;
        if (child->GetName() == "channel") {
            ParseChannel(child, session, out);
        } else if (child->GetName() == "entry") {
            // The list is made at the first entry, so a feed without entries adds none. It joins
            // out before it is filled, which gives it an owner from the start.
            if (!entries) {
                entries = new RSSFeedItemList;
                out.PushBack(entries);
            }
            ParseItem(child, session, entries);
        }
    }
    return true;
}

void RSSFeedNode::ParseChannel(const Core::XmlNode* channel, ParseSession& session, RSSFeedLists& out)
{
    auto* list = new RSSFeedItemList;
    for (int32_t i = 0; i < channel->GetNumChildren(); ++i) {
        const Core::XmlNode* child = channel->GetChild(i);
        if (child && child->GetName() == "item")
            ParseItem(child, session, list);
    }
    // Empty channels are dropped because GetList looks only at the first list: an empty one there
    // would hide the items of a later channel.
    if (list->GetCount() > 0)
        out.PushBack(list);
    else
        delete list;
}

void RSSFeedNode::ParseItem(const Core::XmlNode* element, ParseSession& session, RSSFeedItemList* list)
{
    auto* item = new RSSFeedItem;
    for (int32_t i = 0; i < element->GetNumChildren(); ++i) {
        const Core::XmlNode* child = element->GetChild(i);
        if (!child)
            continue;
        const std::string& name = child->GetName();
        if (name == "title") {
            if (TextOf(child)) {
                item->title = DecodedText(child);
                // Some titles spell a line break as a backslash and an "n"; the two characters
                // become one real break.
                FeedText::ReplaceAll(item->title, u"\\n", u"\n");
            }
        } else if (name == "description") {
            if (TextOf(child)) {
                const std::u16string decoded = DecodedText(child);
                std::vector<std::string> images;
                // This has to see the decoded text with its tags; StripHtml below would leave no
                // addresses to find.
                FeedText::ExtractLinksAndImages(decoded, item->links, images);
                for (const std::string& url : images)
                    item->images.push_back(RSSFeedImage{url, std::string()});
                item->description = FeedText::StripHtml(decoded);
            }
        } else if (name == "image") {
            for (int32_t j = 0; j < child->GetNumChildren(); ++j) {
                const Core::XmlNode* img = child->GetChild(j);
                if (!img || img->GetName() != "img")
                    continue;
                const Core::XmlAttribute* src = img->FindAttribute("src");
                if (!src || src->GetValue().empty())
                    continue;
                std::string path;
                // Each success overwrites the last, so of several img elements the last one cached
                // is kept, and a failed one leaves the earlier file.
                if (CacheImage(src->GetValue(), session, path))
                    item->imageFile = path;
            }
        } else if (name == "categories") {
            for (int32_t j = 0; j < child->GetNumChildren(); ++j) {
                const Core::XmlNode* category = child->GetChild(j);
                if (!category || category->GetName() != "category")
                    continue;
                const Core::XmlAttribute* attribute = category->FindAttribute("name");
                if (!attribute)
                    continue;
                const std::string& value = attribute->GetValue();
                // Any other name leaves the category as it is, which is 0 for a new item.
                if (value == "Standard")
                    item->category = 0;
                else if (value == "Celebrity")
                    item->category = 1;
                else if (value == "Climate Change")
                    item->category = 2;
            }
        } else if (name == "extra_attribs") {
            for (int32_t j = 0; j < child->GetNumChildren(); ++j) {
                const Core::XmlNode* extra = child->GetChild(j);
                if (!extra)
                    continue;
                const std::string& extraName = extra->GetName();
                if (extraName == "caption") {
                    if (TextOf(extra))
                        item->caption = DecodedText(extra);
                } else if (extraName == "mandarin-title") {
                    item->mandarinTitle = DecodedText(extra);
                } else if (extraName == "mandarin-content") {
                    item->mandarinContent = DecodedText(extra);
                } else if (extraName == "from_time" && TextOf(extra)) {
                    item->startEpoch = ParseEpoch(*TextOf(extra));
                    item->fromText = FeedText::FormatClockTime(item->startEpoch);
                    item->startDateKey = FeedText::DateKey(item->startEpoch);
                    // An empty text means the time could not be broken down; hasTimes then stays
                    // false and the item is not tied to a date.
                    if (!item->fromText.empty()) {
                        SplitClockText(item->fromText, item->startHour, item->startMinute);
                        item->hasTimes = true;
                    }
                } else if (extraName == "to_time" && TextOf(extra)) {
                    item->endEpoch = ParseEpoch(*TextOf(extra));
                    item->toText = FeedText::FormatClockTime(item->endEpoch);
                    item->endDateKey = FeedText::DateKey(item->endEpoch);
                    if (!item->toText.empty())
                        SplitClockText(item->toText, item->endHour, item->endMinute);
                }
            }
        }
    }

    // The combined texts are built after the loop because the child elements may come in any
    // order. display has to be finished before displayAndDescription copies it: the title "News"
    // with both times becomes "News", a break and "08:00 - 09:00".
    item->display = item->title;
    item->mandarinDisplay = item->mandarinTitle;
    if (!item->fromText.empty() && !item->toText.empty()) {
        Widen(item->fromText + " - " + item->toText, item->timeRange);
        item->display += u"\n" + item->timeRange;
        item->mandarinDisplay += u"\n" + item->timeRange;
    }
    item->titleAndDescription = item->title + u"\n" + item->description;
    item->displayAndDescription = item->display + u"\n" + item->description;
    item->mandarinDisplayAndContent = item->mandarinDisplay + u"\n" + item->mandarinContent;

    for (RSSFeedImage& image : item->images) {
        std::string path;
        if (CacheImage(image.url, session, path)) {
            image.localFile = path;
            // Description images are cached after all children are read, so a file from the image
            // element takes precedence wherever it stood; otherwise the first one cached is used.
            if (item->imageFile.empty())
                item->imageFile = path;
        }
    }
    list->Append(item);
}

bool RSSFeedNode::CacheImage(const std::string& url, ParseSession& session, std::string& path)
{
    const std::string name = FeedText::CacheFileName(url);
    const std::string& folder = session.cacheFolder;
    // The folder is made on demand and then tested again, so the second test covers a failed
    // creation as well.
    if (!FolderExists(folder))
        Core::CreateDirectoryPath(folder);
    if (!FolderExists(folder)) {
        TESS_LOG(1, kSource, "") << "RSS Feed : Cache directory invalid: " << folder;
        // Without a usable folder the bare file name is used and caching goes on.
        path = name;
    } else {
        path = folder + "\\" + name;
    }
    // A file already under this name counts as the image, and nothing is downloaded or compared.
    if (Core::FileExists(path))
        return true;

    const std::string temporary = TemporaryPath(path);
    Core::FileStream stream;
    if (!stream.Create(temporary, true, false)) {
        TESS_LOG(1, kSource, "") << "RSS Feed : Unable to create local image cache file: " << path;
        return false;
    }
    const bool downloaded = session.http && session.http->DownloadToStream(url, &stream);
    // Closed before the file is deleted or renamed, so that its contents are complete under the
    // final name.
    stream.Close();
    if (!downloaded) {
        TESS_LOG(1, kSource, "") << "RSS Feed : Unable to download image: " << path;
        Platform::DeleteFile(temporary);
        return false;
    }
    // The final name appears only after a full download. An interrupted one leaves at most a
    // temporary file, which the existence test above does not take for the image.
    if (std::rename(Platform::ResolveNewPath(temporary).c_str(), Platform::ResolveNewPath(path).c_str()) != 0) {
        TESS_LOG(1, kSource, "") << "RSS Feed : Unable to create local image cache file: " << path;
        Platform::DeleteFile(temporary);
        return false;
    }
    return true;
}

} // namespace Tessarine::Scenegraph
