// The binary form of the field file.
//
// Layout: the 27-byte preamble; the records of section 0 and a null record; then, in files with extension
// sections, each extension section's records and a null record; a footer (skipped on read); and, only when there
// are extension sections, the section table at the very end: per extension section its uint64 start offset and
// uint32 version, then the uint32 section count and the 8 bytes "TessSect".
//
// A record: end offset (absolute), value count, byte size of the values (uint32 each before version 7500, uint64
// from 7500), name length (one byte), name, values, nested records. A nested block ends with a null record (13 or
// 25 zero bytes); blocks that simply end at their record's end offset are read as well, and mark their section
// (FbxFieldSection::unclosedBlocks).

#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldInflateAhead.h"

#include "platform/os/ByteReader.h"
#include "platform/os/QuitRequest.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

using G = Tessarine::fbx::FbxErrorState;

namespace Tessarine::fbx {

namespace {

constexpr char kPreambleText[] = "Kaydara FBX Binary  ";
constexpr uint8_t kSectionTableMagic[8] = {'T', 'e', 's', 's', 'S', 'e', 'c', 't'};

using Platform::ByteReader;

class BinaryParser {
public:
    // With waitFor, the bytes are still being written in file order: each record's are waited for before they are
    // read.
    BinaryParser(const uint8_t* bytes, size_t size, bool wide, FbxFieldSection& section, FbxFieldTally& tally,
                 const FbxFieldBytesWait* waitFor = nullptr, FbxFieldEarlyInflate* early = nullptr)
        : mBytes(bytes), mSize(size), mIn(bytes, size), mWide(wide), mSection(section), mTally(tally),
          mWaitFor(waitFor), mThere(waitFor ? 0 : size), mEarly(early)
    {
    }

