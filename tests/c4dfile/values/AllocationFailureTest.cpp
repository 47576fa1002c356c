/*
 * Makes chosen memory allocations fail and checks that copies, strings, values and write buffers
 * end up whole, empty or refused. The failures come from a host that counts requests and answers
 * null for the selected ones; constructing it is all a test does to install it. Inputs that need
 * memory are built before arming, since their own allocations would be hit otherwise. Each arming
 * starts the count again.
 */
#include "ValueTestSupport.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeValue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace {

// Fails the allocation numbered `failAt` (0 = the first after arming) and
// every later one while `failRest` is set.
class FailingHost : public ReportRecorder {
public:
    void Arm(int failAtCall, bool failAllAfter)
    {
        calls = 0;
        failAt = failAtCall;
        failRest = failAllAfter;
    }
    void Disarm() { failAt = -1; }
    void* MemAlloc(int64_t size) override { return Fails() ? nullptr : Host::MemAlloc(size); }
    void* MemAllocClear(int64_t size) override { return Fails() ? nullptr : Host::MemAllocClear(size); }
    int calls = 0;

private:
    bool Fails()
    {
        // A negative number means disarmed, and such calls are not counted. Arm(2, false) lets
        // calls 0 and 1 pass, fails call 2 and passes call 3; Arm(0, true) fails every call.
        if (failAt < 0) return false;
        const int n = calls++;
        return n == failAt || (failRest && n > failAt);
    }
    int failAt = -1;
    bool failRest = false;
};

GeContainer AllocNested()
{
    GeContainer inner(9);
    inner.SetString(1, Text(u"a string that needs a buffer"));
    inner.SetVector(2, GeVector(1, 2, 3));
    GeContainer outer(3);
    outer.SetInt32(1, 1);
    outer.SetContainer(2, inner);
    outer.SetString(3, Text(u"x"));
    outer.SetMatrix(4, GeMatrix());
    return outer;
}

} // namespace

// Every allocation of a deep copy failing in turn: the copy is either whole
// or lacks what could not be made, the source never changes, and nothing
// leaks or breaks.
TEST(C4DAllocationTest, DeepCopiesSurviveEachFailure)
{
    const GeContainer source = AllocNested();
    const GeValue sourceValue(source);
    FailingHost host;
    int failures = 0;
    // The bound of 64 is only a stop; the loop normally ends through the break below.
    for (int n = 0; n < 64; ++n) {
        host.Arm(n, false);
        GeValue copy;
        const bool ok = sourceValue.CopyTo(copy, nullptr);
        const int used = host.calls;
        host.Disarm();
        // The armed number was never reached, so this copy ran without a failure. If a copy takes
        // 8 allocations, numbered 0 to 7, this happens at n = 8.
        if (n >= used) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(copy.IsEqual(sourceValue));
            break;
        }
        ++failures;
        // A failure deep inside can still leave a successful copy that lacks an entry, so success
        // alone is not proof of a whole copy.
        if (ok && copy.GetType() == ValueContainer) {
            EXPECT_FALSE(copy.IsEqual(sourceValue)) << "a failed allocation left no trace at " << n;
        } else {
            EXPECT_EQ(copy.GetType(), 0) << n;
        }
        EXPECT_TRUE(GeValue(source).IsEqual(sourceValue));
    }
    EXPECT_GT(failures, 5);
}

TEST(C4DAllocationTest, StringsKeepOrEmptyOnFailure)
{
    FailingHost host;
    GeString s(u"abc", -1);
    const std::u16string longer(40, u'z');
    const GeString q = Text(u"q");
    GeString big(longer.data(), 40);
    host.Arm(0, true);
    s.Append(GeString()); // needs nothing
    EXPECT_TRUE(Chars(s) == u"abc");
    s.Insert(1, q); // fits the buffer the string has
    host.Disarm();
    EXPECT_TRUE(Chars(s) == u"aqbc");
    host.Arm(0, true);
    // A failed Append keeps the old text, while the failed SetCString below empties the string and
    // gives up its buffer.
    s.Append(big);
    EXPECT_TRUE(Chars(s) == u"aqbc");
    s.SetCString("a long text that needs a bigger buffer than sixteen", -1, EncodingCodePage);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetChars(), nullptr);
    EXPECT_EQ(big.GetCStringCopy(EncodingUtf8), nullptr);
    host.Disarm();
}

TEST(C4DAllocationTest, ValuesReportAndStayEmpty)
{
    FailingHost host;
    for (int32_t type : {22, 23, 25, 128, 130, 131, 132, 256, 1009369}) {
        host.reports.clear();
        host.Arm(0, true);
        GeValue v;
        EXPECT_FALSE(v.InitType(type)) << type;
        host.Disarm();
        EXPECT_EQ(v.GetStoredType(), 0) << type;
        ASSERT_FALSE(host.reports.empty()) << type;
        EXPECT_EQ(host.reports.back().first, 3503) << type;
    }
    GeContainer c;
    host.Arm(0, true);
    EXPECT_EQ(c.InsertValue(1, GeValue(5)), nullptr);
    EXPECT_EQ(c.InsertContainer(2, GeContainer()), nullptr);
    EXPECT_EQ(c.Clone(nullptr), nullptr);
    host.Disarm();
    EXPECT_EQ(c.GetCount(), 0);
}

TEST(C4DAllocationTest, WriteBufferRefusesAfterAFailure)
{
    FailingHost host;
    MemoryBlock block;
    const std::vector<uint8_t> piece(30000, 7);
    ASSERT_TRUE(AppendToMemoryBlock(block, piece.data(), 30000));
    host.Arm(0, true);
    EXPECT_FALSE(AppendToMemoryBlock(block, piece.data(), 30000));
    host.Disarm();
    // The host works again and the piece is small, yet it is refused: one failure closes the
    // buffer to further writes until the block is released.
    EXPECT_FALSE(AppendToMemoryBlock(block, piece.data(), 10));
    EXPECT_EQ(MemoryWriteBufferSize(block.writeBuffer), 0);
    ReleaseMemoryBlock(block);
    EXPECT_EQ(block.writeBuffer, nullptr);
}
