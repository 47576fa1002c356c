// Connection endpoints: both ends kept consistent through connect,
// disconnect, replace and reorder; filtered views kept in step and in their
// parent's order; events in order; failed connects (refused, or a list that
// cannot grow) leave both ends unchanged; many views and long chains.

#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct EpEvent {
    int event;
    FbxConnectionEndpoint* endpoint;
    int index;
    FbxConnectionEndpoint* other;
    int type;
};

// An endpoint that records what it is told and can refuse requests.
class EpRecorder : public FbxConnectionEndpoint {
public:
    bool NotifyConnectionEvent(int event, FbxConnectionEndpoint* endpoint, int index, FbxConnectionEndpoint* other,
                               int type, FbxConnectionEndpoint* extra) override
    {
        events.push_back({event, endpoint, index, other, type});
        if ((event == SourceRequest || event == DestinationRequest) && refuse) return false;
        return FbxConnectionEndpoint::NotifyConnectionEvent(event, endpoint, index, other, type, extra);
    }
    std::vector<EpEvent> events;
    bool refuse = false;
};

// Accepts the endpoints in its set (all when `all`), optionally only for one
// connection type. Filters of one kind with equal sets are the same view.
class EpFilter : public FbxConnectionFilter {
public:
    explicit EpFilter(std::set<FbxConnectionEndpoint*> accepted, int kind = 7)
        : m_accepted(std::move(accepted)), m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }
    bool Accepts(FbxConnectionEndpoint* endpoint) override { return all || m_accepted.count(endpoint) > 0; }
    bool AcceptsConnection(FbxConnectionEndpoint* endpoint, int type) override
    {
        return Accepts(endpoint) && (onlyType < 0 || type == onlyType);
    }
    bool IsSame(FbxConnectionFilter* other) override
    {
        auto* same = dynamic_cast<EpFilter*>(other);
        return same != nullptr && same->m_kind == m_kind && same->m_accepted == m_accepted && same->all == all
               && same->onlyType == onlyType;
    }
    bool all = false;
    int onlyType = -1;

private:
    std::set<FbxConnectionEndpoint*> m_accepted;
    int m_kind;
};

std::vector<FbxConnectionEndpoint*> EpSources(const FbxConnectionEndpoint& endpoint)
{
    std::vector<FbxConnectionEndpoint*> list;
    for (int i = 0; i < endpoint.GetSourceCount(); ++i) list.push_back(endpoint.GetSource(i));
    return list;
}

std::vector<FbxConnectionEndpoint*> EpDestinations(const FbxConnectionEndpoint& endpoint)
{
    std::vector<FbxConnectionEndpoint*> list;
    for (int i = 0; i < endpoint.GetDestinationCount(); ++i) list.push_back(endpoint.GetDestination(i));
    return list;
}

// Every two-way entry is recorded at both ends with one type, and every view
// lists an ordered subsequence of its parent's entries.
void EpExpectConsistent(const std::vector<FbxConnectionEndpoint*>& endpoints)
{
    for (FbxConnectionEndpoint* d : endpoints) {
        for (int i = 0; i < d->GetSourceCount(); ++i) {
            FbxConnectionEndpoint* s = d->GetSource(i);
            if (d->GetSourceType(i) & FbxConnectionEndpoint::kOneWayType) continue;
            int atDestination = 0, atSource = 0;
            for (int k = 0; k < d->GetSourceCount(); ++k) atDestination += d->GetSource(k) == s;
            for (int k = 0; k < s->GetDestinationCount(); ++k) atSource += s->GetDestination(k) == d;
            EXPECT_EQ(atDestination, atSource);
        }
        for (int v = 0; v < d->GetSubEndpointCount(); ++v) {
            const FbxConnectionEndpoint* sub = d->GetSubEndpointAt(v);
            int cursor = 0;
            for (int k = 0; k < sub->GetSourceCount(); ++k) {
                while (cursor < d->GetSourceCount() && d->GetSource(cursor) != sub->GetSource(k)) ++cursor;
                EXPECT_LT(cursor, d->GetSourceCount()) << "view entry " << k << " not in parent order";
                ++cursor;
            }
            cursor = 0;
            for (int k = 0; k < sub->GetDestinationCount(); ++k) {
                while (cursor < d->GetDestinationCount() && d->GetDestination(cursor) != sub->GetDestination(k))
                    ++cursor;
                EXPECT_LT(cursor, d->GetDestinationCount());
                ++cursor;
            }
        }
    }
}