    // Records from begin up to end (or up to a null record); at the top level the null record may be missing at
    // the end of the bytes. next is where reading stopped (after the null record). The records of a top-level
    // "Objects" block are the file's objects.
    bool ReadRecords(uint64_t begin, uint64_t end, int depth, std::vector<FbxFieldRecord>& out, uint64_t& next,
                     bool objects = false)
    {
        if (depth > kFbxMaxFieldDepth)
            return Fail(begin, "records nested deeper than " + std::to_string(kFbxMaxFieldDepth) + " levels");
        uint64_t pos = begin;
        const uint64_t header = mWide ? 25 : 13;
        while (pos < end) {
            if (end - pos < header) {
                // Bytes too few for a record: only acceptable as padding of a block ending without a null record.
                return Fail(pos, "a record header of " + std::to_string(header) + " bytes runs past "
                                         + Enclosure(depth, end) + ", " + G::Grouped(end - pos) + " bytes left");
            }
            if (!Have(pos + header)) return Fail(pos, "its bytes never came");
            const uint8_t* p = mBytes + pos;
            const uint64_t endOffset = mWide ? mIn.U64At(pos) : mIn.U32At(pos);
            const uint64_t valueCount = mWide ? mIn.U64At(pos + 8) : mIn.U32At(pos + 4);
            const uint64_t valueBytes = mWide ? mIn.U64At(pos + 16) : mIn.U32At(pos + 8);
            const uint8_t nameLength = mIn.U8At(pos + header - 1);
            if (endOffset == 0 && valueCount == 0 && valueBytes == 0 && nameLength == 0) {
                next = pos + header;
                return true;
            }
            const uint64_t valuesBegin = pos + header + nameLength;
            mValueAt = pos;
            if (endOffset <= pos || endOffset > end || valuesBegin > endOffset || valueBytes > endOffset - valuesBegin
                || valueCount > valueBytes) {
                if (valuesBegin <= end && !Have(valuesBegin)) return Fail(pos, "its bytes never came");
                if (endOffset <= pos) Fail(pos, "its end offset " + G::Grouped(endOffset) + " is not past its start");
                else if (endOffset > end)
                    Fail(pos, "its end offset " + G::Grouped(endOffset) + " lies past " + Enclosure(depth, end));
                else if (valuesBegin > endOffset)
                    Fail(pos, "its name of " + std::to_string(nameLength) + " bytes runs past its end");
                else if (valueBytes > endOffset - valuesBegin)
                    Fail(pos, "its values of " + G::Grouped(valueBytes) + " bytes run past its end ("
                                      + G::Grouped(endOffset - valuesBegin) + " bytes)");
                else Fail(pos, G::Grouped(valueCount) + " values cannot fit in " + G::Grouped(valueBytes) + " bytes");
                return Refused(valuesBegin <= end ? std::string(reinterpret_cast<const char*>(p + header), nameLength)
                                                  : std::string());
            }
            // Counted before it is kept: the refusal names the block it would have joined, at its start.
            if (!mTally.AddRecord(objects, valueCount)) {
                mOverBudget = true;
                return Fail(pos, "past the budget");
            }
            if (Platform::IsQuitRequestedAt(mTally.Records())) {
                mQuitAt = pos;
                return Fail(pos, "quit requested");
            }
            const uint64_t valuesEnd = valuesBegin + valueBytes;
            // Its values' bytes are waited for one value at a time (ReadValues): an array's worker may begin
            // while the array's own bytes are still coming.
            if (!Have(valuesBegin)) return Fail(pos, "its bytes never came");
            FbxFieldRecord& record = out.emplace_back();
            record.name.assign(reinterpret_cast<const char*>(p + header), nameLength);
            record.at = pos < UINT32_MAX ? static_cast<uint32_t>(pos) : UINT32_MAX;
            if (!ReadValues(valuesBegin, valuesEnd, valueCount, record)) return Refused(record.name, &record);
            if (valuesEnd < endOffset) {
                record.hasBlock = true;
                uint64_t after = endOffset;
                mValueAt = valuesEnd;
                if (!ReadRecords(valuesEnd, endOffset, depth + 1, record.children, after,
                                 depth == 0 && record.name == "Objects")
                    || after != endOffset) {
                    if (!mRefused)
                        Fail(after, "its nested records end at byte " + G::Grouped(after) + ", not at its end (byte "
                                            + G::Grouped(endOffset) + ")");
                    return Refused(record.name, &record);
                }
            }
            pos = endOffset;
        }
        next = pos;
        if (depth > 0) mSection.unclosedBlocks = true;
        if (depth > 0 && pos != end) return Fail(pos, "its nested records run past its end");
        return true;
    }

    // Where the records were refused: the path of record names down to the refused one (an object's record with
    // the object's name) and the byte offset of its value (or record) that failed; a refusal outside any record
    // (a top-level record header cut by the end of the file) has its byte alone; empty when nothing was refused.
    FbxPlace Place() const
    {
        FbxPlace place;
        if (!mRefused) {
            if (!mReason.empty()) place.byte = int64_t(mValueAt);
            return place;
        }
        if (!mRefusedPath.empty()) place.record = "record " + mRefusedPath;
        place.byte = int64_t(mRefusedAt);
        return place;
    }
    // What was wrong there.
    const std::string& Reason() const { return mReason; }
    // The records were not refused for their form but stopped: past the budget (the tally says why), or by a quit
    // request before the record at QuitAt().
    bool OverBudget() const { return mOverBudget; }
    // The bytes still being written never came (their writing failed).
    bool Unfilled() const { return mUnfilled; }
    bool Quit() const { return mQuitAt > 0; }
    uint64_t QuitAt() const { return mQuitAt; }

private:
    // Whether the first `end` bytes are there, waiting for them while they are being written.
    bool Have(uint64_t end)
    {
        if (end <= mThere) return true;
        if (!(*mWaitFor)(end)) {
            mUnfilled = true;
            return false;
        }
        mThere = end;
        return true;
    }

    // Notes what was wrong at byte `at` (the first note stays) and fails.
    bool Fail(uint64_t at, const std::string& reason)
    {
        if (mReason.empty()) {
            mValueAt = at;
            mReason = reason;
        }
        return false;
    }

