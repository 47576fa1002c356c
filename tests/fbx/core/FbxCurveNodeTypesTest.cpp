// Curve-node value types: the built-in registry, look-up, kinds, text forms
// (printing cut to the caller's buffer, reading with partial results),
// tolerance comparison and a registry that grows past its first size.

#include "sdk/fbx/core/FbxCurveNodeTypes.h"
#include "sdk/fbx/core/FbxTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// One expected layout per type. The size counts bytes of the stored value: 24 is three doubles and
// 128 is sixteen, while Time takes 8 bytes and reports no components at all.
struct CurveTypeRow {
    const char* name;
    int size;
    int components;
    const char* base;
    const char* names; // component names 0..4 joined, "" for null
};

// A "?" is the answer for an index the type has no name for. The UV rows show that names and
// components are counted apart: three components, but only two of them named.
const CurveTypeRow kCurveTypeRows[] = {
        {"Number", 8, 1, "Number", ""},
        {"Visibility", 8, 1, "Number", ""},
        {"Lcl Translation", 24, 3, "Vector", "x y z ? ?"},
        {"Color", 24, 3, "Vector", "r g b ? ?"},
        {"HSB", 24, 3, "Vector", "H S B ? ?"},
        {"Translation UV", 24, 3, "Vector", "U V ? ? ?"},
        {"Scaling UV", 24, 3, "Vector", "U V ? ? ?"},
        {"Vector", 24, 3, "Vector", "x y z ? ?"},
        {"Quaternion", 32, 4, "Vector4", "x y z w ?"},
        {"ColorAndAlpha", 32, 4, "Vector4", "r g b a ?"},
        {"Matrix Rotation", 128, 16, "Matrix", ""},
        {"Time", 8, 0, "Time", "? ? ? ? ?"},
};

// Only name 0 is tested for null. Once it is present, the loop appends names 1 to 4 unchecked, so
// a type must answer either null for index 0 or a real string for all five; appending a null
// pointer would be undefined behaviour.
std::string CurveNames(const KFCurveNodeType* type)
{
    if (!type->GetComponentName(0)) return "";
    std::string out;
    for (int i = 0; i < 5; ++i) {
        if (i) out += ' ';
        out += type->GetComponentName(i);
    }
    return out;
}

TEST(FbxCurveNodeTypes, BuiltInTypesAreRegisteredSortedWithTheirLayouts)
{
    // A lower bound, because the registry is shared by the whole process and the growth test below
    // adds to it.
    ASSERT_GE(KFCurveNodeType::GetRegisteredCount(), 47);
    for (int i = 1; i < KFCurveNodeType::GetRegisteredCount(); ++i) {
        EXPECT_LE(
                KFCurveNodeType::CompareNames(KFCurveNodeType::GetRegistered(i - 1), KFCurveNodeType::GetRegistered(i)),
                0);
    }
    // One step past either end answers null.
    EXPECT_EQ(KFCurveNodeType::GetRegistered(-1), nullptr);
    EXPECT_EQ(KFCurveNodeType::GetRegistered(KFCurveNodeType::GetRegisteredCount()), nullptr);

    for (const CurveTypeRow& row : kCurveTypeRows) {
        SCOPED_TRACE(row.name);
        const KFCurveNodeType* type = KFCurveNodeType::Find(row.name);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetName(), row.name);
        EXPECT_EQ(type->GetSize(), row.size);
        EXPECT_EQ(type->GetComponentCount(), row.components);
        ASSERT_NE(type->GetBaseType(), nullptr);
        EXPECT_STREQ(type->GetBaseType()->GetName(), row.base);
        EXPECT_EQ(CurveNames(type), row.names);
    }

    // Two names lead to one type object. The null check that follows keeps this from passing on
    // two failed look-ups.
    EXPECT_EQ(KFCurveNodeType::Find("Trigger"), KFCurveNodeType::Find("Action"));
    EXPECT_NE(KFCurveNodeType::Find("Action"), nullptr);
    // Look-up is case-sensitive, and a null name finds nothing.
    EXPECT_EQ(KFCurveNodeType::Find("trigger"), nullptr);
    EXPECT_EQ(KFCurveNodeType::Find("number"), nullptr);
    EXPECT_EQ(KFCurveNodeType::Find(nullptr), nullptr);

    // The count runs over the whole registry, so it stays 6 only while no test registers a further
    // discrete type.
    int discrete = 0;
    for (int i = 0; i < KFCurveNodeType::GetRegisteredCount(); ++i) {
        discrete += KFCurveNodeType::GetRegistered(i)->IsDiscrete();
    }
    EXPECT_EQ(discrete, 6);
    // Time is its own curve value type, whereas a Color is animated through Number.
    EXPECT_EQ(KFCurveNodeType::Find("Time")->GetCurveValueType(), KFCurveNodeType::Find("Time"));
    EXPECT_EQ(KFCurveNodeType::Find("Color")->GetCurveValueType(), KFCurveNodeType::Find("Number"));
}

