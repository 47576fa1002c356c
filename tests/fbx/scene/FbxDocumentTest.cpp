/*
 * Covers documents from creation to destruction: their property tables, document information,
 * animation stacks and take records, copying, content offloading, nesting and references through
 * instances. The tests that need animation stacks first install DocStackStandIns, which registers
 * test classes and restores the previous ones on leaving scope. DocCountingPeripheral plays the
 * storage side of offloading, so a test can count calls and force refusals. The queries that fill
 * arrays are given used arrays where it matters whether they append or replace.
 */
#include "sdk/fbx/scene/FbxDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FbxDocumentRows.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "../core/FbxTestClass.h"

using namespace Tessarine::fbx;
using namespace DocTest;

namespace {

// Installs stand-in classes for the animation stack and layer for one test, and puts the previous callbacks back.
class DocStackStandIns {
public:
    DocStackStandIns()
        : mStack(FbxRegisteredClassAllocator(FbxClassRow::AnimStack))
        , mLayer(FbxRegisteredClassAllocator(FbxClassRow::AnimLayer))
    {
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimStack,
                                       &FbxObject::AllocateObject<FbxTestStandIn<FbxClassRow::AnimStack>>);
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimLayer,
                                       &FbxObject::AllocateObject<FbxTestStandIn<FbxClassRow::AnimLayer>>);
    }
    ~DocStackStandIns()
    {
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimStack, mStack);
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimLayer, mLayer);
    }
    DocStackStandIns(const DocStackStandIns&) = delete;
    DocStackStandIns& operator=(const DocStackStandIns&) = delete;

private:
    FbxAllocateCallback mStack;
    FbxAllocateCallback mLayer;
};

// Turns object pointers into names, so that a comparison checks order and content at once and
// prints readable text on failure.
std::vector<std::string> DocNames(const FbxDynArray<FbxObject*>& objects)
{
    std::vector<std::string> names;
    for (FbxObject* object : objects) names.emplace_back(object->GetName());
    return names;
}

TEST(FbxDocumentDoc, PropertyRowsAndClass)
{
    DocManager manager;
    FbxDocument* document = FbxDocument::Create(manager.Get(), "Doc");
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->GetClassId().GetName(), "FbxDocument");
    EXPECT_TRUE(document->Is(FbxCollection::StaticClassId()));
    // These two rows are the full list, so the collection class beneath the document adds no
    // properties of its own.
    DocCheckRows(*document, {
                                    {"SourceObject", "object", DocKind::Object, {}, nullptr, 1},
                                    {"ActiveAnimStackName", "KString", DocKind::Text, {}, "", 1},
                            });
    ASSERT_NE(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(document->GetPeripheral(), nullptr);
    EXPECT_EQ(document->GetTakeRecordCount(), 0);
    // The document owns its information: the manager does not list it.
    for (int i = 0; i < manager->ObjectCount(); ++i) EXPECT_NE(manager->ObjectAt(i), document->GetDocumentInfo());
}

