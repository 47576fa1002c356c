/*
 * Keeps a run of 32-bit words as a bit set, together with two counters and the highest valid bit
 * index, and moves it between memory, other records and files. The words lie in one host memory
 * block that the record owns and that Clear frees. SetWords and Read take a highest index only
 * when it lies inside the words, and Test answers 0 beyond it. Write produces the layout that Read
 * expects from file version 11600 on.
 */
#include "sdk/c4dfile/SelectionSegmentRecord.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstring>

namespace Tessarine::c4dfile
{

void SelectionSegmentRecord::Init()
{
    m_granularity = 64;
    m_firstCounter = 0;
    m_wordCount = 0;
    m_words = nullptr;
    m_secondCounter = 0;
    m_cachedIndex = -1;
}

void SelectionSegmentRecord::Clear()
{
    HostFree(m_words);
    m_words = nullptr;
    m_firstCounter = 0;
    m_wordCount = 0;
    m_secondCounter = 0;
    m_cachedIndex = -1;
}

bool SelectionSegmentRecord::CopyTo(SelectionSegmentRecord& destination) const
{
    if (&destination == this) return true;
    // The destination is emptied before the allocation, so it ends up without words when memory
    // runs out. A source without words leaves it just cleared.
    destination.Clear();
    if (m_words == nullptr || m_wordCount == 0) return true;
    auto* words = static_cast<int32_t*>(HostAllocClear(int64_t(m_wordCount) * sizeof(int32_t)));
    if (words == nullptr) return false;
    std::memcpy(words, m_words, size_t(m_wordCount) * sizeof(int32_t));
    destination.m_words = words;
    destination.m_granularity = m_granularity;
    destination.m_firstCounter = m_firstCounter;
    destination.m_wordCount = m_wordCount;
    destination.m_secondCounter = m_secondCounter;
    destination.m_cachedIndex = m_cachedIndex;
    return true;
}

bool SelectionSegmentRecord::SetWords(const int32_t* words, uint32_t count, int32_t cachedIndex)
{
    // With 2 words the index may run from -1 to 63; with no words only -1 fits.
    if (!IndexFits(cachedIndex, count) || (count > 0 && words == nullptr) || count > uint32_t(INT32_MAX)) return false;
    int32_t* copy = nullptr;
    if (count > 0) {
        copy = static_cast<int32_t*>(HostAllocClear(int64_t(count) * sizeof(int32_t)));
        if (copy == nullptr) return false;
        std::memcpy(copy, words, size_t(count) * sizeof(int32_t));
    }
    // The old words go only after the copy exists, so a failure leaves the record as it was, and
    // the record's own words may be passed in. Counters and granularity stay.
    HostFree(m_words);
    m_words = copy;
    m_wordCount = count;
    m_cachedIndex = cachedIndex;
    return true;
}

uint32_t SelectionSegmentRecord::Test(int32_t index) const
{
    if (index < 0 || index > m_cachedIndex || m_words == nullptr) return 0;
    if (uint32_t(index / 32) >= m_wordCount) return 0;
    // Answers the bit's mask, not 1: index 37 looks at bit 5 of word 1 and gives 32 when it is
    // set.
    return uint32_t(m_words[index / 32]) & (1u << (index % 32));
}

bool SelectionSegmentRecord::Read(HyperFile& file)
{
    uint32_t granularity = 0, first = 0, second = 0, wordCount = 0;
    int32_t cachedIndex = -1;
    bool ok = file.ReadUInt32(granularity) && file.ReadUInt32(first) && file.ReadUInt32(second) &&
              file.ReadUInt32(wordCount) && file.ReadInt32(cachedIndex);
    int32_t* words = nullptr;
    // The count comes from the file, so it is checked against the bytes left before anything is
    // allocated. The 64-bit product cannot wrap.
    if (ok) {
        // The highest index is tied to the words: bit tests never read past
        // them.
        if (!IndexFits(cachedIndex, wordCount) || wordCount > uint32_t(INT32_MAX) ||
            int64_t(wordCount) * 4 > file.GetBytesLeft()) {
            file.SetError(C4D_FILE_BAD_DATA);
            ok = false;
        }
    }
    if (ok && wordCount > 0) {
        if (file.GetFileVersion() > 11599) {
            words = static_cast<int32_t*>(HostAllocClear(int64_t(wordCount) * sizeof(int32_t)));
            if (words == nullptr) file.SetError(C4D_FILE_OUT_OF_MEMORY);
            ok = words != nullptr && file.ReadArray(words, HF_ARRAY_INT32, 4, int32_t(wordCount));
        } else {
            // Older files: the words as they lay in memory, little-endian.
            void* block = nullptr;
            int32_t size = 0;
            ok = file.ReadMemory(block, size);
            // The block brings its own size, which must match the word count exactly, as the loop
            // below takes 4 bytes per word.
            if (ok && int64_t(size) != int64_t(wordCount) * 4) {
                file.SetError(C4D_FILE_BAD_DATA);
                ok = false;
            }
            if (ok) {
                words = static_cast<int32_t*>(HostAllocClear(int64_t(wordCount) * sizeof(int32_t)));
                if (words == nullptr) {
                    file.SetError(C4D_FILE_OUT_OF_MEMORY);
                    ok = false;
                } else {
                    // Joining single bytes gives the same words on any host byte order: 01 02 00
                    // 00 becomes 513.
                    const auto* b = static_cast<const uint8_t*>(block);
                    for (uint32_t i = 0; i < wordCount; ++i, b += 4)
                        words[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                           uint32_t(b[3]) << 24);
                }
            }
            HostFree(block);
        }
    }
    // The members are not touched until all has been read, so a failure ends in an emptied record,
    // not a half-read one.
    if (!ok) {
        HostFree(words);
        Clear();
        return false;
    }
    HostFree(m_words);
    m_granularity = granularity;
    m_firstCounter = first;
    m_secondCounter = second;
    m_wordCount = wordCount;
    m_cachedIndex = cachedIndex;
    m_words = words;
    return true;
}

bool SelectionSegmentRecord::Write(HyperFile& file) const
{
    // Without a word array the count is written as 0, so that a reader does not expect words to
    // follow.
    const uint32_t words = m_words != nullptr ? m_wordCount : 0;
    if (!file.WriteUInt32(m_granularity) || !file.WriteUInt32(m_firstCounter) || !file.WriteUInt32(m_secondCounter) ||
        !file.WriteUInt32(words) || !file.WriteInt32(m_cachedIndex))
        return false;
    return words == 0 || file.WriteArray(m_words, HF_ARRAY_INT32, 4, int32_t(words));
}

} // namespace Tessarine::c4dfile
