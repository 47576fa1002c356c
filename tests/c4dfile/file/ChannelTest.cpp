// The socket channel under the byte file and the HyperFile, over a
// socketpair; the spin lock, sleep and float tolerance.
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IpcChannel.h"
#include "sdk/c4dfile/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// Holds both ends of a connected stream socket pair and closes them on destruction. A descriptor
// of -1 marks a side that is already closed, which the destructor skips.
struct ChannelPair {
    int fd[2] = {-1, -1};
    ChannelPair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~ChannelPair()
    {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
    void CloseSide(int i)
    {
        ::close(fd[i]);
        // Without the reset, the destructor would close the same number again, and by then it
        // could belong to another open descriptor.
        fd[i] = -1;
    }
};

std::vector<uint8_t> ChannelPattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // i * 13 alone repeats every 256 bytes, so the i >> 10 term shifts the pattern for each
    // 1,024-byte stretch: byte 0 is 0 and byte 1024 is 1. Data that is displaced by a whole
    // stretch therefore compares unequal.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 13 + (i >> 10));
    return bytes;
}

// Sends in one call without a loop, so n has to fit the socket buffer when no reader is running
// yet. The void return type is needed by ASSERT_EQ, whose failure leaves this helper but not the
// calling test.
void ChannelSendRaw(int fd, const void* data, size_t n)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error result instead of a SIGPIPE that
    // would end the test process.
    ASSERT_EQ(::send(fd, data, n, MSG_NOSIGNAL), ssize_t(n));
}

class ChannelStopAfter : public ChannelCancel
{
public:
    // The deadline is fixed here, at construction, so time spent before the channel first asks
    // counts toward it. The steady clock keeps it unaffected by changes to the system time.
    explicit ChannelStopAfter(std::chrono::milliseconds after) : m_until(std::chrono::steady_clock::now() + after) {}
    bool ShouldStop() override
    {
        ++asked;
        return std::chrono::steady_clock::now() >= m_until;
    }
    int asked = 0;

private:
    std::chrono::steady_clock::time_point m_until;
};

// 600,000 bytes written in packets and read back in uneven pieces; the
// read that meets the end marker reports the short count and -3.
TEST(ChannelTest, PacketsOverASocketPair)
{
    ChannelPair pair;
    ASSERT_GE(pair.fd[0], 0);
    const std::vector<uint8_t> bytes = ChannelPattern(600000);
    // The writer needs its own thread because a blocking send waits once the socket buffers are
    // full, and this test's main thread is what drains them.
    std::thread writer([&] {
        IpcChannel channel;
        channel.socket = pair.fd[0];
        GeFilename name;
        name.SetChannel(&channel);
        BufferedFile out;
        ASSERT_TRUE(out.Open(name, 2, 1));
        size_t at = 0;
        // Piece sizes run 1, 6, 31, 156, 781, 3906, 19531, then wrap to 7655, so writes both far
        // smaller and far larger than one another share the stream. The min below trims the last
        // piece to what is left.
        for (size_t piece = 1; at < bytes.size(); piece = piece * 5 % 90001 + 1) {
            const size_t n = std::min(piece, bytes.size() - at);
            ASSERT_TRUE(out.Write(bytes.data() + at, int32_t(n)));
            at += n;
        }
        EXPECT_TRUE(out.Close());
    });
    IpcChannel channel;
    channel.socket = pair.fd[1];
    BufferedFile in;
    ASSERT_TRUE(in.OpenChannel(&channel, 1, 1));
    // While the end marker has not arrived, the length is unknown and the largest int32 value
    // stands in for it. The check after the short read expects the real byte count instead.
    EXPECT_EQ(in.GetLength(), 2147483647);
    std::vector<uint8_t> got(bytes.size());
    size_t at = 0;
    // A forward seek on a channel has to consume the skipped bytes. They are filled in from the
    // source below so that the final comparison can still cover the whole buffer.
    EXPECT_TRUE(in.Seek(10, 0));
    std::memcpy(got.data(), bytes.data(), 10);
    at = 10;
    // Read sizes go 7, 22, 67, 202 and so on, out of step with the write sizes, so reads span
    // packet borders. The loop stops before a piece that would pass the end, leaving the remainder
    // for the short read.
    for (size_t piece = 7; at + piece <= bytes.size(); piece = piece * 3 % 70001 + 1) {
        ASSERT_EQ(in.Read(got.data() + at, int32_t(piece)), int32_t(piece));
        at += piece;
    }
    const int32_t rest = int32_t(bytes.size() - at);
    std::vector<uint8_t> tail(size_t(rest) + 100);
    // Asking for 100 bytes more than remain forces the read into the end marker. With the last
    // argument true, the count comes back short and the error stays 0.
    EXPECT_EQ(in.Read(tail.data(), rest + 100, true), rest);
    std::memcpy(got.data() + at, tail.data(), size_t(rest));
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(in.GetLength(), int64_t(bytes.size()));
    EXPECT_EQ(in.GetError(), 0);
    uint8_t more[4];
    // The same situation without allowShort returns 0 and records the error.
    EXPECT_EQ(in.Read(more, 4), 0);
    EXPECT_EQ(in.GetError(), C4D_FILE_SHORT_READ);
    writer.join();

    // A read that meets the end marker without allowShort.
    ChannelPair again;
    const int32_t three = 3, zero = 0;
    // The packet format written by hand: a four-byte length in the machine's own byte order, then
    // that many bytes, with a length of zero as the end marker.
    ChannelSendRaw(again.fd[0], &three, 4);
    ChannelSendRaw(again.fd[0], "abc", 3);
    ChannelSendRaw(again.fd[0], &zero, 4);
    IpcChannel second;
    second.socket = again.fd[1];
    BufferedFile shortRead;
    ASSERT_TRUE(shortRead.OpenChannel(&second, 1, 1));
    uint8_t buffer[8];
    // Three bytes did arrive, but without allowShort an incomplete read returns 0, not 3.
    EXPECT_EQ(shortRead.Read(buffer, 8), 0);
    EXPECT_EQ(shortRead.GetError(), C4D_FILE_SHORT_READ);
}

