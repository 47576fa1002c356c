/*
 * Exercises shading implementations, their binding tables and their binding operators with
 * GoogleTest. An operator's entry ties an input name, its destination, to a source, and the
 * source's kind says whether that is a property of the evaluated object, a constant or another
 * operator. Evaluate follows those entries and hands back a type number and a value that the
 * caller releases with FreeValue; ReverseEvaluate starts from a result and can write the matching
 * input back into the object's property. The operator tests share a fixture that builds a manager,
 * an implementation and a shaded object. Name counters and the function registry are static, so
 * tests compare numbers relative to each other, and the registry test puts the functions back.
 */
#include "sdk/fbx/shading/FbxBindingOperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxSymbol.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingEntryAccessor.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxImplementation.h"

using namespace Tessarine::fbx;

namespace {

// Ties a manager's lifetime to a scope: created in the constructor, destroyed in the destructor.
// Copying is deleted because two copies would both call Destroy on one manager. Keep it alive for
// as long as objects made through it are in use.
class BindManager {
public:
    BindManager() : mManager(FbxManager::Create()) {}
    ~BindManager() { mManager->Destroy(); }
    BindManager(const BindManager&) = delete;
    BindManager& operator=(const BindManager&) = delete;
    FbxManager* Get() const { return mManager; }

private:
    FbxManager* mManager;
};

// The text is returned as a temporary, so callers use GetChars() within the same expression and
// must not keep the pointer.
FbxText BindTextOf(const FbxTextProperty& property)
{
    FbxText text;
    property.Get(text);
    return text;
}

// Reaches the program-wide name counters.
struct BindCounterPeek : FbxImplementation {
    using FbxImplementation::TakeOperatorNumber;
    using FbxImplementation::TakeTableNumber;
};

// Reads the number after the last space, so a base name may itself contain spaces: "My Table 12"
// gives 12. A name without a space gives -1. The name must not be null.
int BindNumberAfterSpace(const char* name)
{
    const char* space = std::strrchr(name, ' ');
    return space != nullptr ? std::atoi(space + 1) : -1;
}

TEST(FbxBindImplementation, PropertiesNamesAndLookups)
{
    BindManager manager;
    FbxImplementation* implementation = FbxImplementation::Create(manager.Get(), "impl");
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(BindTextOf(implementation->Language).GetChars(), "MentalRaySL");
    EXPECT_STREQ(BindTextOf(implementation->RenderAPI).GetChars(), "MentalRay");
    // A new implementation has an empty root name and no tables, so the root lookup further down
    // has nothing to match and gives null.
    EXPECT_STREQ(BindTextOf(implementation->RootBindingName).GetChars(), "");
    EXPECT_TRUE(implementation->GetConstants().IsValid());
    EXPECT_EQ(implementation->GetTableCount(), 0);
    EXPECT_EQ(implementation->GetRootTable(), nullptr);

    FbxBindingTable* surface = implementation->AddNewTable("Surface", "shader");
    FbxBindingTable* other = implementation->AddNewTable("Other", "node");
    FbxBindingOperator* op = implementation->AddNewBindingOperator("Op", "AddOp");
    ASSERT_TRUE(surface && other && op);
    // The table and operator names count separately, each one up per call.
    EXPECT_EQ(std::strncmp(surface->GetName(), "Surface ", 8), 0);
    // Only the difference is checked, since other tests in the same process also advance the
    // counter and the absolute number depends on what ran before.
    EXPECT_EQ(BindNumberAfterSpace(other->GetName()), BindNumberAfterSpace(surface->GetName()) + 1);
    EXPECT_EQ(std::strncmp(op->GetName(), "Op ", 3), 0);
    EXPECT_STREQ(BindTextOf(surface->TargetName).GetChars(), "Surface");
    EXPECT_STREQ(BindTextOf(surface->TargetType).GetChars(), "shader");
    // The second argument of AddNewTable ends up in three properties: TargetType, CodeTAG and
    // DescTAG.
    EXPECT_STREQ(BindTextOf(surface->CodeTAG).GetChars(), "shader");
    EXPECT_STREQ(BindTextOf(surface->DescTAG).GetChars(), "shader");
    EXPECT_STREQ(BindTextOf(op->FunctionName).GetChars(), "AddOp");
    EXPECT_STREQ(BindTextOf(op->TargetName).GetChars(), "Op");

    EXPECT_EQ(implementation->GetTableCount(), 2);
    EXPECT_EQ(implementation->GetBindingOperatorCount(), 1);
    EXPECT_EQ(implementation->GetTable(0), surface);
    EXPECT_EQ(implementation->GetTable(1), other);
    // Valid indexes here are 0 and 1; one past the end and a negative index both answer null
    // rather than failing.
    EXPECT_EQ(implementation->GetTable(2), nullptr);
    EXPECT_EQ(implementation->GetTable(-1), nullptr);
    EXPECT_EQ(implementation->GetTableByTargetName("Other"), other);
    // Target names are matched with case, so "other" does not find "Other".
    EXPECT_EQ(implementation->GetTableByTargetName("other"), nullptr);
    EXPECT_EQ(implementation->GetTableByTargetType("shader"), surface);
    EXPECT_EQ(implementation->GetOperatorByTargetName("Op"), op);
    // Operator lookup does not see tables: "Surface" is a table's target name and gives null here.
    EXPECT_EQ(implementation->GetOperatorByTargetName("Surface"), nullptr);
    // Still null: the root name is empty and both tables have a non-empty target name.
    EXPECT_EQ(implementation->GetRootTable(), nullptr);
    implementation->RootBindingName.Set(FbxText("Other"));
    EXPECT_EQ(implementation->GetRootTable(), other);
    // An empty root name finds a table with an empty target name.
    implementation->RootBindingName.Set(FbxText(""));
    other->TargetName.Set(FbxText(""));
    // The cast selects the const overload of GetRootTable, which must find the same table as the
    // non-const one.
    EXPECT_EQ(static_cast<const FbxImplementation*>(implementation)->GetRootTable(), other);

    // Inside a document, tables are made in it; operators always through the manager.
    FbxDocument* document = FbxDocument::Create(manager.Get(), "doc");
    FbxImplementation* inside = FbxImplementation::CreateIn(document, "inside");
    ASSERT_NE(inside, nullptr);
    FbxBindingTable* docTable = inside->AddNewTable("T", "t");
    ASSERT_NE(docTable, nullptr);
    EXPECT_EQ(docTable->GetDocument(), document);
    EXPECT_EQ(inside->GetTable(0), docTable);
}

TEST(FbxBindImplementation, NameCountersTakeDistinctNumbersAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kTakes = 20000;
    // Sized before the threads start and never resized, so each thread can fill its own inner
    // vector without a lock.
    std::vector<std::vector<int32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the thread may still be
        // running.
        threads.emplace_back([&taken, t] {
            taken[t].reserve(2 * kTakes);
            for (int i = 0; i < kTakes; ++i) {
                taken[t].push_back(BindCounterPeek::TakeTableNumber());
                // Operator numbers are stored negated so that equal values from the two counters
                // stay apart in one set: table 5 and operator 5 become 5 and -5. Zero has no
                // negative twin, so the count below also needs the counters not to both hand out
                // 0.
                taken[t].push_back(-BindCounterPeek::TakeOperatorNumber());
            }
        });
    }
    // Joining comes first, because the vectors may be read only once no thread is still writing
    // them.
    for (std::thread& thread : threads) thread.join();
    std::set<int32_t> seen;
    for (const auto& numbers : taken) seen.insert(numbers.begin(), numbers.end());
    // 2 counters * 4 threads * 20000 takes = 160000 distinct values; a single number handed out
    // twice by one counter makes the set smaller.
    EXPECT_EQ(seen.size(), static_cast<size_t>(2 * kThreads * kTakes));
}

