// Operation sequences on a memory file: seeks with any 64-bit offset and origin, reads, writes
// that grow the buffer (and writes whose end would wrap around), text reads with and without the
// stop-at-space flag, formatted texts, closing and attaching again. Every answer is compared
// with a plain model of the bytes; a difference or a crash is a finding.
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxMemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Hands out the fuzz bytes from front to back and yields 0 once they run out, so an operation
// whose operands are cut short still runs, with zeros. Reading past the end is no error; the main
// loop asks Empty before each step to know when to stop.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Puts the first byte read in the highest place: 01 02 with count 2 gives 258. A count of 0
    // reads nothing and gives 0; a count of 8 fills the whole value.
    uint64_t Bytes(int count)
    {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v = v << 8 | Byte();
        return v;
    }
};

// Traps instead of using assert, so the checks also hold in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// The position never passes bytes.size(): seeks are clamped, reads advance by what was there, and
// writes grow the bytes first. The subtractions of position from size below rely on this, being
// unsigned.
struct Model {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

void Compare(FbxMemoryFileAccess& file, const Model& model)
{
    Check(file.Tell() == int64_t(model.position));
    Check(file.GetSize() == int64_t(model.bytes.size()));
    Check(file.IsEndOfFile() == (model.position >= model.bytes.size()));
    void* buffer = nullptr;
    file.GetBuffer(&buffer);
    Check(buffer != nullptr);
    // An empty vector may return a null data pointer, so memcmp is left out when there is nothing
    // to compare.
    Check(model.bytes.empty() || std::memcmp(buffer, model.bytes.data(), model.bytes.size()) == 0);
}

// Fills the model and a separate buffer with the same 0 to 63 bytes, so a write through the file
// can't change the model along with it.
void Attach(FbxMemoryFileAccess& file, Model& model, Input& in)
{
    const size_t size = in.Byte() % 64;
    model.bytes.assign(size, 0);
    for (uint8_t& b : model.bytes) b = in.Byte();
    model.position = 0;
    // One byte is requested even for an empty file, because Compare demands a buffer that is not
    // null.
    void* buffer = MemAllocate(size ? size : 1);
    if (size) std::memcpy(buffer, model.bytes.data(), size);
    Check(file.Attach(buffer, size));
}

// Asks for the buffer before closing, since the file gives up its contents on Close, and asks the
// file instead of remembering the pointer from Attach because growth may have replaced the buffer.
void Release(FbxMemoryFileAccess& file)
{
    void* buffer = nullptr;
    file.GetBuffer(&buffer);
    file.Close();
    MemRelease(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    FbxMemoryFileAccess file;
    Model model;
    Attach(file, model, in);
    char text[300];
    for (int step = 0; step < 400 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte();
        switch (op % 9) {
        case 0: { // seek
            // Gives -1 to 3: 0 counts from the start, 1 from the position, 2 from the end, and the
            // two outer values must be refused.
            const int origin = int(in.Byte() % 5) - 1;
            // Takes 0 to 8 bytes; only a full eight can set the sign bit and make the offset
            // negative.
            const int64_t offset = int64_t(in.Bytes(in.Byte() % 9));
            const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(model.position) : int64_t(model.bytes.size());
            int64_t target = 0;
            const bool valid =
                    origin >= 0 && origin <= 2 && !__builtin_add_overflow(base, offset, &target) && target >= 0;
            Check(file.Seek(offset, origin) == (valid ? 0 : -1));
            // A target past the end succeeds but stops at the end: with 10 bytes and position 4,
            // an offset of 20 from the position aims at 24 and lands on 10.
            if (valid) model.position = std::min<uint64_t>(uint64_t(target), model.bytes.size());
            break;
        }
        case 1: { // read
            const size_t n = size_t(in.Bytes(1)) * 3;
            // The extra byte keeps the vector from being empty when n is 0.
            std::vector<uint8_t> got(n + 1);
            const size_t count = file.Read(got.data(), n);
            const size_t left = model.bytes.size() - size_t(model.position);
            Check(count == std::min(n, left));
            Check(count == 0 || std::memcmp(got.data(), model.bytes.data() + model.position, count) == 0);
            model.position += count;
            break;
        }
        case 2: { // write
            const size_t n = in.Byte() % 80;
            std::vector<uint8_t> bytes(n);
            for (uint8_t& b : bytes) b = in.Byte();
            Check(file.Write(bytes.data(), n) == n);
            // Overwrites first and grows only for the rest: 10 bytes, position 8 and n 5 give end
            // 13, so two bytes are replaced and three added.
            const size_t end = size_t(model.position) + n;
            if (end > model.bytes.size()) model.bytes.resize(end);
            std::copy(bytes.begin(), bytes.end(), model.bytes.begin() + ptrdiff_t(model.position));
            model.position = end;
            break;
        }
        case 3: { // a write whose end would pass the 64-bit range
            const uint8_t cut = in.Byte();
            // From position 0 no length can wrap, and the remainder below would divide by zero.
            if (model.position == 0) break;
            // The amount taken off is less than the position, so the sum always wraps: position 5
            // and cut 7 give SIZE_MAX - 2, whose end wraps to 2. The file must refuse before
            // copying, as text holds only 300 bytes.
            const size_t n = SIZE_MAX - cut % size_t(model.position);
            Check(file.Write(text, n) == 0);
            break;
        }
        case 4: { // read a text
            const int64_t n = int64_t(in.Byte()) + 1;
            const bool word = in.Byte() & 1;
            char* got = file.ReadString(text, n, word);
            if (model.position >= model.bytes.size()) {
                Check(got == nullptr);
                break;
            }
            Check(got == text);
            size_t k = 0;
            // One of the n characters is kept for the terminator, so n = 1 yields an empty text
            // and leaves the position alone.
            const size_t most = std::min<size_t>(size_t(n - 1), model.bytes.size() - size_t(model.position));
            while (k < most) {
                const char c = char(model.bytes[size_t(model.position) + k]);
                // The space is not consumed, so another word read from here gives an empty text. A
                // line feed, in contrast, is stored and passed over.
                if (word && c == ' ') break;
                Check(text[k] == c);
                ++k;
                if (c == '\n') break;
            }
            Check(text[k] == '\0');
            model.position += k;
            break;
        }
        case 5: { // formatted text, sometimes past the format buffer
            const size_t n = size_t(in.Byte()) * (in.Byte() & 1 ? 100 : 1);
            std::vector<char> chars(n + 1, 'p');
            chars[n] = '\0';
            const int value = int(in.Bytes(2));
            Check(file.Print("%s%d", chars.data(), value));
            char number[16];
            const int digits = std::snprintf(number, sizeof number, "%d", value);
            // Counts the text without its terminator, which must not reach the file.
            const size_t end = size_t(model.position) + n + size_t(digits);
            if (end > model.bytes.size()) model.bytes.resize(end);
            std::fill_n(model.bytes.begin() + ptrdiff_t(model.position), n, uint8_t('p'));
            std::copy_n(number, digits, model.bytes.begin() + ptrdiff_t(model.position + n));
            model.position = end;
            break;
        }
        case 6: // close and attach again
            Release(file);
            // A closed file reports that it is not at its end, although position and size are both
            // 0. Compare would expect the opposite, so Attach has to come before it.
            Check(file.Tell() == 0 && file.GetSize() == 0 && !file.IsEndOfFile());
            Check(file.Read(text, 4) == 0 && file.Write(text, 4) == 0 && file.ReadString(text, 4) == nullptr);
            Attach(file, model, in);
            break;
        case 7: // the extremes
            Check(file.Seek(INT64_MIN, 1) == -1);
            // Adding to a size above 0 overflows and must fail; on an empty file the sum fits and
            // is clamped to 0.
            Check(file.Seek(INT64_MAX, 2) == (model.bytes.empty() ? 0 : -1));
            if (model.bytes.empty()) model.position = 0;
            break;
        default:
            Check(!file.OpenPath("x", 1) && !file.Truncate(0));
            break;
        }
        // Runs after refused operations too, which shows that a failed call left position, size
        // and bytes as they were.
        Compare(file, model);
    }
    Release(file);
    return 0;
}