TEST(FbxDocumentDoc, InformationRowsClearAndVersionNames)
{
    DocManager manager;
    FbxDocumentInfo* info = FbxDocumentInfo::Create(manager.Get(), "info");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetClassId().GetName(), "FbxDocumentInfo");
    // The order is depth first: each compound is followed directly by its children. The compounds
    // carry flag word 0, and LastSaved has no FileName child although Original does.
    DocCheckRows(*info, {
                                {"DocumentUrl", "Url", DocKind::Text, {}, "", 1},
                                {"SrcDocumentUrl", "Url", DocKind::Text, {}, "", 1},
                                {"Original", "Compound", DocKind::Compound, {}, nullptr, 0},
                                {"Original|ApplicationVendor", "KString", DocKind::Text, {}, "", 1},
                                {"Original|ApplicationName", "KString", DocKind::Text, {}, "", 1},
                                {"Original|ApplicationVersion", "KString", DocKind::Text, {}, "", 1},
                                {"Original|DateTime_GMT", "DateTime", DocKind::DateTime, {}, nullptr, 1},
                                {"Original|FileName", "KString", DocKind::Text, {}, "", 1},
                                {"LastSaved", "Compound", DocKind::Compound, {}, nullptr, 0},
                                {"LastSaved|ApplicationVendor", "KString", DocKind::Text, {}, "", 1},
                                {"LastSaved|ApplicationName", "KString", DocKind::Text, {}, "", 1},
                                {"LastSaved|ApplicationVersion", "KString", DocKind::Text, {}, "", 1},
                                {"LastSaved|DateTime_GMT", "DateTime", DocKind::DateTime, {}, nullptr, 1},
                                {"DocumentEmbeddedUrl", "Url", DocKind::Text, {}, "", 65},
                                {"SceneThumbnail", "object", DocKind::Object, {}, nullptr, 65},
                        });
    EXPECT_TRUE(info->mTitle.IsEmpty() && info->mSubject.IsEmpty() && info->mAuthor.IsEmpty()
                && info->mKeywords.IsEmpty() && info->mRevision.IsEmpty() && info->mComment.IsEmpty());
    EXPECT_EQ(info->SceneThumbnailObject(), nullptr);

    // Clear empties the application fields and texts but keeps both document URLs.
    info->DocumentUrl.SetText("a.fbx");
    info->SrcDocumentUrl.SetText("b.fbx");
    info->OriginalApplicationName.SetText("Maker");
    info->LastSavedApplicationVersion.SetText("2.0");
    info->EmbeddedUrl.SetText("c.fbm");
    FbxDateTimeValue date;
    date.year = 2020;
    date.month = 5;
    date.day = 4;
    info->OriginalDateTimeGMT.SetDateTime(date);
    info->mTitle = "Title";
    info->mComment = "Comment";
    info->Clear();
    EXPECT_STREQ(info->DocumentUrl.GetText().GetChars(), "a.fbx");
    EXPECT_STREQ(info->SrcDocumentUrl.GetText().GetChars(), "b.fbx");
    EXPECT_STREQ(info->OriginalApplicationName.GetText().GetChars(), "");
    EXPECT_STREQ(info->LastSavedApplicationVersion.GetText().GetChars(), "");
    // Being a URL does not protect a field: the embedded one is emptied, unlike the two document
    // URLs.
    EXPECT_STREQ(info->EmbeddedUrl.GetText().GetChars(), "");
    EXPECT_TRUE(info->OriginalDateTimeGMT.GetDateTime() == FbxDateTimeValue());
    EXPECT_TRUE(info->mTitle.IsEmpty() && info->mComment.IsEmpty());

    // Something connected to "SceneThumbnail" that is not a thumbnail is not answered.
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    // Connecting accepts any object and reports success. The class is judged on reading, which is
    // why the next line gets null although a source is connected.
    EXPECT_TRUE(info->ConnectThumbnail(plain));
    EXPECT_EQ(info->SceneThumbnailObject(), nullptr);
    // Passing null drops whatever is connected, even an object that was never answered as a
    // thumbnail.
    info->SetSceneThumbnail(nullptr);
    EXPECT_EQ(info->SceneThumbnail.GetSrcObjectCount(), 0);

    // The lookup is exact: another letter case, a trailing space or a shortened name gives -1, as
    // do empty and null input. The number cannot be read off the name either, since FBX60_MB60
    // gives 6000 and FBX200508_MB70 gives 2005.
    const struct {
        const char* name;
        int32_t number;
    } versions[] = {
            {"FBX201800", 201800},    {"FBX201600", 201600},      {"FBX201400", 201400},
            {"FBX201300", 201300},    {"FBX201200", 201200},      {"FBX201100", 201100},
            {"FBX201000", 201000},    {"FBX200900", 200900},      {"FBX200611", 200611},
            {"FBX200608", 200608},    {"FBX200602_MB75", 200602}, {"FBX60_MB60", 6000},
            {"FBX200508_MB70", 2005}, {"fbx201800", -1},          {"", -1},
            {"FBX2018", -1},          {"FBX201800 ", -1},         {nullptr, -1},
    };
    for (const auto& row : versions) {
        // A null name must not be streamed as a C string, so the failure message substitutes a
        // placeholder.
        EXPECT_EQ(FileVersionNameToNumber(row.name), row.number) << (row.name ? row.name : "(null)");
    }
}