TEST(FbxBindEntries, AccessorsStampAndNameOnlyTheirKind)
{
    FbxBindingEntry entry;
    entry.SetSourceText("Diffuse");
    entry.SetDestinationText("color");
    // The first argument picks the end of the entry: true is the source, false the destination.
    // The accessors' second argument works the same way.
    entry.SetSideType(true, FbxPropertyEntryAccessor::kKindName);
    entry.SetUserData(7);
    EXPECT_EQ(entry.GetUserData(), 7);

    // Without the third argument the accessor only looks. The source end is marked as a property
    // entry, so the constant accessor reports a mismatch, reads an empty name and ignores SetName.
    const FbxConstantEntryAccessor unstamped(&entry, true);
    EXPECT_FALSE(unstamped.IsOfType());
    EXPECT_STREQ(unstamped.GetName().GetChars(), "");
    FbxConstantEntryAccessor(&entry, true).SetName("ignored");
    EXPECT_STREQ(entry.GetSource(), "Diffuse");

    // The third argument stamps the accessor's own kind onto the chosen end. Only the kind
    // changes, so the source text "Diffuse" is still there to be read as the name.
    FbxConstantEntryAccessor stamped(&entry, true, true);
    EXPECT_STREQ(entry.GetSideType(true), "FbxConstantEntry");
    EXPECT_STREQ(stamped.GetName().GetChars(), "Diffuse");
    stamped.SetName("k");
    EXPECT_STREQ(entry.GetSource(), "k");
    // The destination end keeps its own kind.
    EXPECT_STREQ(entry.GetSideType(false), "FbxUnknownEntry");
    FbxOperatorEntryAccessor destination(&entry, false, true);
    EXPECT_STREQ(destination.GetName().GetChars(), "color");
    EXPECT_STREQ(destination.GetKindName(), "FbxOperatorEntry");
    // Asking for a stamp on a null entry is allowed; the accessor just never matches its kind.
    EXPECT_FALSE(FbxPropertyEntryAccessor(nullptr, true, true).IsOfType());

    FbxBindingEntry copy;
    // Assign carries over texts, kinds and user data. Copying a whole table, tested below, does
    // not keep the user data.
    copy.Assign(entry);
    EXPECT_STREQ(copy.GetSource(), "k");
    EXPECT_STREQ(copy.GetSideType(false), "FbxOperatorEntry");
    EXPECT_EQ(copy.GetUserData(), 7);
}