TEST(FbxCurveNodeTypes, TextFormsPrintCutAndReadWithPartialResults)
{
    const KFCurveNodeType* vector = KFCurveNodeType::Find("Lcl Translation");
    const KFCurveNodeType* scalar = KFCurveNodeType::Find("Intensity");
    const KFCurveNodeType* matrix = KFCurveNodeType::Find("Matrix");
    ASSERT_TRUE(vector && scalar && matrix);

    const double value[3] = {1, 2.5, -3};
    char buffer[64];
    ASSERT_TRUE(vector->ToText(buffer, sizeof buffer, value));
    EXPECT_STREQ(buffer, "{1.00,2.50,-3.00}");
    // The size includes the terminator: 5 leaves room for four characters, 1 for none. A cut text
    // still counts as success; only a size of 0 or a null buffer fails.
    ASSERT_TRUE(vector->ToText(buffer, 5, value));
    EXPECT_STREQ(buffer, "{1.0");
    ASSERT_TRUE(vector->ToText(buffer, 1, value));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(vector->ToText(buffer, 0, value));
    EXPECT_FALSE(vector->ToText(nullptr, 10, value));
    const double one = 0.125;
    ASSERT_TRUE(scalar->ToText(buffer, sizeof buffer, &one));
    // 0.125 is exact in binary, so two decimals is a true tie, and it goes to the even digit:
    // 0.12, not 0.13.
    EXPECT_STREQ(buffer, "0.12");

    struct ReadCase {
        const char* text;
        bool ok;
        double x, y, z;
    };
    // The 9s mark slots that were never written. Components are stored as they are read, so a
    // failure keeps the earlier ones: in "{ 1, -2e1 ,3}" the blank before the comma stops the read
    // after -20, and "{1,2,3]" stores all three yet fails on its bracket.
    const ReadCase reads[] = {
            {"{1,2,3}", true, 1, 2, 3},  {"{ 1, -2e1 ,3}", false, 1, -20, 9}, {"{1,2}", false, 1, 2, 9},
            {"1,2,3", false, 9, 9, 9},   {"{1,2,3]", false, 1, 2, 3},         {"{1,x,3}", false, 1, 9, 9},
            {"{1;2;3}", false, 1, 9, 9}, {"{1,2,3,4}", false, 1, 2, 3},       {"{", false, 9, 9, 9},
            {"", false, 9, 9, 9},
    };
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.text);
        double read[3] = {9, 9, 9};
        EXPECT_EQ(vector->FromText(c.text, read), c.ok);
        EXPECT_EQ(read[0], c.x);
        EXPECT_EQ(read[1], c.y);
        EXPECT_EQ(read[2], c.z);
    }
    double number = 9;
    // Unlike a vector component, a lone number that cannot be read is a success and stores 0.
    EXPECT_TRUE(scalar->FromText("not a number", &number));
    EXPECT_EQ(number, 0.0);

    // Values far beyond the old fixed work buffers print whole and are cut
    // only by the caller's buffer.
    double huge[16];
    for (double& v : huge) v = -std::numeric_limits<double>::max();
    std::vector<char> big(16 * 320);
    ASSERT_TRUE(matrix->ToText(big.data(), static_cast<int>(big.size()), huge));
    const std::string text = big.data();
    // Each value takes 313 characters: a sign, 309 digits and ".00". With two braces and 15 commas
    // that makes 5025, which fits the 5120 byte buffer.
    EXPECT_EQ(text.size(), 2 + 16 * 313 + 15u);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    double back[16] = {};
    EXPECT_TRUE(matrix->FromText(text.c_str(), back));
    EXPECT_EQ(back[15], -std::numeric_limits<double>::max());
    ASSERT_TRUE(scalar->ToText(big.data(), 100, huge));
    EXPECT_EQ(std::strlen(big.data()), 99u);
}