TEST(FbxDocumentDoc, AnimStacksAndTakeRecords)
{
    DocManager manager;
    FbxDocument* document = FbxDocument::Create(manager.Get(), "Doc");
    ASSERT_NE(document, nullptr);
    FbxErrorState error;
    FbxTakeRecord take;
    take.name = "Take 001";
    take.description = "first";
    {
        // Without the animation stack class nothing can be created.
        const FbxAllocateCallback stackClass = FbxRegisteredClassAllocator(FbxClassRow::AnimStack);
        // Until the callback is restored, only non-fatal checks are used. A fatal one would return
        // from the test with the null callback still registered.
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimStack, nullptr);
        EXPECT_FALSE(document->CreateAnimStack("Take 001", &error));
        EXPECT_STREQ(error.GetMessage(), "Unable to create the the animation stack: Take 001");
        // Storing a take fails together with the stack it needs, and no record is left behind.
        EXPECT_FALSE(document->StoreTakeRecord(take));
        EXPECT_EQ(document->FindTakeRecord("Take 001"), nullptr);
        // Has to happen before standIns is built below, because its constructor saves whatever is
        // registered at that moment and its destructor puts it back.
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimStack, stackClass);
    }

    DocStackStandIns standIns;
    ASSERT_TRUE(document->CreateAnimStack("Take 001", &error));
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_FALSE(document->CreateAnimStack("Take 001", &error));
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_STREQ(error.GetMessage(), "An AnimStack with this name already exists: Take 001");
    // The error argument is optional, so null is accepted.
    EXPECT_TRUE(document->CreateAnimStack("Take 002", nullptr));
    EXPECT_TRUE(document->HasAnimStackNamed("Take 002"));
    // Stack names are compared with case.
    EXPECT_FALSE(document->HasAnimStackNamed("take 002"));

    FbxDynArray<FbxText*> names;
    // A leftover entry shows that the fill replaces the contents: two stacks give a count of 2,
    // not 3.
    names.Add(FbxTextNewHeapCopy("stale"));
    document->FillAnimStackNameArray(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names[0]->GetChars(), "Take 001");
    EXPECT_STREQ(names[1]->GetChars(), "Take 002");
    // The caller owns the returned texts. They are deleted one by one before Free, which would
    // otherwise discard the only pointers to them.
    for (FbxText* text : names) FbxTextDeleteHeap(text);
    names.Free();

    // One stack of the name, carrying its layer "Layer0".
    FbxObjectQuery stacks;
    // Restricts the members to the registered stack class, so the count of 2 covers Take 001 and
    // Take 002 and nothing else the document may hold.
    FbxObjectQuery::ObjectType(stacks, FbxRegisteredClassId(FbxClassRow::AnimStack));
    EXPECT_EQ(document->GetMemberCount(stacks), 2);
    FbxObject* stack = document->GetMember(stacks, 0);
    ASSERT_NE(stack, nullptr);
    // The layer hangs on the stack as a source of its root property, and creating the stack made
    // exactly one.
    ASSERT_EQ(stack->RootProperty().GetSrcObjectCount(), 1);
    EXPECT_STREQ(stack->RootProperty().GetSrcObject(0)->GetName(), "Layer0");

    // A stack called "Take 001" already exists here. CreateAnimStack refuses that name, but
    // storing a take for it succeeds.
    ASSERT_TRUE(document->StoreTakeRecord(take));
    take.description = "second";
    // Storing under a known name replaces the record: the count stays at 1 and the description
    // becomes "second".
    ASSERT_TRUE(document->StoreTakeRecord(take));
    EXPECT_EQ(document->GetTakeRecordCount(), 1);
    ASSERT_NE(document->FindTakeRecord("Take 001"), nullptr);
    EXPECT_STREQ(document->FindTakeRecord("Take 001")->description.GetChars(), "second");

    EXPECT_TRUE(document->RemoveAnimStack("Take 002"));
    // The first call removed the stack, so repeating it finds nothing and reports false.
    EXPECT_FALSE(document->RemoveAnimStack("Take 002"));
    EXPECT_FALSE(document->HasAnimStackNamed("Take 002"));
}