TEST(FbxConnectionEndpoint, ConnectBasicsOneWayAndDuplicates)
{
    EpRecorder a, b, c;
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(&a, &a, 0));
    EXPECT_TRUE(a.events.empty());
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(nullptr, &a, 0));

    // Request, connecting and connected events in order, at both ends.
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&a, &b, 6));
    ASSERT_EQ(b.events.size(), 3u);
    EXPECT_EQ(b.events[0].event, SourceRequest);
    EXPECT_EQ(b.events[1].event, SourceConnecting);
    EXPECT_EQ(b.events[1].index, -1);
    EXPECT_EQ(b.events[2].event, SourceConnected);
    EXPECT_EQ(b.events[2].index, 0);
    EXPECT_EQ(b.events[2].other, &a);
    ASSERT_EQ(a.events.size(), 3u);
    EXPECT_EQ(a.events[0].event, DestinationRequest);
    EXPECT_EQ(a.events[2].event, DestinationConnected);
    EXPECT_EQ(b.GetSourceType(0), 6);

    // Twice: two entries at each end; one disconnect removes the first of each.
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&a, &b, 2));
    EXPECT_EQ(EpSources(b), (std::vector<FbxConnectionEndpoint*>{&a, &a}));
    EXPECT_EQ(EpDestinations(a), (std::vector<FbxConnectionEndpoint*>{&b, &b}));
    ASSERT_TRUE(b.DisconnectSource(&a));
    EXPECT_EQ(b.GetSourceCount(), 1);
    EXPECT_EQ(b.GetSourceType(0), 2);
    EXPECT_EQ(a.GetDestinationCount(), 1);

    // A pair not connected: false and nothing told.
    a.events.clear();
    c.events.clear();
    EXPECT_FALSE(FbxConnectionEndpoint::Disconnect(&c, &a));
    EXPECT_TRUE(a.events.empty());
    EXPECT_TRUE(c.events.empty());

    // One way: the source is not asked, not told, not changed.
    c.SetFlags(c.GetFlags() | FbxConnectionEndpoint::OneWay);
    a.events.clear();
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&a, &c, 6));
    EXPECT_TRUE(a.events.empty());
    EXPECT_EQ(a.GetDestinationCount(), 1);
    EXPECT_EQ(c.GetSourceType(0), 6 | FbxConnectionEndpoint::kOneWayType);
    EXPECT_TRUE(c.DisconnectSource(&a));
    EXPECT_EQ(c.GetSourceCount(), 0);
    EpExpectConsistent({&a, &b, &c});
}

TEST(FbxConnectionEndpoint, AnEndpointThatGoesLeavesNoEntryBehind)
{
    // The other end's filter refuses the disconnect; the entry goes anyway.
    EpFilter none({});
    FbxConnectionEndpoint d;
    auto s = std::make_unique<FbxConnectionEndpoint>();
    ASSERT_TRUE(d.ConnectSource(s.get(), 0));
    d.SetFilter(&none, 0);
    EXPECT_FALSE(d.DisconnectSource(s.get()));
    s.reset();
    EXPECT_EQ(d.GetSourceCount(), 0);
    d.SetFilter(nullptr, 0);

    // A one-way source is not changed by the connect, but does not stay
    // behind in the destination when it goes.
    FbxConnectionEndpoint oneWay;
    oneWay.SetFlags(oneWay.GetFlags() | FbxConnectionEndpoint::OneWay);
    auto source = std::make_unique<FbxConnectionEndpoint>();
    ASSERT_TRUE(oneWay.ConnectSource(source.get(), 0));
    EXPECT_EQ(source->GetDestinationCount(), 0);
    source.reset();
    EXPECT_EQ(oneWay.GetSourceCount(), 0);
    // And the other way round: the destination goes first.
    auto target = std::make_unique<FbxConnectionEndpoint>();
    target->SetFlags(target->GetFlags() | FbxConnectionEndpoint::OneWay);
    FbxConnectionEndpoint kept;
    ASSERT_TRUE(target->ConnectSource(&kept, 0));
    target.reset();
    EXPECT_EQ(kept.GetDestinationCount(), 0);
}