TEST(FbxBindEntries, TableListGrowsFindsAndCopies)
{
    BindManager manager;
    FbxBindingTable* table = FbxBindingTable::Create(manager.Get(), "t");
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 45; ++i) {
        FbxBindingEntry* entry = table->AppendEntry();
        ASSERT_NE(entry, nullptr);
        entry->SetDestinationText(("d" + std::to_string(i)).c_str());
        // Destinations are unique, while the sources repeat s0 to s4, nine times each. That lets
        // the search by source show that it returns the first match: "s3" is found at index 3, not
        // 8.
        entry->SetSourceText(("s" + std::to_string(i % 5)).c_str());
        // Starts at 1 so that no source entry has user data 0, which makes the 0 read from the
        // copied table meaningful.
        entry->SetUserData(i + 1);
    }
    EXPECT_EQ(table->EntryCount(), 45u);
    EXPECT_EQ(table->EntryAt(45), nullptr);
    EXPECT_STREQ(table->FindEntryByDestination("d44")->GetSource(), "s4");
    EXPECT_EQ(table->FindEntryBySource("s3"), table->EntryAt(3));
    EXPECT_EQ(table->FindEntryByDestination("D44"), nullptr);
    EXPECT_EQ(table->FindEntryByDestination(nullptr), nullptr);

    FbxBindingTable* copy = FbxBindingTable::Create(manager.Get(), "copy");
    // Gives the target an entry of its own, which Copy has to replace: the count must then be 45,
    // not 46.
    copy->AppendEntry()->SetDestinationText("old");
    copy->Copy(*table);
    ASSERT_EQ(copy->EntryCount(), 45u);
    EXPECT_STREQ(copy->EntryAt(10)->GetDestination(), "d10");
    // Texts are copied but user data is not: entry 10 holds 11 in the source table and 0 in the
    // copy.
    EXPECT_EQ(copy->EntryAt(10)->GetUserData(), 0);
    EXPECT_EQ(table->EntryAt(10)->GetUserData(), 11);
    // Only between objects of one class.
    FbxBindingOperator* op = FbxBindingOperator::Create(manager.Get(), "op");
    op->Copy(*table);
    EXPECT_EQ(op->EntryCount(), 0u);
}

// ---- operators ----

class FbxBindOperators : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so property and operator names can be reused
    // between tests. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        implementation = FbxImplementation::Create(manager.Get(), "impl");
        shaded = FbxObject::Create(manager.Get(), "shaded");
        ASSERT_TRUE(implementation && shaded);
    }

    // Adds the property to the shaded object, where property entries look up their source name
    // during evaluation.
    FbxObjectProperty AddProperty(FbxDataTypeIndex type, const char* name)
    {
        return FbxObjectProperty::Create(shaded, FbxDataTypeHandle(type), name);
    }
    FbxObjectProperty AddFloat(const char* name, float value)
    {
        FbxObjectProperty property = AddProperty(FbxDataTypeIndex::Float, name);
        property.SetFloat(value);
        return property;
    }
    FbxBindingOperator* AddOperator(const char* target, const char* function)
    {
        return implementation->AddNewBindingOperator(target, function);
    }
    // Appends one entry: input is the name the function asks for, source is what supplies it, and
    // kind says how source is to be read. The kind goes on the source end, hence the true.
    static void Bind(FbxBindingOperator* op, const char* input, const char* kind, const char* source)
    {
        FbxBindingEntry* entry = op->AppendEntry();
        entry->SetDestinationText(input);
        entry->SetSourceText(source);
        entry->SetSideType(true, kind);
    }
    static void BindProperty(FbxBindingOperator* op, const char* input, const char* property)
    {
        Bind(op, input, "FbxPropertyEntry", property);
    }
    // Evaluates and frees: the float result, NaN when the evaluation fails or is not a float.
    float EvaluateFloat(const FbxBindingOperator* op) const
    {
        int32_t type = 0;
        void* value = nullptr;
        const bool ok = op->Evaluate(shaded, &type, &value);
        // The value is read only after both success and the type have been checked, since the
        // pointer is untyped. NaN equals nothing, itself included, so a failed evaluation can
        // never pass an EXPECT_EQ by accident.
        const float result = ok && type == kFbxFloatType ? *static_cast<float*>(value) : NAN;
        // Freed even after a failure, because an evaluation that reports false can still hand back
        // a value, as the conditional without a predicate does.
        FbxBindingOperator::FreeValue(type, value);
        return result;
    }
    int32_t EvaluateInt(const FbxBindingOperator* op) const
    {
        int32_t type = 0;
        void* value = nullptr;
        const bool ok = op->Evaluate(shaded, &type, &value);
        // -999 marks a failure or a result of another type; no test expects it as a real result.
        const int32_t result = ok && type == kFbxInt32Type ? *static_cast<int32_t*>(value) : -999;
        FbxBindingOperator::FreeValue(type, value);
        return result;
    }

    // Declared first so that it exists before SetUp uses it and outlives the other members.
    BindManager manager;
    FbxImplementation* implementation = nullptr;
    FbxObject* shaded = nullptr;
};

