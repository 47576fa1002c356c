/*
 * Drives notification reports through their life: a standard catalogue of entries, details posted
 * against entry ids, output as log text, messages and presentation calls, filters taken over the
 * entries, and a report owned by the manager with a log file. The fixture gives each test a
 * manager whose message emitter feeds a callback listener, so a log line can be checked both in
 * the report's own text and in the message sent out. A recording subclass notes which entry and
 * detail each output call presents. Reports built on the stack must be initialized before they are
 * queried: outside Initialize and Finalize, counts are -1 and output is refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

using namespace Tessarine::fbx;

namespace {

// The two vectors grow together, so the same index in both belongs to one message.
struct NotifyCapture {
    std::vector<std::string> classes;
    std::vector<std::string> texts;
};

// Runs for each message the listener receives. The user data must be the NotifyCapture given to
// SetCallback, as the cast is unchecked.
void NotifyCollect(FbxMessage* message, void* userData)
{
    auto* capture = static_cast<NotifyCapture*>(userData);
    FbxText value;
    message->GetTextField("FbxMessageClass", value);
    capture->classes.emplace_back(value.GetChars());
    // One text object serves both fields, so it is emptied to keep the class name from passing for
    // the message text.
    value.Clear();
    message->GetTextField("FbxLogMsgRawMessage", value);
    capture->texts.emplace_back(value.GetChars());
}

// A report that shows nothing but remembers what it was asked to show.
class NotifyRecordingReport : public FbxUserNotification {
public:
    using FbxUserNotification::FbxUserNotification;
    // Notes the request first, then lets the base class do its part whatever answer holds. The
    // result is true only when both agree, which lets a test force a refusal.
    bool PresentEntry(bool present, FbxNotificationEntry* entry, int32_t detailIndex) override
    {
        // The detail index follows a hash sign: "Embed Media:#0" is detail 0 of that entry, and a
        // suffix of -1 means no particular detail. A null entry leaves the summary part empty.
        shown.push_back(std::string(entry ? entry->GetSummary().GetChars() : "") + "#" + std::to_string(detailIndex));
        return FbxUserNotification::PresentEntry(present, entry, detailIndex) && answer;
    }
    // This false is what GetCloseResult reports after Finalize, where a plain report answers true.
    bool AfterFinalize() override { return false; }
    std::vector<std::string> shown;
    bool answer = true;
};

class NotifyCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        // The callback is set before the listener joins the emitter, so no message can arrive
        // without a place to go.
        listener.SetCallback(&NotifyCollect, &capture);
        manager->GetMessageEmitter()->AddListener(&listener);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture, so it leaves the emitter before the manager is
        // destroyed. After the log file test this is a second manager, whose emitter was never
        // given the listener.
        if (manager->GetMessageEmitter()) manager->GetMessageEmitter()->RemoveListener(&listener);
        manager->Destroy();
    }
    std::string Log(const FbxUserNotification& report) const
    {
        return report.GetLogText() ? report.GetLogText()->GetChars() : "<none>";
    }

    FbxManager* manager = nullptr;
    FbxCallbackLogListener listener;
    NotifyCapture capture;
};

TEST_F(NotifyCase, StandardCatalogueAndRefusalsBeforeInitialize)
{
    FbxUserNotification report(manager, FbxText(), FbxText());
    // A non-null marker that is never dereferenced. It shows that the failed GetDetailRecord call
    // below really writes null into its output argument.
    FbxNotificationEntry* entry = reinterpret_cast<FbxNotificationEntry*>(1);
    EXPECT_EQ(report.GetEntryCount(), -1);
    EXPECT_EQ(report.GetEntryAt(0), nullptr);
    EXPECT_EQ(report.GetDetailRecordCount(), -1);
    EXPECT_EQ(report.GetDetailRecord(0, entry), 0);
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(report.Output());
    EXPECT_FALSE(report.OutputMessage("s", "d", 2));

    report.Initialize();
    ASSERT_EQ(report.GetEntryCount(), 8);
    // Listed by position in the catalogue, which is not the same as the id.
    const char* summaries[] = {"BindPose - Invalid BindPose",
                               "BindPose - Invalid Argument",
                               "BindPose - Incomplete BindPose [nodes parents]",
                               "BindPose - Incomplete BindPose [link nodes]",
                               "BindPose - Incomplete BindPose [link nodes parents]",
                               "BindPose - Mismatched Matrices",
                               "Reading or writing file.",
                               "Embed Media:"};
    const int32_t classes[] = {1, 1, 2, 2, 2, 2, 2, 2};
    for (int32_t i = 0; i < 8; ++i) {
        const FbxNotificationEntry* at = report.GetEntryAt(i);
        ASSERT_NE(at, nullptr);
        EXPECT_STREQ(at->GetSummary().GetChars(), summaries[i]);
        EXPECT_EQ(at->GetClass(), classes[i]);
        // Entries stay withheld until something is posted to them.
        EXPECT_TRUE(at->IsWithheld());
    }
    // Id 7 sits at position 6, while id 6 is the "Embed Media:" entry at position 7. Code that
    // mixes ids and positions still works for 0 to 5 and goes wrong here.
    EXPECT_EQ(report.GetEntryById(7), report.GetEntryAt(6));
    EXPECT_STREQ(report.GetEntryById(1)->GetDescription().GetChars(), "The pRoot pointer is NULL.");
    EXPECT_EQ(report.GetEntryAt(8), nullptr);
    EXPECT_EQ(report.GetEntryById(8), nullptr);
    // A record out of range gives -2 once initialized, against 0 before Initialize.
    EXPECT_EQ(report.GetDetailRecord(0, entry), -2);
    // Withheld entries are not logged.
    EXPECT_TRUE(report.Output());
    EXPECT_EQ(Log(report), "");
    report.Finalize();
    EXPECT_EQ(report.GetEntryCount(), -1);
    EXPECT_TRUE(report.GetCloseResult());
}

TEST_F(NotifyCase, DetailsAreKeptOnceAndEveryPostIsRecorded)
{
    FbxUserNotification report(manager, FbxText(), FbxText());
    report.Initialize();
    struct Post {
        int32_t id;
        const char* text;
        int32_t record;
        int32_t detail;
    };
    // AddDetail returns a record number that counts posts over the whole report, while detail is
    // the place in that entry's own list. The second "Hips" for id 2 and the empty text still get
    // records 2 and 3, but with detail -1 because nothing was stored. "Hips" for id 5 is stored as
    // its detail 0, since repeats are judged per entry. Unknown ids give -1 and no record.
    const Post posts[] = {{2, "Hips", 0, 0}, {2, "Spine", 1, 1}, {2, "Hips", 2, -1}, {2, "", 3, -1},
                          {5, "Hips", 4, 0}, {99, "x", -1, 0},   {-1, "x", -1, 0}};
    for (const Post& post : posts) {
        EXPECT_EQ(report.AddDetail(post.id, post.text), post.record) << post.id << " " << post.text;
        if (post.record < 0) continue;
        FbxNotificationEntry* entry = nullptr;
        EXPECT_EQ(report.GetDetailRecord(post.record, entry), post.detail);
        EXPECT_EQ(entry, report.GetEntryById(post.id));
    }
    // Four posts reached id 2, but just "Hips" and "Spine" were kept.
    EXPECT_EQ(report.GetEntryById(2)->GetDetailCount(), 2);
    EXPECT_FALSE(report.GetEntryById(2)->IsWithheld());
    // A null object still takes the next record, 5, and lifts the withholding.
    EXPECT_EQ(report.AddObjectDetail(3, nullptr), 5);
    EXPECT_FALSE(report.GetEntryById(3)->IsWithheld());

    // A known id keeps its texts and class; a new id is appended, withheld.
    EXPECT_EQ(report.AddEntry(2, "Other", "Other", 4), 2);
    EXPECT_STREQ(report.GetEntryById(2)->GetSummary().GetChars(), "BindPose - Incomplete BindPose [nodes parents]");
    EXPECT_EQ(report.AddEntry(40, "Custom", "Text", 4), 40);
    EXPECT_EQ(report.GetEntryCount(), 9);
    EXPECT_TRUE(report.GetEntryAt(8)->IsWithheld());
    report.Finalize();
}

TEST_F(NotifyCase, LogLinesCarryTheClassTagAndGoOutAsLogMessages)
{
    FbxUserNotification report(manager, FbxText(), FbxText());
    report.Initialize();
    // No log file: the emitter is only the one the manager hands over.
    manager->SetNotificationTarget(&report);
    // Resetting the emitter while the report is the manager's target is what hands the report an
    // emitter. The captured messages below show that the fixture's listener is still reached
    // through it.
    manager->SetMessageEmitter(nullptr);
    // The report is a local object, so the manager must not keep it as its target.
    manager->SetNotificationTarget(nullptr);

    struct Row {
        int32_t entryClass;
        const char* line;
        const char* messageClass;
    };
    // The line tag and the message class are chosen by different rules. Class 6 has the bits of
    // both 2 and 4: its line is tagged as a warning, yet the message goes out as an error. Classes
    // 0 and 8 come out as errors in both.
    const Row rows[] = {
            {2, "[WARNING] S - D", "FbxLogMsg:Warning"}, {4, "[INFO   ] S - D", "FbxLogMsg:Info"},
            {1, "[ERROR  ] S - D", "FbxLogMsg:Error"},   {0, "[ERROR  ] S - D", "FbxLogMsg:Error"},
            {8, "[ERROR  ] S - D", "FbxLogMsg:Error"},   {6, "[WARNING] S - D", "FbxLogMsg:Error"},
    };
    for (const Row& row : rows) {
        capture = {};
        const std::string before = Log(report);
        EXPECT_TRUE(report.OutputMessage("S", "D", row.entryClass));
        // The log text grows with each call, so only the part added by this row is compared.
        EXPECT_EQ(Log(report).substr(before.size()), row.line) << row.entryClass;
        ASSERT_EQ(capture.classes.size(), 1u) << row.entryClass;
        EXPECT_EQ(capture.classes[0], row.messageClass);
        EXPECT_EQ(capture.texts[0], row.line);
    }
    // Skipping the log presents without logging.
    const std::string before = Log(report);
    EXPECT_TRUE(report.OutputMessage("S", "D", 2, true));
    EXPECT_EQ(Log(report), before);

    FbxUserNotification fresh(manager, FbxText(), FbxText());
    fresh.Initialize();
    fresh.SetMessageEmitter(manager->GetMessageEmitter());
    fresh.AddDetail(2, "a");
    fresh.AddDetail(2, "b");
    fresh.AddDetail(5, "c");
    // A line is the tag, the summary, " - " and the description. Details follow, each after one
    // space.
    const std::string entry2 = "[WARNING] BindPose - Incomplete BindPose [nodes parents] - The following parent and/or "
                               "ancestor node(s) is/are not part of the BindPose definition.";
    const std::string entry5 = "[WARNING] BindPose - Mismatched Matrices - The relative matrix of the following "
                               "link(s) do not match the one stored in the BindPose definition.";
    EXPECT_TRUE(fresh.Output(FbxUserNotification::eEntries, 2));
    EXPECT_EQ(Log(fresh), entry2 + " a b");
    // Every entry: only those with details are logged, lines end to end.
    EXPECT_TRUE(fresh.Output(FbxUserNotification::eEntries, -1));
    // The first output is still in the text, so entry 2 appears twice before entry 5.
    EXPECT_EQ(Log(fresh), entry2 + " a b" + entry2 + " a b" + entry5 + " c");
    // Finalizing and initializing again starts with an empty log and no records, so the numbering
    // begins at 0 once more.
    fresh.Finalize();
    fresh.Initialize();
    fresh.AddDetail(2, "a");
    fresh.AddDetail(2, "b");
    // Record 1 is the post of "b", so the line carries that detail alone. Output by id then writes
    // one line with both details, not one line per record.
    EXPECT_TRUE(fresh.Output(FbxUserNotification::eDetailRecords, 1));
    EXPECT_TRUE(fresh.OutputById(2, FbxUserNotification::eDetailRecords));
    EXPECT_EQ(Log(fresh), entry2 + " b" + entry2 + " a b");
    fresh.Finalize();
    report.Finalize();
}

TEST_F(NotifyCase, OutputSelectsEntriesAndRecordsForPresentation)
{
    NotifyRecordingReport report(manager, FbxText(), FbxText());
    report.Initialize();
    report.AddDetail(3, "Bone");
    // The repeat makes record 1 without a stored detail, so it is presented with index -1.
    report.AddDetail(3, "Bone");
    report.AddDetail(6, "tex.png");
    struct Row {
        int32_t kind;
        int32_t index;
        bool result;
        std::vector<std::string> shown;
    };
    const std::string links = "BindPose - Incomplete BindPose [link nodes]";
    // Kind 0 goes by entry position and kind 1 by record number; index -1 takes them all. The
    // three posts made records 0 to 2, so record 3 is refused, as are entry 8, the unknown kind 2
    // and index -2. A refused call presents nothing.
    const Row rows[] = {
            {0, 2, true, {"BindPose - Incomplete BindPose [nodes parents]#-1"}},
            {1, -1, true, {links + "#0", links + "#-1", "Embed Media:#0"}},
            {1, 1, true, {links + "#-1"}},
            {1, 3, false, {}},
            {0, 8, false, {}},
            {2, -1, false, {}},
            {0, -2, false, {}},
    };
    for (const Row& row : rows) {
        report.shown.clear();
        EXPECT_EQ(report.Output(row.kind, row.index), row.result) << row.kind << " " << row.index;
        EXPECT_EQ(report.shown, row.shown) << row.kind << " " << row.index;
    }
    report.shown.clear();
    EXPECT_TRUE(report.Output(0, -1));
    // Withheld entries are presented too, although they are left out of the log.
    EXPECT_EQ(report.shown.size(), 8u);
    report.shown.clear();
    EXPECT_TRUE(report.OutputById(3, FbxUserNotification::eDetailRecords));
    EXPECT_EQ(report.shown, (std::vector<std::string>{links + "#0", links + "#-1"}));
    EXPECT_FALSE(report.OutputById(42, 0));
    EXPECT_FALSE(report.OutputById(3, 5));
    report.answer = false;
    EXPECT_FALSE(report.Output(1, -1));
    report.Finalize();
    EXPECT_FALSE(report.GetCloseResult());
}

TEST_F(NotifyCase, FiltersSnapshotVisibleEntriesByClass)
{
    NotifyRecordingReport report(manager, FbxText(), FbxText());
    report.Initialize();
    report.AddDetail(0, "PoseA");
    report.AddDetail(2, "Hips");
    report.AddDetail(2, "Spine");
    report.AddDetail(2, "Hips");
    report.AddEntry(20, "Note", "Informative", 4);
    // The empty text stores no detail but makes record 4 and lifts the withholding, so "Note" can
    // pass the filters with zero details.
    report.AddDetail(20, "");

    struct Row {
        int32_t mask;
        int32_t kind;
        bool omit;
        std::vector<std::string> items;
    };
    // Items read as summary and detail count. With kind 1 each record becomes its own item: for
    // mask 2 the posts "Hips", "Spine" and "Hips" give counts 1, 1 and 0, the repeat having no
    // detail. Omitting details turns 2 into 0. Mask 8 matches no entry and kind 5 is unknown, so
    // both filters are empty.
    const Row rows[] = {
            {1 | 2 | 4,
             0,
             false,
             {"BindPose - Invalid BindPose:1", "BindPose - Incomplete BindPose [nodes parents]:2", "Note:0"}},
            {2, 0, true, {"BindPose - Incomplete BindPose [nodes parents]:0"}},
            {2,
             1,
             false,
             {"BindPose - Incomplete BindPose [nodes parents]:1", "BindPose - Incomplete BindPose [nodes parents]:1",
              "BindPose - Incomplete BindPose [nodes parents]:0"}},
            {4, 1, false, {"Note:0"}},
            {8, 0, false, {}},
            {7, 5, false, {}},
    };
    for (const Row& row : rows) {
        FbxNotificationFilter filter(report, row.mask, row.kind, row.omit);
        std::vector<std::string> items;
        for (int32_t i = 0; i < filter.GetCount(); ++i) {
            const FbxNotificationEntry* item = filter.GetItem(i);
            items.push_back(std::string(item->GetSummary().GetChars()) + ":" + std::to_string(item->GetDetailCount()));
            EXPECT_FALSE(item->IsWithheld());
        }
        EXPECT_EQ(items, row.items) << row.mask << " " << row.kind;
    }

    // Mask 7 lets the three classes in use through, so each of the five records gives an item.
    FbxNotificationFilter filter(report, 7, 1, false);
    ASSERT_EQ(filter.GetCount(), 5);
    // A new filter stands before its first item, and Next does not start the walk; First must be
    // called.
    EXPECT_EQ(filter.Next(), nullptr);
    EXPECT_EQ(filter.First(), filter.GetItem(0));
    EXPECT_EQ(filter.Next(), filter.GetItem(1));
    EXPECT_EQ(filter.Previous(), filter.GetItem(0));
    EXPECT_EQ(filter.Previous(), nullptr);
    EXPECT_EQ(filter.GetPosition(), -1);
    EXPECT_EQ(filter.Previous(), nullptr);
    filter.First();
    // Four steps lead from item 0 to item 4. The next one stops past the end, from where Previous
    // returns item 4 again.
    for (int i = 0; i < 4; ++i) EXPECT_NE(filter.Next(), nullptr);
    EXPECT_EQ(filter.Next(), nullptr);
    EXPECT_EQ(filter.Previous(), filter.GetItem(4));
    EXPECT_STREQ(filter.GetItem(1)->GetDetail(0)->GetChars(), "Hips");

    report.shown.clear();
    EXPECT_TRUE(report.OutputFiltered(filter));
    EXPECT_EQ(report.shown.size(), 5u);
    // The walk above left the filter on item 4; output rewinds it to before the first item.
    EXPECT_EQ(filter.GetPosition(), -1);
    FbxNotificationFilter empty(report, 8, 0, false);
    EXPECT_FALSE(report.OutputFiltered(empty));
    report.Finalize();
}

TEST_F(NotifyCase, LogFileUnderTheLogFolderAndTheManagersReport)
{
    std::string base = ::testing::TempDir() + "notifyXXXXXX";
    // mkdtemp writes the real folder name over the X characters, so base names the new folder from
    // here on.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    ASSERT_TRUE(FbxPathTools::SetTempFolder(FbxPathTools::FromSystemPath(base.c_str()).GetChars()));

    const int listeners = manager->GetMessageEmitter()->GetListenerCount();
    FbxUserNotification* report = FbxUserNotification::Create(manager, "logs\\pose.log", "Session opened");
    ASSERT_NE(report, nullptr);
    // While the manager has a report, Create returns that one and the new file name is not used.
    EXPECT_EQ(FbxUserNotification::Create(manager, "other.log", ""), report);
    EXPECT_EQ(manager->GetNotificationTarget(), report);
    ASSERT_NE(report->GetLogFile(), nullptr);
    EXPECT_TRUE(report->GetLogFile()->IsOpen());
    // The extra listener is the report's log file.
    EXPECT_EQ(manager->GetMessageEmitter()->GetListenerCount(), listeners + 1);

    report->AddDetail(3, "Spine");
    // The manager's new emitter takes the report's file along.
    manager->SetMessageEmitter(nullptr);
    EXPECT_TRUE(report->Output(0, 3));
    FbxUserNotification::Destroy(manager);
    EXPECT_EQ(manager->GetNotificationTarget(), nullptr);
    EXPECT_EQ(manager->GetMessageEmitter()->GetListenerCount(), listeners);
    FbxUserNotification::Destroy(manager);

    // Read after Destroy, so the report no longer holds the file open.
    std::ifstream file(base + "/logs/pose.log");
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_NE(content.str().find("Session opened"), std::string::npos);
    EXPECT_NE(content.str().find("[WARNING] BindPose - Incomplete BindPose [link nodes] - The following Link node(s) "
                                 "is/are not part of the BindPose definition. Spine"),
              std::string::npos);

    // A report left to the manager ends with it.
    ASSERT_NE(FbxUserNotification::Create(manager, "logs\\second.log", "again"), nullptr);
    // The folder setting outlives the manager, so it is reset before the folder is deleted.
    FbxPathTools::SetTempFolder(nullptr);
    std::remove((base + "/logs/pose.log").c_str());
    // This manager ends inside the test, so the listener is detached here. A new manager is then
    // made for TearDown to work on.
    manager->GetMessageEmitter()->RemoveListener(&listener);
    manager->Destroy();
    manager = FbxManager::Create();
    std::remove((base + "/logs/second.log").c_str());
    // A folder can be removed only when empty, so the files go first and the outer folder last.
    std::remove((base + "/logs").c_str());
    std::remove(base.c_str());
}

} // namespace