// A HyperFile travels over the channel, attached to the file directly.
TEST(ChannelTest, HyperFileOverTheChannel)
{
    ChannelPair pair;
    std::thread writer([&] {
        IpcChannel channel;
        channel.socket = pair.fd[0];
        HyperFile out;
        ASSERT_TRUE(out.OpenChannel(kHyperFileSceneIdent, &channel, 2));
        out.WriteChunkStart(5, 1);
        out.WriteString(GeString("over the wire", EncodingCodePage));
        std::vector<int32_t> values(100000);
        // i * i outgrows int32 from 46341 on, and the conversion keeps the low 32 bits. For 99999
        // the product 9,999,800,001 becomes 1,409,865,409, the same value the unsigned
        // multiplication in the later check wraps to.
        for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t(i * i);
        out.WriteArray(values.data(), HF_ARRAY_INT32, 4, int32_t(values.size()));
        out.WriteChunkEnd();
        EXPECT_TRUE(out.Close());
    });
    IpcChannel channel;
    channel.socket = pair.fd[1];
    HyperFile in;
    ASSERT_TRUE(in.OpenChannel(kHyperFileSceneIdent, &channel, 1));
    // This consumes the chunk's start tag, which must be gone before ReadChunkHeader can read the
    // id and level behind it.
    EXPECT_TRUE(in.ExpectValueTag(HF_TAG_CHUNK_START));
    int32_t id = 0, level = 0;
    EXPECT_TRUE(in.ReadChunkHeader(id, level));
    GeString text;
    EXPECT_TRUE(in.ReadString(text));
    std::vector<int32_t> values(100000);
    EXPECT_TRUE(in.ReadArray(values.data(), HF_ARRAY_INT32, 4, 100000));
    EXPECT_EQ(values[99999], int32_t(99999u * 99999u));
    EXPECT_TRUE(in.SkipToChunkEnd());
    EXPECT_EQ(in.GetError(), 0);
    writer.join();
}