TEST(FbxConnectionEndpoint, RefusalsLeaveBothEndsUnchanged)
{
    EpFilter none({});
    EpFilter all({});
    all.all = true;
    EpRecorder s, d;
    s.refuse = true;
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(&s, &d, 0));
    EXPECT_EQ(d.GetSourceCount(), 0);
    EXPECT_EQ(s.GetDestinationCount(), 0);
    // Only request events were sent.
    for (const EpEvent& event : d.events) EXPECT_EQ(event.event, SourceRequest);

    // A destination without HoldsSources, or a filter that refuses.
    s.refuse = false;
    d.SetFlags(FbxConnectionEndpoint::HoldsDestinations);
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(&s, &d, 0));
    d.SetFlags(FbxConnectionEndpoint::HoldsSources | FbxConnectionEndpoint::HoldsDestinations);
    d.SetFilter(&none, 0);
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(&s, &d, 0));
    d.SetFilter(nullptr, 0);

    // Connecting through a view whose parent refuses fails at every level.
    EpRecorder x;
    FbxConnectionEndpoint* view = d.GetSubEndpoint(&all);
    ASSERT_NE(view, nullptr);
    d.refuse = true;
    EXPECT_FALSE(FbxConnectionEndpoint::Connect(&x, view, 0));
    EXPECT_EQ(d.GetSourceCount(), 0);
    EXPECT_EQ(view->GetSourceCount(), 0);
    d.refuse = false;
    EXPECT_TRUE(FbxConnectionEndpoint::Connect(&x, view, 0));
    EXPECT_EQ(EpSources(d), std::vector<FbxConnectionEndpoint*>{&x});
    EXPECT_EQ(EpSources(*view), std::vector<FbxConnectionEndpoint*>{&x});
    // Disconnecting through the view removes it from the parent and every view.
    EXPECT_TRUE(FbxConnectionEndpoint::Disconnect(&x, view));
    EXPECT_EQ(d.GetSourceCount(), 0);
    EXPECT_EQ(view->GetSourceCount(), 0);
    EXPECT_EQ(x.GetDestinationCount(), 0);
}

void* EpFailingReallocate(void*, size_t) { return nullptr; }

TEST(FbxConnectionEndpoint, ListThatCannotGrowFailsTheConnectWithBothEndsUnchanged)
{
    EpFilter all({});
    all.all = true;
    EpRecorder d;
    std::vector<std::unique_ptr<FbxConnectionEndpoint>> sources;
    // Fill the destination's list (and its view's) to capacity.
    FbxConnectionEndpoint* view = d.GetSubEndpoint(&all);
    for (int i = 0; i < 4; ++i) {
        sources.push_back(std::make_unique<FbxConnectionEndpoint>());
        ASSERT_TRUE(FbxConnectionEndpoint::Connect(sources.back().get(), &d, 0));
    }
    FbxConnectionEndpoint s;
    const auto before = EpSources(d);
    const FbxReallocateHandler previous = MemGetReallocateHandler();
    MemSetReallocateHandler(EpFailingReallocate);
    d.events.clear();
    const bool connected = FbxConnectionEndpoint::Connect(&s, &d, 0);
    MemSetReallocateHandler(previous);
    EXPECT_FALSE(connected);
    EXPECT_EQ(EpSources(d), before);
    EXPECT_EQ(EpSources(*view), before);
    EXPECT_EQ(s.GetDestinationCount(), 0);
    for (const EpEvent& event : d.events) EXPECT_EQ(event.event, SourceRequest);
    // With memory back the same connect succeeds.
    EXPECT_TRUE(FbxConnectionEndpoint::Connect(&s, &d, 0));
    EXPECT_EQ(view->GetSourceCount(), 5);
    EpExpectConsistent({&d, &s});

    // More views than fit the marks kept without allocating: the marks cannot
    // grow, the connect fails, nothing changed.
    std::vector<std::unique_ptr<EpFilter>> filters;
    for (int v = 0; v < 20; ++v) {
        filters.push_back(std::make_unique<EpFilter>(std::set<FbxConnectionEndpoint*>{}, 100 + v));
        filters.back()->all = true;
        ASSERT_NE(d.GetSubEndpoint(filters.back().get()), nullptr);
    }
    FbxConnectionEndpoint t;
    MemSetReallocateHandler(EpFailingReallocate);
    const bool marked = FbxConnectionEndpoint::Connect(&t, &d, 0);
    // A view that cannot be filled is not made.
    EpFilter late({}, 99);
    late.all = true;
    FbxConnectionEndpoint* lateView = d.GetSubEndpoint(&late);
    MemSetReallocateHandler(previous);
    EXPECT_FALSE(marked);
    EXPECT_EQ(d.GetSourceCount(), 5);
    EXPECT_EQ(t.GetDestinationCount(), 0);
    for (int v = 0; v < d.GetSubEndpointCount(); ++v) EXPECT_EQ(d.GetSubEndpointAt(v)->GetSourceCount(), 5);
    EXPECT_EQ(lateView, nullptr);
    EXPECT_EQ(d.GetSubEndpointCount(), 21);
    d.DestroySubEndpoints();
}

