#pragma once

// The segment store that selection and vertex-weight classes embed: a run
// of 32-bit words used as bits, two counters kept for their owners and the
// highest valid bit index (-1 = none).

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;

class SelectionSegmentRecord
{
public:
    SelectionSegmentRecord() { Init(); }
    ~SelectionSegmentRecord() { Clear(); }

    SelectionSegmentRecord(const SelectionSegmentRecord&) = delete;
    SelectionSegmentRecord& operator=(const SelectionSegmentRecord&) = delete;

    // Granularity 64, counters and words 0, cached index -1 (no words are
    // freed: for a record that holds none).
    void Init();
    // Frees the words; counters and word count 0, cached index -1;
    // the granularity stays.
    void Clear();
    bool CopyTo(SelectionSegmentRecord& destination) const;

    // Granularity, first counter, second counter, word count (unsigned),
    // cached index, then the words. A cached index that does not lie inside
    // the words is refused (-100), as is a word count beyond the file.
    bool Read(HyperFile& file);
    bool Write(HyperFile& file) const;

    // Sets the words (copied) and the highest valid index; false when the
    // index lies outside the words or memory runs out.
    bool SetWords(const int32_t* words, uint32_t count, int32_t cachedIndex);
    // Non-zero when the bit is set; 0 for an index above the cached index
    // or outside the words.
    uint32_t Test(int32_t index) const;

    uint32_t m_granularity = 64;
    uint32_t m_firstCounter = 0;
    uint32_t m_wordCount = 0;
    int32_t* m_words = nullptr;
    uint32_t m_secondCounter = 0;
    int32_t m_cachedIndex = -1;

private:
    static bool IndexFits(int32_t cachedIndex, uint32_t wordCount)
    {
        return cachedIndex >= -1 && int64_t(cachedIndex) < int64_t(wordCount) * 32;
    }
};

} // namespace Tessarine::c4dfile