TEST_F(FbxBindOperators, FloatFunctionsForwardAndReverse)
{
    AddFloat("a", 180.0f);
    AddFloat("b", 4.0f);
    AddFloat("two", 2.0f);
    AddFloat("ten", 10.0f);
    // One function with the properties bound to its inputs; a null y means the function takes only
    // "X".
    struct Case {
        const char* function;
        const char* x;
        const char* y;
        float expected;
    };
    const Case cases[] = {
            {"DegreeToRadian", "a", nullptr, 3.1415927f},
            {"AddOp", "a", "b", 184.0f},
            {"SubstractOp", "a", "b", 176.0f},
            {"MultiplyOp", "b", "two", 8.0f},
            {"PowerOp", "two", "ten", 1024.0f},
            {"OneOverXOp", "b", nullptr, 0.25f},
    };
    for (const Case& c : cases) {
        // The function name doubles as the target name, which is how the later parts of this test
        // find these operators again.
        FbxBindingOperator* op = AddOperator(c.function, c.function);
        BindProperty(op, "X", c.x);
        if (c.y != nullptr) BindProperty(op, "Y", c.y);
        EXPECT_EQ(EvaluateFloat(op), c.expected) << c.function;
    }
    EXPECT_EQ(EvaluateFloat(implementation->GetOperatorByTargetName("DegreeToRadian")), static_cast<float>(M_PI));

    // "AddOp" with "Y" unbound fails although "X" is bound.
    FbxBindingOperator* half = AddOperator("half", "AddOp");
    BindProperty(half, "X", "a");
    EXPECT_TRUE(std::isnan(EvaluateFloat(half)));

    // Reverse of the radian value gives 180 exactly, and writes it back into "X".
    FbxBindingOperator* degrees = implementation->GetOperatorByTargetName("DegreeToRadian");
    const float radians = 3.1415927f;
    int32_t type = 0;
    void* value = nullptr;
    // Overwrites the 180 set earlier, so reading 180 afterwards can only come from the write-back.
    shaded->FindProperty("a").SetFloat(1.0f);
    // The input is passed as an untyped pointer, so its C++ type has to be the one the function
    // expects, here a float. The true asks for the result to be written into the bound property.
    ASSERT_TRUE(degrees->ReverseEvaluate(shaded, &radians, &value, &type, true, 0));
    EXPECT_EQ(type, kFbxFloatType);
    EXPECT_EQ(*static_cast<float*>(value), 180.0f);
    FbxBindingOperator::FreeValue(type, value);
    EXPECT_EQ(shaded->FindProperty("a").GetFloat(), 180.0f);

    FbxBindingOperator* inverse = implementation->GetOperatorByTargetName("OneOverXOp");
    const float quarter = 0.25f;
    ASSERT_TRUE(inverse->ReverseEvaluate(shaded, &quarter, &value, &type, true, 0));
    FbxBindingOperator::FreeValue(type, value);
    EXPECT_EQ(shaded->FindProperty("b").GetFloat(), 4.0f);
    // Functions without a reverse answer false.
    value = nullptr;
    EXPECT_FALSE(implementation->GetOperatorByTargetName("AddOp")->ReverseEvaluate(shaded, &quarter, &value, &type,
                                                                                   false, 0));
    EXPECT_EQ(value, nullptr);
}

TEST_F(FbxBindOperators, IntegerChoosersSwitchAndConditional)
{
    FbxObjectProperty spot = AddProperty(FbxDataTypeIndex::Integer, "spot");
    FbxBindingOperator* chooser = AddOperator("spot", "SpotDistributionChooser");
    BindProperty(chooser, "X", "spot");
    // Only 1 is remapped, to 4; 0, 2 and 3 pass through unchanged.
    for (const auto& [in, out] : std::vector<std::pair<int, int>>{{1, 4}, {0, 0}, {2, 2}, {3, 3}}) {
        spot.SetInt(in);
        EXPECT_EQ(EvaluateInt(chooser), out) << in;
    }

    FbxObjectProperty which = AddProperty(FbxDataTypeIndex::Integer, "which");
    AddFloat("c0", 10.0f);
    AddFloat("c1", 20.0f);
    AddFloat("c2", 30.0f);
    AddFloat("fallback", -1.0f);
    FbxBindingOperator* choose = AddOperator("switch", "SwitchOperator");
    BindProperty(choose, "switch", "which");
    BindProperty(choose, "case_0", "c0");
    BindProperty(choose, "case_1", "c1");
    BindProperty(choose, "default", "fallback");
    which.SetInt(1);
    EXPECT_EQ(EvaluateFloat(choose), 20.0f);
    which.SetInt(2); // no "case_2": the default
    EXPECT_EQ(EvaluateFloat(choose), -1.0f);
    // Entries are looked up at evaluation time, so binding "case_2" later changes the answer from
    // the default -1 to 30 with the switch still at 2.
    BindProperty(choose, "case_2", "c2");
    EXPECT_EQ(EvaluateFloat(choose), 30.0f);

    // Reverse: 20 is case 1; 10 gives 0 (case 0 is never compared); the switch is written back.
    for (const auto& [in, expected] : std::vector<std::pair<float, int>>{{20.0f, 1}, {30.0f, 2}, {10.0f, 0}}) {
        int32_t type = 0;
        void* value = nullptr;
        ASSERT_TRUE(choose->ReverseEvaluate(shaded, &in, &value, &type, true, 0));
        EXPECT_EQ(type, kFbxInt32Type);
        EXPECT_EQ(*static_cast<int32_t*>(value), expected) << in;
        FbxBindingOperator::FreeValue(type, value);
        EXPECT_EQ(which.GetInt(), expected);
    }

    FbxObjectProperty predicate = AddProperty(FbxDataTypeIndex::Bool, "pred");
    FbxBindingOperator* conditional = AddOperator("cond", "ConditionalOperator");
    BindProperty(conditional, "predicate", "pred");
    BindProperty(conditional, "ifTrue", "c1");
    BindProperty(conditional, "ifFalse", "c2");
    predicate.SetBool(true);
    EXPECT_EQ(EvaluateFloat(conditional), 20.0f);
    predicate.SetBool(false);
    EXPECT_EQ(EvaluateFloat(conditional), 30.0f);
    // A predicate that fails still evaluates "ifFalse", but reports false.
    FbxBindingOperator* broken = AddOperator("broken", "ConditionalOperator");
    BindProperty(broken, "ifFalse", "c2");
    int32_t type = 0;
    void* value = nullptr;
    EXPECT_FALSE(broken->Evaluate(shaded, &type, &value));
    // A false return does not mean there is nothing to free: the value from "ifFalse" has been
    // handed over and still belongs to the caller.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<float*>(value), 30.0f);
    FbxBindingOperator::FreeValue(type, value);
}