TEST(FbxConnectionEndpoint, ViewsKeepTheParentOrder)
{
    FbxConnectionEndpoint a, b, c, e, f, g;
    EpFilter filter({&a, &c, &e});
    EpFilter equal({&a, &c, &e});
    EpFilter typed({&a});
    EpFilter noB({&a, &c, &e, &f, &g});
    EpRecorder d;
    for (FbxConnectionEndpoint* s : {&a, &b, &c}) ASSERT_TRUE(d.ConnectSource(s, 0));
    FbxConnectionEndpoint* view = d.GetSubEndpoint(&filter);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(EpSources(*view), (std::vector<FbxConnectionEndpoint*>{&a, &c}));
    EXPECT_EQ(view->GetParent(), &d);
    EXPECT_TRUE(view->GetFlags() & FbxConnectionEndpoint::OwnedByParent);

    // The same view for an equal filter; the endpoint itself for none.
    EXPECT_EQ(d.GetSubEndpoint(&equal), view);
    EXPECT_EQ(d.FindSubEndpoint(nullptr), &d);
    EXPECT_EQ(d.GetSubEndpointCount(), 1);

    // A source inserted between a and c in the parent lands between them in the view.
    ASSERT_TRUE(d.InsertSource(2, &e, 0));
    EXPECT_EQ(EpSources(d), (std::vector<FbxConnectionEndpoint*>{&a, &b, &e, &c}));
    EXPECT_EQ(EpSources(*view), (std::vector<FbxConnectionEndpoint*>{&a, &e, &c}));

    // A source the filter refuses: the view is told nothing.
    d.events.clear();
    ASSERT_TRUE(d.ConnectSource(&f, 0));
    EXPECT_EQ(view->GetSourceCount(), 3);

    // A view that accepts one type only keeps its entry when the other is removed.
    typed.onlyType = 9;
    FbxConnectionEndpoint* typedView = d.GetSubEndpoint(&typed);
    ASSERT_TRUE(d.ConnectSource(&a, 9));
    EXPECT_EQ(typedView->GetSourceCount(), 1);
    ASSERT_TRUE(d.DisconnectSource(&a)); // the first entry of a, type 0
    EXPECT_EQ(typedView->GetSourceCount(), 1);
    EXPECT_EQ(typedView->GetSourceType(0), 9);
    EpExpectConsistent({&d, &a, &b, &c, &e, &f});

    // DisconnectAllSources leaves exactly what its filter refuses.
    ASSERT_TRUE(d.ConnectSource(&g, 0));
    d.SetFilter(&noB, 0);
    d.DisconnectAllSources();
    EXPECT_EQ(EpSources(d), std::vector<FbxConnectionEndpoint*>{&b});
    d.SetFilter(nullptr, 0);

    // An endpoint listed twice with types a view tells apart: the view places new and moved entries by the entry of
    // its own type, not by the first of the endpoint.
    // (The filter is declared first so that it outlives the endpoint whose view reads it.)
    EpFilter typeZero({});
    typeZero.all = true;
    typeZero.onlyType = 0;
    FbxConnectionEndpoint twice;
    FbxConnectionEndpoint* zeroView = twice.GetSubEndpoint(&typeZero);
    ASSERT_TRUE(twice.ConnectSource(&a, 1));
    ASSERT_TRUE(twice.ConnectSource(&a, 0));
    ASSERT_TRUE(twice.ConnectSource(&c, 0));
    ASSERT_TRUE(twice.MoveSourceToIndex(2, 1));
    EXPECT_EQ(EpSources(twice), (std::vector<FbxConnectionEndpoint*>{&a, &c, &a}));
    EXPECT_EQ(EpSources(*zeroView), (std::vector<FbxConnectionEndpoint*>{&c, &a}));
}