TEST(FbxCurveNodeTypes, DefaultsTimesAndTolerance)
{
    const KFCurveNodeType* vector = KFCurveNodeType::Find("Lcl Translation");
    const KFCurveNodeType* time = KFCurveNodeType::Find("Time");
    ASSERT_TRUE(vector && time);

    double value[3] = {4, 5, 6};
    ASSERT_TRUE(vector->SetDefault(value));
    EXPECT_EQ(value[0] + value[1] + value[2], 0.0);
    const double a[3] = {1, 2, 3};
    const double b[3] = {1.05, 1.95, 3.1};
    // The largest gap is 3.1 - 3, which comes out slightly above 0.1 in doubles, hence the extra
    // 1e-12. At 0.06 the first two components still match and the third alone decides.
    EXPECT_TRUE(vector->IsEqual(a, b, 0.1 + 1e-12));
    EXPECT_FALSE(vector->IsEqual(a, b, 0.06));

    FbxTickTime when(12345);
    ASSERT_TRUE(time->SetDefault(&when));
    EXPECT_EQ(when.Get(), 0);
    // Three whole frames, a non-zero time that the text must carry without losing a tick.
    when.Set(3 * FbxTickTime::TicksPerFrame(FbxTickTime::eDefaultMode));
    char buffer[64];
    ASSERT_TRUE(time->ToText(buffer, sizeof buffer, &when));
    FbxTickTime back;
    EXPECT_TRUE(time->FromText(buffer, &back));
    EXPECT_EQ(back.Get(), when.Get());
    EXPECT_TRUE(time->IsEqual(&when, &back, 0.0));

    // A base-layout type does nothing.
    KFCurveNodeType plain("Plain");
    // A type built from a name alone is its own base.
    EXPECT_EQ(plain.GetBaseType(), &plain);
    EXPECT_FALSE(plain.SetDefault(value));
    EXPECT_FALSE(plain.FromText("1", value));
    EXPECT_FALSE(plain.ToText(buffer, 10, value));
    EXPECT_EQ(plain.GetComponentName(0), nullptr);
}

TEST(FbxCurveNodeTypes, RegistryGrowsPastItsFirstSizeAndKeepsOrder)
{
    const int before = KFCurveNodeType::GetRegisteredCount();
    // The registry keeps the names' addresses for the life of the program: a deque never moves its elements, and
    // each run of the test (repeats included) adds names of its own.
    static std::deque<std::string> kept;
    static int run = 0;
    ++run;
    std::vector<const std::string*> names;
    for (int i = 0; i < 100; ++i) {
        // The numbers fall from 1000 to 901, so in character order most new names belong before
        // the one just added, and insertion is not merely appending.
        kept.push_back("Grown " + std::to_string(run) + " " + std::to_string(1000 - i));
        names.push_back(&kept.back());
    }
    for (const std::string* name : names) ASSERT_NE(KFCurveNodeType::ConstructVector3(name->c_str()), nullptr);
    // Measured before "Grown fresh" is registered below, which would add one more on the first
    // run.
    EXPECT_EQ(KFCurveNodeType::GetRegisteredCount(), before + 100);
    for (const std::string* name : names) {
        const KFCurveNodeType* found = KFCurveNodeType::Find(name->c_str());
        ASSERT_NE(found, nullptr);
        // Pointer equality: the new types share the registered Vector object as their base.
        EXPECT_EQ(found->GetBaseType(), KFCurveNodeType::Find("Vector"));
    }
    for (int i = 1; i < KFCurveNodeType::GetRegisteredCount(); ++i) {
        ASSERT_LE(
                KFCurveNodeType::CompareNames(KFCurveNodeType::GetRegistered(i - 1), KFCurveNodeType::GetRegistered(i)),
                0);
    }

    // A second type under a known name: Register answers the first, which
    // Find keeps answering.
    static KFCurveNodeType again("Color");
    const KFCurveNodeType* first = KFCurveNodeType::Find("Color");
    EXPECT_EQ(KFCurveNodeType::Register(&again), first);
    EXPECT_EQ(KFCurveNodeType::Find("Color"), first);
    static KFCurveNodeType fresh("Grown fresh");
    // Register answers null when the name was new. The statics outlive a repeated run in the same
    // process, where the name is already known, so null is expected only the first time.
    if (run == 1) {
        EXPECT_EQ(KFCurveNodeType::Register(&fresh), nullptr);
    }
    EXPECT_EQ(KFCurveNodeType::Find("Grown fresh"), &fresh);
}

} // namespace