TEST_F(FbxBindOperators, VectorMatrixDistanceAndSymbolFunctions)
{
    FbxObjectProperty t = AddProperty(FbxDataTypeIndex::Vector, "t");
    const double translation[3] = {1, 2, 3};
    t.SetDouble3(translation);
    FbxObjectProperty r = AddProperty(FbxDataTypeIndex::Vector, "r");
    const double rotation[3] = {180, 90, 0};
    r.SetDouble3(rotation);
    AddFloat("one", 1.0f);

    FbxBindingOperator* trs = AddOperator("trs", "TRSToMatrix");
    BindProperty(trs, "T", "t");
    // The rotation reuses the translation vector and the scale is a single float. Neither affects
    // the elements checked below, which hold the translation (12 to 14) and the closing 1 (15).
    BindProperty(trs, "R", "t");
    BindProperty(trs, "S", "one");
    int32_t type = 0;
    void* value = nullptr;
    ASSERT_TRUE(trs->Evaluate(shaded, &type, &value));
    ASSERT_EQ(type, kFbxDouble4x4Type);
    const double* m = static_cast<const double*>(value);
    EXPECT_DOUBLE_EQ(m[12], 1.0);
    EXPECT_DOUBLE_EQ(m[13], 2.0);
    EXPECT_DOUBLE_EQ(m[14], 3.0);
    EXPECT_DOUBLE_EQ(m[15], 1.0);
    FbxBindingOperator::FreeValue(type, value);

    FbxBindingOperator* radians = AddOperator("vrad", "VectorDegreeToVectorRadian");
    BindProperty(radians, "X", "r");
    ASSERT_TRUE(radians->Evaluate(shaded, &type, &value));
    ASSERT_EQ(type, kFbxDouble3Type);
    EXPECT_DOUBLE_EQ(static_cast<double*>(value)[0], M_PI);
    EXPECT_DOUBLE_EQ(static_cast<double*>(value)[1], M_PI / 2);
    // Its third component was 0 degrees before, so reading 90 back shows that the property was
    // rewritten.
    const double back[3] = {M_PI, 0, M_PI / 2};
    FbxBindingOperator::FreeValue(type, value);
    ASSERT_TRUE(radians->ReverseEvaluate(shaded, back, &value, &type, true, 0));
    FbxBindingOperator::FreeValue(type, value);
    double written[3];
    r.GetDouble3(written);
    EXPECT_NEAR(written[0], 180.0, 1e-12);
    EXPECT_NEAR(written[2], 90.0, 1e-12);

    AddFloat("rho", 2.0f);
    AddFloat("theta", 0.0f);
    // Pi / 2 is rounded to float here, so the results are only near 2, 0 and 0; hence the
    // tolerance of 1e-6.
    AddFloat("phi", static_cast<float>(M_PI / 2));
    FbxObjectProperty yUp = AddProperty(FbxDataTypeIndex::Bool, "yup");
    FbxBindingOperator* spherical = AddOperator("sph", "SphericalToCartesian");
    BindProperty(spherical, "rho", "rho");
    BindProperty(spherical, "theta", "theta");
    BindProperty(spherical, "phi", "phi");
    BindProperty(spherical, "YUp", "yup");
    for (const bool up : {false, true}) {
        yUp.SetBool(up);
        ASSERT_TRUE(spherical->Evaluate(shaded, &type, &value));
        const double* v = static_cast<const double*>(value);
        EXPECT_NEAR(v[0], 2.0, 1e-6);
        // The second and third components trade places between the two conventions, so the check
        // picks its index by the flag.
        EXPECT_NEAR(up ? v[2] : v[1], 0.0, 1e-6);
        EXPECT_NEAR(up ? v[1] : v[2], 0.0, 1e-6);
        FbxBindingOperator::FreeValue(type, value);
    }
    // The flag is still true from the loop's last pass. The result comes in the order rho, theta,
    // phi: rho = sqrt(9 + 16) = 5, theta = 0, and phi = atan2(4, 3), about 0.927, the angle
    // between the point and the Y axis.
    const double point[3] = {0, 3, 4};
    ASSERT_TRUE(spherical->ReverseEvaluate(shaded, point, &value, &type, false, 0));
    EXPECT_NEAR(static_cast<double*>(value)[0], 5.0, 1e-6);
    EXPECT_NEAR(static_cast<double*>(value)[1], 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double*>(value)[2], std::atan2(4.0, 3.0), 1e-6);
    FbxBindingOperator::FreeValue(type, value);

    // 250 cm times 2, in metres.
    FbxObjectProperty distance = AddProperty(FbxDataTypeIndex::Distance, "dist");
    // A length is a number plus its centimetres per unit: 250 at 1.0 is 250 cm. Times 2 that is
    // 500 cm, and the operator answers 5 metres.
    distance.SetDistance(FbxLengthValue(250.0f, 1.0));
    FbxObjectProperty factor = AddFloat("factor", 2.0f);
    FbxBindingOperator* scaled = AddOperator("dist", "MultiplyDistOp");
    BindProperty(scaled, "X", "dist");
    BindProperty(scaled, "Y", "factor");
    EXPECT_FLOAT_EQ(EvaluateFloat(scaled), 5.0f);
    const float metres = 3.0f;
    // The last argument selects the form of the input. With 1 it is a float in metres: 3 becomes
    // 300 cm in "dist", and the factor is set to 1 so that the product still gives 3 metres.
    ASSERT_TRUE(scaled->ReverseEvaluate(shaded, &metres, &value, &type, true, 1));
    EXPECT_FLOAT_EQ(*static_cast<float*>(value), 300.0f);
    FbxBindingOperator::FreeValue(type, value);
    EXPECT_FLOAT_EQ(distance.GetDistance().Value(), 300.0f);
    EXPECT_EQ(factor.GetFloat(), 1.0f);
    const FbxLengthValue inches(4.0f, 2.54);
    // With 0 the input is a whole length, stored together with its unit, so 4 at 2.54 cm per unit
    // comes back unconverted.
    ASSERT_TRUE(scaled->ReverseEvaluate(shaded, &inches, &value, &type, true, 0));
    EXPECT_EQ(type, kFbxDistanceType);
    FbxBindingOperator::FreeValue(type, value);
    EXPECT_EQ(distance.GetDistance(), inches);
    value = nullptr;
    // An index the function does not know still returns true but yields no value, so callers must
    // check the pointer as well as the result.
    EXPECT_TRUE(scaled->ReverseEvaluate(shaded, &metres, &value, &type, true, 7));
    EXPECT_EQ(value, nullptr);

    FbxObjectProperty uvName = AddProperty(FbxDataTypeIndex::KString, "uv");
    uvName.SetText("UVChannel_1");
    FbxBindingOperator* symbol = AddOperator("sym", "SymbolIDOp");
    BindProperty(symbol, "StringEntry", "uv");
    EXPECT_EQ(EvaluateInt(symbol), FbxSymbol("UVChannel_1", "UVMapName").GetId());
    const int32_t channel = 3;
    // The channel 3 first becomes the name "UVChannel_3". The id of that symbol is the result, and
    // the same id, not the 3, ends the text written back.
    ASSERT_TRUE(symbol->ReverseEvaluate(shaded, &channel, &value, &type, true, 0));
    const int32_t id = FbxSymbol("UVChannel_3", "UVMapName").GetId();
    EXPECT_EQ(*static_cast<int32_t*>(value), id);
    FbxBindingOperator::FreeValue(type, value);
    EXPECT_STREQ(uvName.GetText().GetChars(), ("UVChannel_" + std::to_string(id)).c_str());
}