TEST(FbxConnectionEndpoint, MovesSwapsAndReplaces)
{
    struct MoveRow {
        const char* op;
        int x, y;
        bool result;
        const char* order;
    };
    const MoveRow rows[] = {
            {"move", 2, 0, true, "CAB"},  {"move", 1, 1, false, "ABC"}, {"move", 1, 2, false, "ABC"},
            {"index", 0, 2, true, "BCA"}, {"index", 2, 0, true, "CAB"}, {"swap", 2, 0, true, "CBA"},
            {"swap", 0, 1, true, "BAC"},  {"move", 0, 3, true, "BCA"},  {"move", -1, 0, false, "ABC"},
    };
    for (const MoveRow& row : rows) {
        FbxConnectionEndpoint a, b, c;
        EpFilter view({&a, &c});
        EpRecorder d;
        FbxConnectionEndpoint* named[] = {&a, &b, &c};
        for (FbxConnectionEndpoint* s : named) ASSERT_TRUE(d.ConnectSource(s, 0));
        FbxConnectionEndpoint* sub = d.GetSubEndpoint(&view);
        d.events.clear();
        const std::string op = row.op;
        const bool result = op == "move"    ? d.MoveSource(row.x, row.y)
                            : op == "index" ? d.MoveSourceToIndex(row.x, row.y)
                                            : d.SwapSources(row.x, row.y);
        EXPECT_EQ(result, row.result) << op << row.x << row.y;
        std::string order;
        for (FbxConnectionEndpoint* s : EpSources(d)) order += char('A' + (s == &b) + 2 * (s == &c));
        EXPECT_EQ(order, row.order) << op << row.x << row.y;
        if (!row.result) {
            EXPECT_TRUE(d.events.empty());
        } else if (op == "move") {
            EXPECT_EQ(d.events.front().event, SourceMoving);
            EXPECT_EQ(d.events.back().event, SourceMoved);
        }
        EpExpectConsistent({&d});
        EXPECT_EQ(sub->GetSourceCount(), 2);
    }

    // Moving through a view moves the entries in the parent.
    FbxConnectionEndpoint a, b, c;
    EpFilter ac({&a, &c});
    EpRecorder d;
    for (FbxConnectionEndpoint* s : {&a, &b, &c}) ASSERT_TRUE(d.ConnectSource(s, 0));
    FbxConnectionEndpoint* sub = d.GetSubEndpoint(&ac);
    EXPECT_TRUE(sub->MoveSourceToIndex(1, 0));
    EXPECT_EQ(EpSources(d), (std::vector<FbxConnectionEndpoint*>{&c, &a, &b}));
    EXPECT_EQ(EpSources(*sub), (std::vector<FbxConnectionEndpoint*>{&c, &a}));

    // Replace: the new source takes the old one's place.
    FbxConnectionEndpoint n;
    EXPECT_TRUE(d.ReplaceSource(&a, &n, -1));
    EXPECT_EQ(EpSources(d), (std::vector<FbxConnectionEndpoint*>{&c, &n, &b}));
    EXPECT_EQ(a.GetDestinationCount(), 0);
    EXPECT_EQ(n.GetDestinationCount(), 1);

    // Past the end: a plain connect at the end with type 0.
    FbxConnectionEndpoint x, y, z;
    EpFilter onlyY({&y});
    EpRecorder s;
    ASSERT_TRUE(s.ConnectDestination(&x, 6));
    EXPECT_TRUE(s.ReplaceDestinationAt(5, &y));
    EXPECT_EQ(EpDestinations(s), (std::vector<FbxConnectionEndpoint*>{&x, &y}));
    EXPECT_EQ(s.GetDestinationType(1), 0);

    // A replace whose disconnect fails sends begin and end and answers false.
    s.SetFilter(&onlyY, 0);
    s.events.clear();
    EXPECT_FALSE(s.ReplaceDestination(&x, &z, -1));
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].event, ReplaceBeginAtSource);
    EXPECT_EQ(s.events[1].event, ReplaceEndAtSource);
    s.SetFilter(nullptr, 0);
}