TEST(FbxDocumentDoc, CopyAppendsTakesAndInformation)
{
    DocManager manager;
    DocStackStandIns standIns;
    FbxDocument* source = FbxDocument::Create(manager.Get(), "Source");
    FbxDocument* target = FbxDocument::Create(manager.Get(), "Target");
    ASSERT_TRUE(source && target);
    for (const char* name : {"A", "B"}) {
        ASSERT_TRUE(source->CreateAnimStack(name));
        FbxTakeRecord take;
        take.name = name;
        ASSERT_TRUE(source->StoreTakeRecord(take));
    }
    ASSERT_TRUE(target->CreateAnimStack("C"));
    FbxTakeRecord own;
    own.name = "C";
    ASSERT_TRUE(target->StoreTakeRecord(own));
    source->ActiveAnimStackName.SetText("B");
    source->GetDocumentInfo()->mAuthor = "Someone";
    // Gives the target a title that the source lacks, to show whether the information is merged or
    // replaced.
    target->GetDocumentInfo()->mTitle = "Old";

    // Copying treats the parts differently. Take records are appended, so the target's C stays
    // first and A and B follow, while the active stack name and the information are overwritten.
    target->Copy(*source);
    ASSERT_EQ(target->GetTakeRecordCount(), 3);
    EXPECT_STREQ(target->GetTakeRecord(0)->name.GetChars(), "C");
    EXPECT_STREQ(target->GetTakeRecord(1)->name.GetChars(), "A");
    EXPECT_STREQ(target->GetTakeRecord(2)->name.GetChars(), "B");
    // Source record 0 ends up at target index 1, behind C. The pointers must differ, because each
    // document keeps its own records.
    EXPECT_NE(target->GetTakeRecord(1), source->GetTakeRecord(0));
    EXPECT_STREQ(target->ActiveAnimStackName.GetText().GetChars(), "B");
    EXPECT_STREQ(target->GetDocumentInfo()->mAuthor.GetChars(), "Someone");
    // The source's empty title has overwritten "Old", so the information was replaced and not
    // merged.
    EXPECT_TRUE(target->GetDocumentInfo()->mTitle.IsEmpty());

    // A clone builds its information from the source's.
    auto* clone = dynamic_cast<FbxDocument*>(source->Clone(0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetDocumentInfo(), nullptr);
    // Each document owns its information, so a clone must have an object of its own with equal
    // contents.
    EXPECT_NE(clone->GetDocumentInfo(), source->GetDocumentInfo());
    EXPECT_STREQ(clone->GetDocumentInfo()->mAuthor.GetChars(), "Someone");

    // Another class changes nothing.
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    // Copy takes any object, so it has to check the class itself; a plain object leaves the three
    // records untouched.
    target->Copy(*plain);
    EXPECT_EQ(target->GetTakeRecordCount(), 3);
}

// A peripheral that counts its calls and succeeds unless told to refuse.
class DocCountingPeripheral : public FbxOffloadPeripheral {
public:
    bool Reset() override { return true; }
    // The comma operator counts the call first and then yields the answer, so refused calls are
    // counted as well.
    bool UnloadContentOf(FbxObject*) override { return ++unloads, !refuse; }
    bool LoadContentOf(FbxObject*) override { return ++loads, !refuse; }
    // The two permission queries follow the same switch but are not counted, so the counters show
    // actual load and unload requests only.
    bool CanUnload(FbxObject*) override { return !refuse; }
    bool CanLoad(FbxObject*) override { return !refuse; }
    int loads = 0;
    int unloads = 0;
    bool refuse = false;
};

TEST(FbxDocumentDoc, MembersOffloadThroughTheDocumentsPeripheral)
{
    DocManager manager;
    FbxDocument* document = FbxDocument::Create(manager.Get(), "Doc");
    ASSERT_NE(document, nullptr);
    DocCountingPeripheral peripheral;
    // The document is given the address of a local variable. The pointer has to be taken back
    // before the test ends, as the last line does.
    document->SetPeripheral(&peripheral);
    FbxObject* first = FbxObject::CreateIn(document, "first");
    FbxObject* second = FbxObject::CreateIn(document, "second");
    FbxObject* outside = FbxObject::Create(manager.Get(), "outside");
    ASSERT_TRUE(first && second && outside);
    // A member reaches the peripheral through the document that holds it. The outside object has
    // no such document, so its own unload does nothing and answers 0.
    EXPECT_EQ(first->GetPeripheral(), &peripheral);
    EXPECT_EQ(outside->GetPeripheral(), nullptr);
    EXPECT_EQ(outside->UnloadContent(), 0);

    // Fresh members are loaded with one user: unloading hands each to the peripheral once.
    FbxErrorState error(7);
    // The result is the number of members unloaded, here both. The error starts at a non-zero
    // code, so the 0 checked next proves that the call reset it.
    EXPECT_EQ(document->UnloadContent(&error), 2);
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_EQ(peripheral.unloads, 2);
    EXPECT_FALSE(first->IsContentLoaded());
    EXPECT_EQ(document->UnloadContent(&error), 0); // nothing left to do: not a failure
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_EQ(peripheral.unloads, 2);

    // Loading mirrors unloading: both members come back, with one peripheral call each.
    EXPECT_EQ(document->LoadContent(&error), 2);
    EXPECT_EQ(peripheral.loads, 2);
    EXPECT_TRUE(second->IsContentLoaded());
    // A second load adds a user; the first unload then keeps the content and says so.
    EXPECT_EQ(first->LoadContent(), 2);
    // With two users the first unload only lowers the count, so it answers 0 and the peripheral is
    // not needed.
    EXPECT_EQ(first->UnloadContent(), 0);
    EXPECT_TRUE(first->IsContentLoaded());
    // The last user is gone now, so the content really leaves. From here on first is unloaded and
    // second is still loaded, which the refusal checks below depend on.
    EXPECT_EQ(first->UnloadContent(), 1);

    // A peripheral that refuses leaves the content where it is and the document reports it.
    peripheral.refuse = true;
    // Only second still has content to give up, so its refusal alone produces the error.
    EXPECT_EQ(document->UnloadContent(&error), 0);
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_STREQ(error.GetMessage(), "Failed to off-load one or more objects");
    EXPECT_TRUE(second->IsContentLoaded());
    // Refusal works in the other direction too: first is already unloaded, and the failed load
    // leaves it that way.
    EXPECT_EQ(first->LoadContent(), 0);
    EXPECT_FALSE(first->IsContentLoaded());
    // Locals are destroyed in reverse order, so the peripheral ends before the manager and its
    // documents. Without this line the document would keep a dangling pointer during their
    // teardown.
    document->SetPeripheral(nullptr);
}

TEST(FbxDocumentDoc, ClearInformationAndOffloading)
{
    DocManager manager;
    FbxDocument* document = FbxDocument::Create(manager.Get(), "Doc");
    ASSERT_NE(document, nullptr);
    FbxErrorState error(7);
    // An empty document has nothing to unload and returns without touching the error, so the code
    // stays 7.
    EXPECT_EQ(document->UnloadContent(&error), 0);
    EXPECT_EQ(error.GetCode(), 7);

    FbxObject* member = FbxObject::CreateIn(document, "member");
    ASSERT_TRUE(document->IsMember(member));
    // With one member there is work to do, and the lack of a peripheral now counts as an error.
    EXPECT_EQ(document->UnloadContent(&error), 0);
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_STREQ(error.GetMessage(), "There is no Off-load peripheral associated to the Document");
    // The same failure without an error object: null is allowed and the count is still 0.
    EXPECT_EQ(document->LoadContent(nullptr), 0);

    // A document refuses the same member twice.
    EXPECT_FALSE(document->AddMember(member));
    EXPECT_EQ(document->GetMemberCount(), 1);

    // Root members are those of "SourceObject".
    EXPECT_FALSE(document->IsRootMember(member));
    ASSERT_TRUE(document->Roots.ConnectSrcObject(member));
    EXPECT_TRUE(document->IsRootMember(member));
    EXPECT_EQ(document->GetRootMemberCount(), 1);
    EXPECT_EQ(document->GetRootMember(0), member);

    EXPECT_TRUE(document->Clear());
    // Clearing drops the information object along with the members, so a caller must expect null
    // until a new one is set.
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(document->GetMemberCount(), 0);
    FbxDocumentInfo* info = FbxDocumentInfo::Create(manager.Get(), "info");
    // Takes the object off the manager's list before the document becomes its owner. The second
    // replacement below passes one that is still registered, and the document must accept both.
    manager->UnregisterObject(info);
    document->ReplaceDocumentInfo(info);
    EXPECT_EQ(document->GetDocumentInfo(), info);
    document->ReplaceDocumentInfo(FbxDocumentInfo::Create(manager.Get(), "other"));
    EXPECT_STREQ(document->GetDocumentInfo()->GetName(), "other");
}

TEST(FbxDocumentDoc, ChainsQualifiedNamesAndLoops)
{
    DocManager manager;
    FbxDocument* main = FbxDocument::Create(manager.Get(), "Main");
    // Created inside Main, so Lib is a member of it, and Cube in turn becomes a member of Lib.
    FbxDocument* lib = FbxDocument::CreateIn(main, "Lib");
    ASSERT_TRUE(main && lib);
    FbxObject* cube = FbxObject::CreateIn(lib, "Cube");
    ASSERT_NE(cube, nullptr);
    // The name runs from the outermost document inwards, joined with "::". A document that lies in
    // no other is named by itself alone.
    EXPECT_STREQ(FbxDocument::GetDocumentQualifiedName(cube).GetChars(), "Main::Lib::Cube");
    EXPECT_STREQ(FbxDocument::GetDocumentQualifiedName(main).GetChars(), "Main");
    FbxDynArray<FbxObject*> chain;
    // With false the chain is appended after this entry, giving Main, Cube, Lib, Main. With true
    // the array is emptied first, leaving Cube, Lib, Main. The chain starts at the object and runs
    // outwards.
    chain.Add(main);
    FbxDocument::GetDocumentChain(cube, chain, false);
    EXPECT_EQ(DocNames(chain), (std::vector<std::string>{"Main", "Cube", "Lib", "Main"}));
    FbxDocument::GetDocumentChain(cube, chain, true);
    EXPECT_EQ(DocNames(chain), (std::vector<std::string>{"Cube", "Lib", "Main"}));

    // SetDocument moves a document from one container to another.
    FbxDocument* other = FbxDocument::Create(manager.Get(), "Other");
    lib->SetDocument(other);
    EXPECT_FALSE(main->IsMember(lib));
    EXPECT_TRUE(other->IsMember(lib));
    // Cube itself was not touched. Its qualified name changes because it is derived from the
    // current containers.
    EXPECT_STREQ(FbxDocument::GetDocumentQualifiedName(cube).GetChars(), "Other::Lib::Cube");
    // Puts Lib back under Main, since the loop built next needs that half of the connection.
    lib->SetDocument(main);

    // A loop of documents: Main holds Lib, Lib holds Main. Every walk ends, naming each document once.
    ASSERT_TRUE(lib->RootProperty().ConnectSrcObject(main));
    FbxDocument::GetDocumentChain(cube, chain, true);
    EXPECT_EQ(DocNames(chain), (std::vector<std::string>{"Cube", "Lib", "Main"}));
    EXPECT_STREQ(FbxDocument::GetDocumentQualifiedName(cube).GetChars(), "Main::Lib::Cube");
    FbxDynArray<FbxObject*> out;
    // No object here is an instance of another, so the four reference queries find nothing. What
    // counts is that each of them returns despite the loop.
    EXPECT_EQ(main->GetReferencedDocuments(out), 0);
    EXPECT_EQ(main->GetReferencingDocuments(out), 0);
    EXPECT_EQ(main->GetReferencedObjects(lib, out), 0);
    EXPECT_EQ(main->GetReferencingObjects(lib, out), 0);
    chain.Free();
    out.Free();
    // Destroying with content ends too.
    main->Destroy(true);
}

TEST(FbxDocumentDoc, ReferencesThroughInstances)
{
    DocManager manager;
    FbxDocument* main = FbxDocument::Create(manager.Get(), "Main");
    // Puts the instance two levels below Main, so queries on Main have to look into nested
    // documents.
    FbxDocument* scene = FbxDocument::CreateIn(main, "Scene");
    FbxDocument* lib = FbxDocument::Create(manager.Get(), "Lib");
    ASSERT_TRUE(main && scene && lib);
    FbxObject* model = FbxObject::CreateIn(lib, "Model");
    ASSERT_NE(model, nullptr);
    // Cloned with these arguments, the copy keeps a link to its source and is placed in Scene. The
    // references tested below come from that link between Scene and Lib.
    FbxObject* instance = model->Clone(1, scene);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetInstanceSource(), model);
    ASSERT_EQ(instance->GetDocument(), scene);

    FbxDynArray<FbxObject*> out;
    // A leftover entry again: one result with lib at index 0 shows that the query replaces the
    // contents.
    out.Add(main);
    EXPECT_EQ(main->GetReferencedDocuments(out), 1);
    EXPECT_EQ(out[0], lib);
    EXPECT_EQ(main->GetReferencedObjects(lib, out), 1);
    EXPECT_EQ(out[0], model);
    EXPECT_EQ(lib->GetReferencingDocuments(out), 1);
    // The answer is the document that directly holds the instance, which is Scene and not the
    // enclosing Main.
    EXPECT_EQ(out[0], scene);
    // The instance is found although Main holds it only by way of Scene.
    EXPECT_EQ(lib->GetReferencingObjects(main, out), 1);
    EXPECT_EQ(out[0], instance);
    // A second instance adds no duplicate document.
    ASSERT_NE(model->Clone(1, scene), nullptr);
    EXPECT_EQ(lib->GetReferencingDocuments(out), 1);
    // Objects are listed one by one, so two instances give 2, while the document holding both is
    // still listed once.
    EXPECT_EQ(lib->GetReferencingObjects(main, out), 2);
    out.Free();
}

} // namespace