TEST_F(FbxBindOperators, SceneAndNodeFunctions)
{
    FbxBindingOperator* up = AddOperator("up", "IsSceneYUp");
    int32_t type = 0;
    void* value = nullptr;
    // The scene is found through the evaluated object, and this one was made from the manager
    // alone.
    EXPECT_FALSE(up->Evaluate(shaded, &type, &value)); // no scene

    FbxScene* scene = FbxScene::Create(manager.Get(), "scene");
    FbxObject* inScene = FbxObject::CreateIn(scene, "in scene");
    ASSERT_TRUE(scene && inScene);
    // The same operator works once the object lives in a scene, although the operator itself is
    // not in it. A new scene is Y up.
    ASSERT_TRUE(up->Evaluate(inScene, &type, &value));
    EXPECT_EQ(type, kFbxBoolType);
    EXPECT_TRUE(*static_cast<bool*>(value));
    FbxBindingOperator::FreeValue(type, value);
    FbxAxisConventionValues zUp;
    zUp.upAxis = 2;
    zUp.frontAxis = 1;
    scene->GetGlobalSettings()->WriteAxisConvention(zUp);
    ASSERT_TRUE(up->Evaluate(inScene, &type, &value));
    EXPECT_FALSE(*static_cast<bool*>(value));
    FbxBindingOperator::FreeValue(type, value);

    FbxNode* node = FbxNode::Create(manager.Get(), "node");
    ASSERT_NE(node, nullptr);
    const double position[3] = {1, 2, 3};
    node->LclTranslation.Set(position);
    FbxObjectProperty link = AddProperty(FbxDataTypeIndex::KString, "link");
    // The property's text stays empty; the node is reached through the connection to the property.
    link.ConnectSrcObject(node);
    FbxBindingOperator* where = AddOperator("where", "NodePosition");
    BindProperty(where, "NodePosition", "link");
    ASSERT_TRUE(where->Evaluate(shaded, &type, &value));
    EXPECT_EQ(type, kFbxDouble4Type);
    EXPECT_DOUBLE_EQ(static_cast<double*>(value)[0], 1.0);
    EXPECT_DOUBLE_EQ(static_cast<double*>(value)[2], 3.0);
    FbxBindingOperator::FreeValue(type, value);
    FbxBindingOperator* facing = AddOperator("facing", "NodeDirection");
    // No property of this name is added in this test, so the input cannot be resolved and the
    // evaluation fails.
    BindProperty(facing, "NodeDirection", "t-missing");
    EXPECT_FALSE(facing->Evaluate(shaded, &type, &value));
}