// Discarding drops an endpoint's connections without events and removes it from every other end and their views,
// whether those go as well or live on.
TEST(FbxConnectionEndpoint, DiscardUnlinksFromTheEndsThatLiveOn)
{
    EpFilter all({});
    all.all = true;
    EpRecorder destination, source, oneWay;
    oneWay.SetFlags(oneWay.GetFlags() | FbxConnectionEndpoint::OneWay);
    FbxConnectionEndpoint* view = destination.GetSubEndpoint(&all);
    ASSERT_NE(view, nullptr);
    auto gone = std::make_unique<FbxConnectionEndpoint>();
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(gone.get(), &destination, 0));
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&source, &destination, 0));
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(gone.get(), &destination, 3));
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&source, gone.get(), 0));
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(gone.get(), &oneWay, 0));
    ASSERT_NE(gone->GetSubEndpoint(&all), nullptr);
    destination.events.clear();
    source.events.clear();
    oneWay.events.clear();

    gone->DiscardConnections();
    EXPECT_EQ(gone->GetSourceCount() + gone->GetDestinationCount() + gone->GetSubEndpointCount(), 0);
    EXPECT_EQ(EpSources(destination), (std::vector<FbxConnectionEndpoint*>{&source}));
    EXPECT_EQ(EpSources(*view), (std::vector<FbxConnectionEndpoint*>{&source}));
    EXPECT_EQ(EpDestinations(source), (std::vector<FbxConnectionEndpoint*>{&destination}));
    EXPECT_EQ(oneWay.GetSourceCount(), 0);
    EXPECT_TRUE(destination.events.empty());
    EXPECT_TRUE(source.events.empty());
    EXPECT_TRUE(oneWay.events.empty());
    gone.reset();

    // The ends that lived on work as before.
    ASSERT_TRUE(FbxConnectionEndpoint::Connect(&oneWay, &destination, 0));
    EXPECT_EQ(EpSources(*view), (std::vector<FbxConnectionEndpoint*>{&source, &oneWay}));
    EXPECT_TRUE(destination.DisconnectSource(&source));
    EpExpectConsistent({&destination, &source, &oneWay});
}

TEST(FbxConnectionEndpoint, ManyViewsAndLongChainsEndCleanly)
{
    // 300 views of one endpoint, each kept in step.
    auto d = std::make_unique<FbxConnectionEndpoint>();
    std::vector<std::unique_ptr<EpFilter>> filters;
    std::vector<std::unique_ptr<FbxConnectionEndpoint>> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(std::make_unique<FbxConnectionEndpoint>());
    for (int v = 0; v < 300; ++v) {
        std::set<FbxConnectionEndpoint*> accepted;
        for (int i = 0; i < 40; ++i)
            if ((i + v) % 3 != 0) accepted.insert(sources[size_t(i)].get());
        filters.push_back(std::make_unique<EpFilter>(accepted, v));
        ASSERT_NE(d->GetSubEndpoint(filters.back().get()), nullptr);
    }
    EXPECT_EQ(d->GetSubEndpointCount(), 300);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(d->InsertSource(i / 2, sources[size_t(i)].get(), 0));
    for (int i = 0; i < 40; i += 3) ASSERT_TRUE(d->DisconnectSource(sources[size_t(i)].get()));
    std::vector<FbxConnectionEndpoint*> all{d.get()};
    EpExpectConsistent(all);
    for (int v = 0; v < 300; ++v) {
        int expected = 0;
        for (int i = 0; i < 40; ++i) expected += i % 3 != 0 && (i + v) % 3 != 0;
        EXPECT_EQ(d->GetSubEndpointAt(v)->GetSourceCount(), expected);
    }
    d.reset(); // destroys the views and drops the other ends' entries
    for (auto& source : sources) EXPECT_EQ(source->GetDestinationCount(), 0);

    // A chain of 100,000 connections, destroyed from the front.
    std::vector<std::unique_ptr<FbxConnectionEndpoint>> chain(100000);
    for (auto& link : chain) link = std::make_unique<FbxConnectionEndpoint>();
    for (size_t i = 1; i < chain.size(); ++i) ASSERT_TRUE(chain[i - 1]->ConnectDestination(chain[i].get(), 0));
    for (auto& link : chain) link.reset();

    // Parent chains: cycles and chains deeper than the limit are refused.
    std::vector<std::unique_ptr<FbxConnectionEndpoint>> parents(FbxConnectionEndpoint::kMaxParentDepth + 10);
    for (auto& link : parents) link = std::make_unique<FbxConnectionEndpoint>();
    int refused = 0;
    for (size_t i = 1; i < parents.size(); ++i) refused += !parents[i]->SetParent(parents[i - 1].get());
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(parents[0]->SetParent(parents[1].get()));
    EXPECT_FALSE(parents[0]->SetParent(parents[0].get()));
    // Events forwarded up the longest chain allowed end.
    FbxConnectionEndpoint other;
    EXPECT_TRUE(FbxConnectionEndpoint::Connect(&other, parents[parents.size() - 20].get(), 0));
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) it->reset();
}