// Packet lengths from the peer are bounded; a peer that goes away ends the
// read instead of hanging it.
TEST(ChannelTest, BadPacketsFail)
{
    struct Case {
        const char* what;
        int32_t length;
        bool closeAfter;
    };
    // In the first two cases the sending side stays open, so the read has to fail on the length
    // alone; waiting for that payload would block. The third length is acceptable, but its 100
    // bytes never come.
    const Case cases[] = {
        {"length beyond the buffer", 0x7FFFFFF0, false},
        {"negative length", -5, false},
        {"peer gone mid-packet", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelPair pair;
        ChannelSendRaw(pair.fd[0], &c.length, 4);
        if (c.closeAfter) pair.CloseSide(0);
        IpcChannel channel;
        channel.socket = pair.fd[1];
        BufferedFile in;
        ASSERT_TRUE(in.OpenChannel(&channel, 1, 1));
        uint8_t b[4];
        EXPECT_EQ(in.Read(b, 4), 0);
        EXPECT_EQ(in.GetError(), C4D_FILE_SHORT_READ);
    }
    IpcChannel none;
    BufferedFile appendChannel;
    // Mode 1 reads and mode 2 writes in these tests; mode 3 is refused on a channel with its own
    // error code.
    EXPECT_FALSE(appendChannel.OpenChannel(&none, 3, 1));
    EXPECT_EQ(appendChannel.GetError(), C4D_FILE_NOT_ALLOWED);
}

// Counts the largest block the library asks for.
class ChannelCountingHost : public Host
{
public:
    void* MemAlloc(int64_t size) override
    {
        largest = std::max(largest, size);
        return Host::MemAlloc(size);
    }
    void* MemAllocClear(int64_t size) override
    {
        largest = std::max(largest, size);
        return Host::MemAllocClear(size);
    }
    int64_t largest = 0;
};

// A channel's end is not known in advance: a string or block length that
// the peer never follows up costs no block of that size.
TEST(ChannelTest, LengthsFromAChannelAllocateWhatArrives)
{
    for (const uint8_t tag : {uint8_t(HF_TAG_STRING), uint8_t(HF_TAG_MEMORY)}) {
        SCOPED_TRACE(int(tag));
        ChannelCountingHost host;
        // The installed pointer refers to a local of this loop pass, so SetHost(nullptr) has to
        // run before the pass ends.
        SetHost(&host);
        ChannelPair pair;
        std::vector<uint8_t> packet = {'Q', 'C', '4', 'D', 'C', '4', 'D', '6', 0, 0, 0x32, 0xC8, 0, tag,
                                       0x70, 0x00, 0x00, 0x00};
        // 3000000 % 256000 is 184,000 fill bytes, far fewer than the length claimed after the tag.
        // With the 18 bytes before them the packet is 184,018 bytes, sent before anything reads.
        packet.resize(packet.size() + 3000000 % 256000, 0x41);
        const int32_t length = int32_t(packet.size());
        ChannelSendRaw(pair.fd[0], &length, 4);
        ChannelSendRaw(pair.fd[0], packet.data(), packet.size());
        const int32_t zero = 0;
        ChannelSendRaw(pair.fd[0], &zero, 4);
        {
            // The inner scope destroys the file and the string while the counting host is still
            // installed, before it is replaced below.
            IpcChannel channel;
            channel.socket = pair.fd[1];
            HyperFile in;
            ASSERT_TRUE(in.OpenChannel(kHyperFileSceneIdent, &channel, 1));
            GeString text;
            void* block = nullptr;
            int32_t size = 0;
            EXPECT_FALSE(tag == HF_TAG_STRING ? in.ReadString(text) : in.ReadMemory(block, size));
            // The code is the short-read one rather than -100, because on a channel the claimed
            // length cannot be compared with the bytes left; the read only fails when the end
            // marker arrives.
            EXPECT_EQ(in.GetError(), C4D_FILE_SHORT_READ);
            EXPECT_EQ(block, nullptr);
        }
        SetHost(nullptr);
        // The bound is 8,388,608 bytes: room for buffers that grow with arriving data, but far
        // below the claimed length.
        EXPECT_LT(host.largest, 8 << 20);
    }
}

TEST(ChannelTest, TransferLoops)
{
    // A burst of 120,000 bytes arrives whole.
    ChannelPair pair;
    const std::vector<uint8_t> bytes = ChannelPattern(120000);
    std::thread sender([&] {
        IpcChannel channel;
        channel.socket = pair.fd[0];
        EXPECT_EQ(IpcChannel::Send(&channel, bytes.data(), 120000), 120000);
    });
    IpcChannel channel;
    channel.socket = pair.fd[1];
    std::vector<uint8_t> got(120000);
    // A stream socket may hand over fewer bytes per call than asked for, so the full count shows
    // that Receive keeps going until the request is met.
    EXPECT_EQ(IpcChannel::Receive(&channel, got.data(), 120000), 120000);
    sender.join();
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(IpcChannel::Receive(nullptr, got.data(), 10), 0);
    EXPECT_EQ(IpcChannel::Send(nullptr, got.data(), 10), 0);

    // The peer shuts down after 10 bytes: without a cancel object the
    // receive ends with what came; with one it waits until told to stop.
    ChannelPair closing;
    ChannelSendRaw(closing.fd[0], bytes.data(), 10);
    // Bytes sent before the close stay readable on the other side, so the first receive still gets
    // all 10 of its requested 100.
    closing.CloseSide(0);
    IpcChannel reader;
    reader.socket = closing.fd[1];
    EXPECT_EQ(IpcChannel::Receive(&reader, got.data(), 100), 10);
    ChannelStopAfter stop(std::chrono::milliseconds(50));
    reader.cancel = &stop;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(IpcChannel::Receive(&reader, got.data(), 100), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // At least two questions show that the cancel object is polled repeatedly during the wait, not
    // just once.
    EXPECT_GE(stop.asked, 2);

    // A closed channel moves nothing.
    IpcChannel closed;
    EXPECT_EQ(IpcChannel::Receive(&closed, got.data(), 10), 0);
}

TEST(ChannelTest, SleepAndTolerance)
{
    const auto start = std::chrono::steady_clock::now();
    // Negative and zero durations must return at once; the limit of 5 ms covers both calls
    // together.
    SleepMilliseconds(-5);
    SleepMilliseconds(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));

    // seventh ends up seven representable doubles above 1.0 and eighth one further. They sit on
    // either side of the tolerance: seven steps still count as equal, eight do not.
    double seventh = 1.0, eighth = 1.0;
    for (int i = 0; i < 7; ++i) seventh = std::nextafter(seventh, 2.0);
    eighth = std::nextafter(seventh, 2.0);
    struct Case {
        double a, b;
        bool equal;
    };
    // The table also pins that order does not matter and that values of opposite sign are unequal,
    // even 0.0 and -0.0, which the == operator would call equal.
    const Case cases[] = {
        {1.0, 1.0, true}, {1.0, seventh, true}, {seventh, 1.0, true}, {1.0, eighth, false},
        {0.0, -0.0, false}, {-1.0, -std::nextafter(1.0, 2.0), true}, {1.0, -1.0, false},
        {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(NearlyEqualFloat64(c.a, c.b), c.equal) << c.a << " " << c.b;
}

// Readers share the lock; a waiting writer keeps new readers out and gets
// the lock before them.
TEST(ChannelTest, SpinLockWriterWaiting)
{
    SpinRWLock lock;
    lock.LockRead();
    lock.LockRead();
    // Each reader adds 4 to the lock word, so two readers make 8.
    EXPECT_EQ(lock.Word(), 8);
    lock.UnlockRead();
    EXPECT_EQ(lock.Word(), 4);

    std::atomic<int> order{0};
    std::atomic<int> writerAt{0}, readerAt{0};
    std::thread writer([&] {
        lock.LockWrite();
        // The number is taken while the lock is held, so it records the order in which the lock
        // was granted, not the order in which the threads started.
        writerAt = ++order;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.UnlockWrite();
    });
    while ((lock.Word() & 2) == 0) std::this_thread::yield();
    // One reader (4) plus the waiting-writer bit (2). Starting the second reader only after this
    // bit is seen guarantees that it meets a writer already in line.
    EXPECT_EQ(lock.Word(), 6);
    std::thread reader([&] {
        lock.LockRead();
        readerAt = ++order;
        lock.UnlockRead();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readerAt.load(), 0); // kept out by the waiting writer
    // Releasing the last read lock is what lets the writer in; joining before this would wait
    // forever.
    lock.UnlockRead();
    writer.join();
    reader.join();
    EXPECT_EQ(writerAt.load(), 1);
    EXPECT_EQ(readerAt.load(), 2);
    // A word of 0 shows that neither a reader count nor the waiting bit was left behind.
    EXPECT_EQ(lock.Word(), 0);
}

} // namespace