TEST_F(FbxBindOperators, EntryKindsConstantsOperatorsAndCycles)
{
    AddFloat("deg", 90.0f);
    // Constants live as children of the implementation's GetConstants() property, not on the
    // shaded object.
    FbxObjectProperty constant = FbxObjectProperty::CreateChild(implementation->GetConstants(),
                                                                FbxDataTypeHandle(FbxDataTypeIndex::Float), "k");
    constant.SetFloat(2.5f);
    FbxBindingOperator* radians = AddOperator("rad", "DegreeToRadian");
    BindProperty(radians, "X", "deg");
    FbxBindingOperator* sum = AddOperator("sum", "AddOp");
    // An operator source is named by its target name, "rad", not by the object name, which has a
    // number appended. X gives 90 degrees as about 1.5708, and with the constant 2.5 the sum is
    // about 4.0708.
    Bind(sum, "X", "FbxOperatorEntry", "rad");
    Bind(sum, "Y", "FbxConstantEntry", "k");
    EXPECT_FLOAT_EQ(EvaluateFloat(sum), static_cast<float>(M_PI / 2) + 2.5f);

    // Unknown kinds, unknown names and operators outside an implementation fail.
    FbxBindingOperator* odd = AddOperator("odd", "AssignOp");
    // "deg" does exist as a property, so the failure comes from the entry's kind alone.
    Bind(odd, "X", "FbxSemanticEntry", "deg");
    EXPECT_TRUE(std::isnan(EvaluateFloat(odd)));
    FbxBindingOperator* loose = FbxBindingOperator::Create(manager.Get(), "loose");
    loose->FunctionName.Set(FbxText("AssignOp"));
    // The constant "k" exists in the implementation, but this operator was made directly from the
    // manager and so has no implementation in which to look it up.
    Bind(loose, "X", "FbxConstantEntry", "k");
    EXPECT_TRUE(std::isnan(EvaluateFloat(loose)));

    // An operator that reads itself, and two that read each other: false, no runaway recursion.
    FbxBindingOperator* self = AddOperator("self", "AssignOp");
    Bind(self, "X", "FbxOperatorEntry", "self");
    EXPECT_TRUE(std::isnan(EvaluateFloat(self)));
    FbxBindingOperator* ping = AddOperator("ping", "AddOp");
    FbxBindingOperator* pong = AddOperator("pong", "MultiplyOp");
    Bind(ping, "X", "FbxOperatorEntry", "pong");
    // Binding the second input to a valid property leaves the loop through "X" as the only reason
    // to fail.
    Bind(ping, "Y", "FbxPropertyEntry", "deg");
    Bind(pong, "X", "FbxOperatorEntry", "ping");
    Bind(pong, "Y", "FbxPropertyEntry", "deg");
    EXPECT_TRUE(std::isnan(EvaluateFloat(ping)));
    // A long chain within the depth limit still evaluates.
    FbxBindingOperator* previous = radians;
    // AssignOp passes its input on, so 40 of them on top of the degree conversion must still give
    // pi / 2. Lowering the depth limit below this chain's length breaks the test.
    for (int i = 0; i < 40; ++i) {
        FbxBindingOperator* next = AddOperator(("chain" + std::to_string(i)).c_str(), "AssignOp");
        Bind(next, "X", "FbxOperatorEntry", BindTextOf(previous->TargetName).GetChars());
        previous = next;
    }
    EXPECT_FLOAT_EQ(EvaluateFloat(previous), static_cast<float>(M_PI / 2));

    // A function name that is not registered fails every time; null arguments fail.
    FbxBindingOperator* unknown = AddOperator("unknown", "NoSuchOp");
    EXPECT_TRUE(std::isnan(EvaluateFloat(unknown)));
    // Evaluated twice to show that the failed lookup leaves nothing behind that changes the second
    // answer.
    EXPECT_TRUE(std::isnan(EvaluateFloat(unknown)));
    int32_t type = 0;
    void* value = nullptr;
    EXPECT_FALSE(sum->Evaluate(nullptr, &type, &value));
    EXPECT_FALSE(sum->Evaluate(shaded, nullptr, &value));
    EXPECT_FALSE(radians->ReverseEvaluate(shaded, nullptr, &value, &type, false, 0));
}