// One destination with 100,000 sources and a view holding half of them: disconnecting them one by one, first to
// last or last to first, costs time in proportion to their number, and every list keeps its order.
TEST(FbxConnectionEndpoint, ManySourcesDisconnectOneByOne)
{
    constexpr int kCount = 100000;
    std::vector<std::unique_ptr<FbxConnectionEndpoint>> sources(kCount);
    for (auto& source : sources) source = std::make_unique<FbxConnectionEndpoint>();
    // The filter outlives the endpoint, whose view releases it when it goes.
    EpFilter odd({});
    FbxConnectionEndpoint d;
    odd.all = true;
    odd.onlyType = 1;
    FbxConnectionEndpoint* view = d.GetSubEndpoint(&odd);
    ASSERT_NE(view, nullptr);
    auto connectAll = [&](int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(d.ConnectSource(sources[size_t(i)].get(), i % 2));
    };

    // A long list with one endpoint twice: a disconnect takes its first entry, the views the matching one.
    constexpr int kShort = 1000;
    connectAll(kShort);
    ASSERT_TRUE(d.ConnectSource(sources[4].get(), 1));
    EXPECT_EQ(d.FindSourceIndex(sources[4].get()), 4);
    ASSERT_TRUE(d.DisconnectSource(sources[4].get()));
    EXPECT_EQ(d.FindSourceIndex(sources[4].get()), kShort - 1);
    EXPECT_EQ(d.GetSourceType(kShort - 1), 1);
    EXPECT_EQ(view->GetSource(view->GetSourceCount() - 1), sources[4].get());
    EXPECT_EQ(view->GetSourceCount(), kShort / 2 + 1);
    ASSERT_TRUE(d.DisconnectSource(sources[4].get()));
    EXPECT_EQ(d.FindSourceIndex(sources[4].get()), -1);
    EXPECT_FALSE(d.DisconnectSource(sources[4].get()));

    // Every third source gone from the middle: both lists keep the order of the rest.
    for (int i = 0; i < kShort; i += 3) d.DisconnectSource(sources[size_t(i)].get());
    std::vector<FbxConnectionEndpoint*> kept, keptOdd;
    for (int i = 0; i < kShort; ++i) {
        if (i % 3 == 0 || i == 4) continue;
        kept.push_back(sources[size_t(i)].get());
        if (i % 2 == 1) keptOdd.push_back(sources[size_t(i)].get());
    }
    EXPECT_EQ(EpSources(d), kept);
    EXPECT_EQ(EpSources(*view), keptOdd);
    EXPECT_EQ(sources[7]->GetDestinationCount(), 1);
    EXPECT_EQ(sources[9]->GetDestinationCount(), 0);
    d.DisconnectAllSources();
    EXPECT_EQ(view->GetSourceCount(), 0);

    for (const bool forward : {true, false}) {
        connectAll(kCount);
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kCount; ++k) {
            const int i = forward ? k : kCount - 1 - k;
            ASSERT_TRUE(d.DisconnectSource(sources[size_t(i)].get()));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 0.5) << (forward ? "first to last" : "last to first");
        EXPECT_EQ(d.GetSourceCount(), 0);
        EXPECT_EQ(view->GetSourceCount(), 0);
        EXPECT_EQ(sources[kCount / 2]->GetDestinationCount(), 0);
    }
}

} // namespace