    // Where the records of a block must end, as the messages name it.
    std::string Enclosure(int depth, uint64_t end) const
    {
        if (depth > 0) return "its parent's end (byte " + G::Grouped(end) + ")";
        if (end == mSize) return "the end of the file (" + G::Grouped(mSize) + " bytes)";
        return "the end of the records (byte " + G::Grouped(end) + ")";
    }

    // Notes the refused record (the innermost first; its parents add their names in front) and fails. A parent
    // whose first value is an object's name ("Geometry::Cube") shows it beside its own.
    bool Refused(const std::string& name, const FbxFieldRecord* record = nullptr)
    {
        if (!mRefused) mRefusedAt = mValueAt;
        const bool innermost = !mRefused;
        mRefused = true;
        std::string step = "\"" + name + "\"";
        const std::string object = innermost || !record ? std::string() : FbxFieldObjectName(*record);
        if (!object.empty()) step += " \"" + object + "\"";
        if (!name.empty() || !mRefusedPath.empty())
            mRefusedPath = mRefusedPath.empty() ? step : step + "/" + mRefusedPath;
        return false;
    }

    bool ReadValues(uint64_t begin, uint64_t end, uint64_t count, FbxFieldRecord& record)
    {
        record.values.reserve(static_cast<size_t>(count));
        uint64_t pos = begin;
        for (uint64_t n = 0; n < count; ++n) {
            if (pos >= end)
                return Fail(pos,
                            "value " + G::Grouped(n + 1) + " of " + G::Grouped(count) + " lies past its values' end");
            mValueAt = pos;
            if (!Have(pos + 1)) return Fail(pos, "its bytes never came");
            const char type = static_cast<char>(mIn.U8At(pos++));
            FbxFieldValue& value = record.AddValue(type);
            const uint64_t left = end - pos;
            const uint8_t* p = mBytes + pos;
            switch (type) {
            case 'Y':
                if (left < 2) return Short(pos, type, 2, left);
                if (!Have(pos + 2)) return Fail(pos - 1, "its bytes never came");
                value.scalar.i = mIn.I16At(pos);
                pos += 2;
                break;
            case 'C':
            case 'Z':
                if (left < 1) return Short(pos, type, 1, left);
                if (!Have(pos + 1)) return Fail(pos - 1, "its bytes never came");
                value.scalar.i =
                        type == 'C' ? static_cast<int64_t>(mIn.U8At(pos)) : static_cast<int64_t>(mIn.LeAt<int8_t>(pos));
                pos += 1;
                break;
            case 'I':
                if (left < 4) return Short(pos, type, 4, left);
                if (!Have(pos + 4)) return Fail(pos - 1, "its bytes never came");
                value.scalar.i = mIn.I32At(pos);
                pos += 4;
                break;
            case 'L':
                if (left < 8) return Short(pos, type, 8, left);
                if (!Have(pos + 8)) return Fail(pos - 1, "its bytes never came");
                value.scalar.i = mIn.I64At(pos);
                pos += 8;
                break;
            case 'F':
                if (left < 4) return Short(pos, type, 4, left);
                if (!Have(pos + 4)) return Fail(pos - 1, "its bytes never came");
                value.scalar.d = mIn.F32At(pos);
                pos += 4;
                break;
            case 'D':
                if (left < 8) return Short(pos, type, 8, left);
                if (!Have(pos + 8)) return Fail(pos - 1, "its bytes never came");
                value.scalar.d = mIn.F64At(pos);
                pos += 8;
                break;
            case 'S':
            case 'R': {
                if (left < 4) return Short(pos, type, 4, left);
                if (!Have(pos + 4)) return Fail(pos - 1, "its bytes never came");
                const uint32_t length = mIn.U32At(pos);
                if (length > left - 4)
                    return Fail(pos - 1, "a text of " + G::Grouped(length) + " bytes runs past its values' end ("
                                                 + G::Grouped(left - 4) + " bytes left)");
                if (!Have(pos + 4 + length)) return Fail(pos - 1, "its bytes never came");
                value.count = length;
                value.storedSize = length;
                value.data = p + 4;
                if (type == 'S') ConvertObjectName(value);
                pos += 4ull + length;
                break;
            }
            case 'b':
            case 'c':
            case 'i':
            case 'l':
            case 'f':
            case 'd': {
                if (left < 12) return Short(pos, type, 12, left);
                if (!Have(pos + 12)) return Fail(pos - 1, "its bytes never came");
                const uint32_t elements = mIn.U32At(pos);
                const uint32_t encoding = mIn.U32At(pos + 4);
                const uint32_t stored = mIn.U32At(pos + 8);
                const std::string array = "array of " + G::Grouped(elements) + " " + FbxFieldArrayElementName(type);
                if (stored > left - 12)
                    return Fail(pos - 1, array + " stored in " + G::Grouped(stored)
                                                 + " bytes runs past its values' end (" + G::Grouped(left - 12)
                                                 + " bytes left)");
                const uint64_t raw = static_cast<uint64_t>(elements) * static_cast<uint64_t>(FbxFieldTypeWidth(type));
                if (encoding == 0) {
                    if (raw != stored)
                        return Fail(pos - 1, array + " stored as is needs " + G::Grouped(raw) + " bytes, not "
                                                     + G::Grouped(stored));
                } else if (encoding == 1) {
                    // Deflate expands at most about 1032 times: a shorter stream cannot fill the array.
                    if (raw > static_cast<uint64_t>(stored) * 1040 + 64)
                        return Fail(pos - 1, array + " (" + G::Grouped(raw) + " bytes) cannot inflate from "
                                                     + G::Grouped(stored) + " compressed bytes");
                } else {
                    return Fail(pos - 1, array + " has the unknown encoding " + std::to_string(encoding));
                }
                value.count = elements;
                value.encoding = static_cast<uint8_t>(encoding);
                value.storedSize = stored;
                value.data = p + 12;
                pos += 12ull + stored;
                if (mEarly) mEarly->Offer(value);
                break;
            }
            default: {
                char code[8];
                std::snprintf(code, sizeof(code), "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(type)));
                return Fail(pos - 1, std::string("the unknown value type ") + code);
            }
            }
        }
        if (pos != end)
            return Fail(pos, "its " + G::Grouped(count) + " values end " + G::Grouped(end - pos)
                                     + " bytes before its value size says");
        return true;
    }

    // A value whose fixed part runs past its values' end.
    bool Short(uint64_t at, char type, uint64_t need, uint64_t left)
    {
        // Appended piece by piece: GCC 12 takes the temporaries of a chain of
        // string + char for an overrun at -O2 (-Warray-bounds).
        std::string text = "a value of type '";
        text += type;
        text += "' needs " + std::to_string(need) + " bytes, " + std::to_string(left) + " left";
        return Fail(at - 1, text);
    }

    // "name\0\1class" becomes "class::name".
    void ConvertObjectName(FbxFieldValue& value)
    {
        const std::string_view text = value.Text();
        const size_t mark = text.find(std::string_view("\x00\x01", 2));
        if (mark == std::string_view::npos) return;
        const std::string_view name = text.substr(0, mark);
        const std::string_view kind = text.substr(mark + 2);
        // Only a text that converts back unchanged is converted: a class with "::" or a second mark stays as is.
        if (kind.find("::") != std::string_view::npos || kind.find(std::string_view("\x00\x01", 2)) != kind.npos)
            return;
        uint8_t* out = mSection.Reserve(text.size());
        std::memcpy(out, kind.data(), kind.size());
        std::memcpy(out + kind.size(), "::", 2);
        std::memcpy(out + kind.size() + 2, name.data(), name.size());
        value.data = out;
        value.flags |= kFieldValueObjectName;
    }

    const uint8_t* mBytes;
    size_t mSize;
    ByteReader mIn;
    bool mWide;
    FbxFieldSection& mSection;
    FbxFieldTally& mTally;
    const FbxFieldBytesWait* mWaitFor;
    uint64_t mThere;
    FbxFieldEarlyInflate* mEarly;
    bool mUnfilled = false;
    bool mOverBudget = false;
    uint64_t mQuitAt = 0;
    uint64_t mValueAt = 0;
    uint64_t mRefusedAt = 0;
    bool mRefused = false;
    std::string mRefusedPath;
    std::string mReason;
};

// A refusal of the file at `place` (the file's name filled in here) for `why`.
bool Corrupted(FbxErrorState& status, const char* fileName, FbxPlace place, const std::string& why)
{
    place.file = fileName ? fileName : "";
    status.SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", place, why);
    return false;
}

// The end of a parse that failed: a quit request noted with the byte it stopped at, the budget's refusal at the
// record that passed it, else the file is corrupted there.
bool Stopped(const BinaryParser& parser, const FbxFieldTally& tally, FbxErrorState& status, const char* fileName,
             size_t size)
{
    if (parser.Quit()) {
        status.SetError(FbxErrorState::UnknownError,
                        "Quit requested: the read of %s stopped in its records at byte %llu of %zu",
                        fileName ? fileName : "", static_cast<unsigned long long>(parser.QuitAt()), size);
        return false;
    }
    if (!parser.OverBudget()) return Corrupted(status, fileName, parser.Place(), parser.Reason());
    FbxPlace place = parser.Place();
    place.file = fileName ? fileName : "";
    tally.Refuse(status, place);
    return false;
}

FbxPlace SectionTableAt(uint64_t at) { return {"", "section table", 0, int64_t(at)}; }

} // namespace

void SplitFileVersion(int version, int& major, int& minor, int& revision)
{
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

bool FbxIsBinaryFieldFile(const uint8_t* bytes, size_t size, uint32_t* version)
{
    if (!bytes || size < kFbxBinaryPreambleSize) return false;
    if (std::memcmp(bytes, kPreambleText, 20) != 0 || bytes[20] != 0x00 || bytes[21] != 0x1A || bytes[22] != 0x00)
        return false;
    if (version) *version = ByteReader(bytes, size).U32At(23);
    return true;
}

bool FbxReadBinaryFieldFile(std::unique_ptr<uint8_t[]> image, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget)
{
    if (!FbxReadBinaryFieldFile(static_cast<const uint8_t*>(image.get()), size, sections, status, fileName, budget))
        return false;
    sections[0].AdoptImage(std::move(image), size);
    return true;
}

bool FbxReadBinaryFieldFile(const uint8_t* bytes, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget)
{
    sections.clear();
    uint32_t version = 0;
    if (!FbxIsBinaryFieldFile(bytes, size, &version))
        return Corrupted(status, fileName, {"", "", 0, 0}, "no binary FBX preamble");
    const bool wide = version >= 7500;

    // The section table, when the file ends with one.
    uint64_t sectionsEnd = size;
    std::vector<std::pair<uint64_t, uint32_t>> table;
    if (size >= kFbxBinaryPreambleSize + 12
        && std::memcmp(bytes + size - 8, kSectionTableMagic, sizeof(kSectionTableMagic)) == 0) {
        ByteReader in(bytes, size);
        const uint32_t count = in.U32At(size - 12);
        const uint64_t tableSize = 12ull + 12ull * count;
        if (tableSize > size - kFbxBinaryPreambleSize)
            return Corrupted(status, fileName, SectionTableAt(size - 12),
                             G::Grouped(count) + " sections do not fit in the file (" + G::Grouped(size) + " bytes)");
        sectionsEnd = size - tableSize;
        for (uint32_t n = 0; n < count; ++n) {
            const uint64_t entry = sectionsEnd + 12ull * n;
            table.emplace_back(in.U64At(entry), in.U32At(entry + 8));
        }
    }

    FbxFieldSection& main = sections.emplace_back();
    main.version = static_cast<int>(version);
    uint64_t next = 0;
    FbxFieldTally tally(budget);
    Platform::SignalAtTestPoint("binary records");
    {
        BinaryParser parser(bytes, size, wide, main, tally);
        if (!parser.ReadRecords(kFbxBinaryPreambleSize, sectionsEnd, 0, main.records, next))
            return Stopped(parser, tally, status, fileName, size);
    }
    uint64_t floor = next;
    for (const auto& [offset, sectionVersion] : table) {
        if (offset < floor || offset >= sectionsEnd)
            return Corrupted(status, fileName, SectionTableAt(sectionsEnd),
                             "a section starts at byte " + G::Grouped(offset) + ", outside bytes " + G::Grouped(floor)
                                     + " to " + G::Grouped(sectionsEnd));
        FbxFieldSection& section = sections.emplace_back();
        section.version = static_cast<int>(sectionVersion);
        BinaryParser parser(bytes, size, wide, section, tally);
        uint64_t after = 0;
        if (!parser.ReadRecords(offset, sectionsEnd, 0, section.records, after))
            return Stopped(parser, tally, status, fileName, size);
        floor = after;
    }
    return true;
}

bool FbxReadBinaryFieldFile(const uint8_t* bytes, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget,
                            const FbxFieldBytesWait& waitFor, FbxFieldEarlyInflate* early)
{
    const auto unfilled = [&] {
        sections.clear();
        status.SetError(FbxErrorState::UnknownError, "Unable to open file %s", fileName ? fileName : "");
        return false;
    };
    sections.clear();
    uint32_t version = 0;
    if (!waitFor(std::min<uint64_t>(size, kFbxBinaryPreambleSize))) return unfilled();
    if (!FbxIsBinaryFieldFile(bytes, size, &version))
        return Corrupted(status, fileName, {"", "", 0, 0}, "no binary FBX preamble");
    // Section 0's records as the bytes come, up to the file's end: where the file has no section table (only this
    // library writes one, and only for extension sections) that is the whole read.
    FbxFieldSection& main = sections.emplace_back();
    main.version = static_cast<int>(version);
    FbxFieldTally tally(budget);
    uint64_t next = 0;
    Platform::SignalAtTestPoint("binary records");
    BinaryParser parser(bytes, size, version >= 7500, main, tally, &waitFor, early);
    const bool read = parser.ReadRecords(kFbxBinaryPreambleSize, size, 0, main.records, next);
    if (early) early->Close();
    if (!waitFor(size)) return unfilled();
    if (early) early->SetWhole();
    if (size >= kFbxBinaryPreambleSize + 12
        && std::memcmp(bytes + size - 8, kSectionTableMagic, sizeof(kSectionTableMagic)) == 0)
        return FbxReadBinaryFieldFile(bytes, size, sections, status, fileName, budget);
    if (!read) return Stopped(parser, tally, status, fileName, size);
    return true;
}

namespace {

class BinaryWriter {
public:
    BinaryWriter(const FbxBinaryWriteOptions& options, std::vector<uint8_t>& out)
        : mWide(options.version >= 7500), mOut(out)
    {
    }

    void Put(const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        mOut.insert(mOut.end(), p, p + size);
    }
    template <typename T>
    void PutLE(T value)
    {
        Put(&value, sizeof(T));
    }
    void PutOffset(uint64_t value)
    {
        if (mWide) PutLE<uint64_t>(value);
        else PutLE<uint32_t>(static_cast<uint32_t>(value));
    }
    void PatchOffset(size_t at, uint64_t value)
    {
        if (mWide) std::memcpy(mOut.data() + at, &value, 8);
        else {
            const uint32_t narrow = static_cast<uint32_t>(value);
            std::memcpy(mOut.data() + at, &narrow, 4);
        }
    }
    void PutNull() { mOut.insert(mOut.end(), mWide ? 25 : 13, uint8_t{0}); }

    bool Records(const std::vector<FbxFieldRecord>& records)
    {
        for (const FbxFieldRecord& record : records) {
            if (record.flags & kFieldRecordComment) continue;
            if (!Record(record)) return false;
        }
        return true;
    }

    bool Record(const FbxFieldRecord& record)
    {
        const size_t start = mOut.size();
        PutOffset(0);
        PutOffset(record.values.size());
        PutOffset(0);
        const size_t nameLength = record.name.size() > 255 ? 255 : record.name.size();
        mOut.push_back(static_cast<uint8_t>(nameLength));
        Put(record.name.data(), nameLength);
        const size_t valuesBegin = mOut.size();
        for (const FbxFieldValue& value : record.values)
            if (!Value(value)) return false;
        PatchOffset(start + (mWide ? 16 : 8), mOut.size() - valuesBegin);
        if (record.hasBlock) {
            if (!Records(record.children)) return false;
            PutNull();
        }
        if (!mWide && mOut.size() > UINT32_MAX) return false;
        PatchOffset(start, mOut.size());
        return true;
    }

    bool Value(const FbxFieldValue& value)
    {
        mOut.push_back(static_cast<uint8_t>(value.type));
        switch (value.type) {
        case 'Y':
            PutLE<int16_t>(static_cast<int16_t>(value.scalar.i));
            return true;
        case 'C':
        case 'Z':
            mOut.push_back(static_cast<uint8_t>(value.scalar.i));
            return true;
        case 'I':
            PutLE<int32_t>(static_cast<int32_t>(value.scalar.i));
            return true;
        case 'L':
            PutLE<int64_t>(value.scalar.i);
            return true;
        case 'F':
            PutLE<float>(static_cast<float>(value.scalar.d));
            return true;
        case 'D':
            PutLE<double>(value.scalar.d);
            return true;
        case 'S':
        case 'R': {
            std::string_view text = value.Text();
            if (text.size() > UINT32_MAX) return false;
            if (value.type == 'S' && (value.flags & kFieldValueObjectName)) {
                const size_t mark = text.find("::");
                if (mark != std::string_view::npos) {
                    const std::string_view kind = text.substr(0, mark);
                    const std::string_view name = text.substr(mark + 2);
                    PutLE<uint32_t>(static_cast<uint32_t>(text.size()));
                    Put(name.data(), name.size());
                    Put("\x00\x01", 2);
                    Put(kind.data(), kind.size());
                    return true;
                }
            }
            PutLE<uint32_t>(static_cast<uint32_t>(text.size()));
            Put(text.data(), text.size());
            return true;
        }
        case 'b':
        case 'c':
        case 'i':
        case 'l':
        case 'f':
        case 'd':
            if (value.storedSize > UINT32_MAX) return false;
            PutLE<uint32_t>(value.count);
            PutLE<uint32_t>(value.encoding);
            PutLE<uint32_t>(static_cast<uint32_t>(value.storedSize));
            Put(value.data, static_cast<size_t>(value.storedSize));
            return true;
        default:
            return false;
        }
    }

private:
    bool mWide;
    std::vector<uint8_t>& mOut;
};

} // namespace

bool FbxWriteBinaryFieldFile(const std::vector<FbxFieldSection>& sections, const FbxBinaryWriteOptions& options,
                             std::vector<uint8_t>& out)
{
    out.clear();
    BinaryWriter writer(options, out);
    writer.Put(kPreambleText, 20);
    const uint8_t marks[3] = {0x00, 0x1A, 0x00};
    writer.Put(marks, 3);
    writer.PutLE<uint32_t>(options.version);
    std::vector<std::pair<uint64_t, uint32_t>> table;
    for (size_t n = 0; n < sections.size(); ++n) {
        if (n > 0) table.emplace_back(out.size(), static_cast<uint32_t>(sections[n].version));
        if (!writer.Records(sections[n].records)) return false;
        writer.PutNull();
    }
    // Footer: zeros to a 16-byte boundary, the version, zeros.
    const size_t padding = (16 - out.size() % 16) % 16;
    out.insert(out.end(), padding + 16, uint8_t{0});
    writer.PutLE<uint32_t>(options.version);
    out.insert(out.end(), 136, uint8_t{0});
    if (!table.empty()) {
        for (const auto& [offset, version] : table) {
            writer.PutLE<uint64_t>(offset);
            writer.PutLE<uint32_t>(version);
        }
        writer.PutLE<uint32_t>(static_cast<uint32_t>(table.size()));
        writer.Put(kSectionTableMagic, sizeof(kSectionTableMagic));
    }
    return true;
}

} // namespace Tessarine::fbx