TEST_F(FbxBindOperators, TypedEntryConversions)
{
    FbxBindingOperator* op = AddOperator("conv", "AssignOp");
    // Creates a property and binds an input of the same name to it. The returned property is a
    // temporary, yet setting it reaches the value stored on the shaded object.
    const auto bind = [&](const char* name, FbxDataTypeIndex type) {
        BindProperty(op, name, name);
        return AddProperty(type, name);
    };
    bind("text", FbxDataTypeIndex::KString).SetText("42");
    bind("yes", FbxDataTypeIndex::KString).SetText("true");
    bind("dbl", FbxDataTypeIndex::Number).SetDouble(-3.9);
    bind("flag", FbxDataTypeIndex::Bool).SetBool(true);
    bind("dist", FbxDataTypeIndex::Distance).SetDistance(FbxLengthValue(1.5f, 100.0));
    bind("blob", FbxDataTypeIndex::Blob);
    const double pair[2] = {1, 2};
    bind("v2", FbxDataTypeIndex::Vector2).SetVector2(pair);

    int32_t integer = 0;
    EXPECT_TRUE(op->EvaluateEntryAsInt(shaded, "text", integer));
    EXPECT_EQ(integer, 42);
    EXPECT_TRUE(op->EvaluateEntryAsInt(shaded, "dbl", integer));
    // Conversion cuts toward zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(integer, -3);
    EXPECT_TRUE(op->EvaluateEntryAsInt(shaded, "flag", integer));
    EXPECT_EQ(integer, 1);
    float real = 0.0f;
    EXPECT_TRUE(op->EvaluateEntryAsFloat(shaded, "dist", real));
    // Reading a length as a float gives the bare number 1.5; the 100 cm per unit is not applied.
    EXPECT_EQ(real, 1.5f);
    double triple[3] = {0, 0, 0};
    EXPECT_TRUE(op->EvaluateEntryAsDouble3(shaded, "dbl", triple));
    // A single number fills all three components.
    EXPECT_EQ(triple[2], -3.9);
    bool truth = false;
    EXPECT_TRUE(op->EvaluateEntryAsBool(shaded, "yes", truth));
    EXPECT_TRUE(truth);
    FbxText text;
    EXPECT_TRUE(op->EvaluateEntryAsText(shaded, "blob", text));
    EXPECT_STREQ(text.GetChars(), "<blob>");
    FbxLengthValue length;
    EXPECT_TRUE(op->EvaluateEntryAsDistance(shaded, "dist", length));
    EXPECT_EQ(length.CentimetresPerUnit(), 100.0);

    // An input that evaluates but does not convert leaves the variable alone; a missing one fails.
    double kept[3] = {7, 8, 9};
    // True means only that the input was evaluated, not that the variable was written. Callers
    // must set a sensible starting value, because a two-component vector, for instance, leaves it
    // as it was.
    EXPECT_TRUE(op->EvaluateEntryAsDouble3(shaded, "v2", kept));
    EXPECT_EQ(kept[0], 7.0);
    FbxLengthValue untouched(9.0f, 1.0);
    EXPECT_TRUE(op->EvaluateEntryAsDistance(shaded, "dbl", untouched));
    EXPECT_EQ(untouched.Value(), 9.0f);
    integer = 5;
    EXPECT_FALSE(op->EvaluateEntryAsInt(shaded, "absent", integer));
    EXPECT_EQ(integer, 5);
    FbxObjectProperty property;
    EXPECT_TRUE(op->GetEntryProperty(shaded, "dbl", property));
    EXPECT_STREQ(property.GetNameChars(), "dbl");
    EXPECT_FALSE(op->GetEntryProperty(shaded, "absent", property));
}

TEST(FbxBindRegistry, FunctionsComeAndGoWithTheRegistry)
{
    BindManager manager;
    EXPECT_EQ(FbxBindingOperatorFunctionRegistry::GetCount(), 18);
    ASSERT_NE(FbxBindingOperatorFunctionRegistry::Find("SphericalToCartesian"), nullptr);
    EXPECT_STREQ(FbxBindingOperatorFunctionRegistry::Find("AddOp")->GetFunctionName(), "AddOp");
    // Registering a name that is already present is refused, even with the same function.
    EXPECT_FALSE(FbxBindingOperatorFunctionRegistry::Register(FbxBindingOperatorFunctionRegistry::Find("AddOp")));

    FbxObject* shaded = FbxObject::Create(manager.Get(), "o");
    FbxObjectProperty::Create(shaded, FbxDataTypeHandle(FbxDataTypeIndex::Integer), "x").SetInt(1);
    // Made without an implementation, which is enough here because a property entry needs only the
    // evaluated object.
    FbxBindingOperator* op = FbxBindingOperator::Create(manager.Get(), "op");
    op->FunctionName.Set(FbxText("SpotDistributionChooser"));
    FbxBindingEntry* entry = op->AppendEntry();
    entry->SetDestinationText("X");
    entry->SetSourceText("x");
    entry->SetSideType(true, "FbxPropertyEntry");

    // Empties the registry for the whole process, so it has to be filled again before other
    // operators are evaluated.
    FbxBindingOperator::UnregisterFunctions();
    EXPECT_EQ(FbxBindingOperatorFunctionRegistry::GetCount(), 0);
    EXPECT_FALSE(FbxBindingOperatorFunctionRegistry::Unregister("AddOp"));
    int32_t type = 0;
    void* value = nullptr;
    EXPECT_FALSE(op->Evaluate(shaded, &type, &value));
    FbxBindingOperator::RegisterFunctions();
    // The same operator works again after failing on the empty registry, so a failed lookup is not
    // remembered. The spot value 1 gives 4.
    ASSERT_TRUE(op->Evaluate(shaded, &type, &value));
    EXPECT_EQ(*static_cast<int32_t*>(value), 4);
    FbxBindingOperator::FreeValue(type, value);
}

} // namespace
