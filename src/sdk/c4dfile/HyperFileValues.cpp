// Vectors, matrices, times, strings, file names, containers and typed values
// in a HyperFile.
#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

// Restores the nesting count however a container read or write ends.
class HyperNestingScope
{
public:
    // The constructor does not report failure itself: the user must ask Entered() and give up when
    // it is false, the error being recorded by then.
    explicit HyperNestingScope(HyperFile& file) : m_file(file), m_entered(file.EnterNesting()) {}
    ~HyperNestingScope()
    {
        // A failed Enter has no Leave. Calling it regardless would lower the count below the true
        // depth and loosen the limit for the containers still open.
        if (m_entered) m_file.LeaveNesting();
    }
    bool Entered() const { return m_entered; }

private:
    HyperFile& m_file;
    bool m_entered;
};
} // namespace

bool HyperFile::ReadVector(GeVector& value)
{
    if (!ExpectValueTag(HF_TAG_VECTOR)) return false;
    // The parts are collected first, so a read that fails midway leaves the caller's vector as it
    // was. ReadMatrix and ReadTime work the same way.
    double v[3];
    for (double& c : v)
        if (!ReadRealPayload(c)) return false;
    value = GeVector(v[0], v[1], v[2]);
    return true;
}

bool HyperFile::WriteVector(const GeVector& value)
{
    if (!Ready() || !WriteTag(HF_TAG_VECTOR)) return false;
    return WriteRealPayload(value.x) && WriteRealPayload(value.y) && WriteRealPayload(value.z);
}

bool HyperFile::ReadMatrix(GeMatrix& value)
{
    if (!ExpectValueTag(HF_TAG_MATRIX)) return false;
    double v[12];
    for (double& c : v)
        if (!ReadRealPayload(c)) return false;
    value = GeMatrix(GeVector(v[0], v[1], v[2]), GeVector(v[3], v[4], v[5]), GeVector(v[6], v[7], v[8]),
                     GeVector(v[9], v[10], v[11]));
    return true;
}

bool HyperFile::WriteMatrix(const GeMatrix& value)
{
    if (!Ready() || !WriteTag(HF_TAG_MATRIX)) return false;
    // off goes first, then the three axes. ReadMatrix hands the vectors to the constructor in file
    // order, so a change of order here must be made there too.
    for (const GeVector* v : {&value.off, &value.axis1, &value.axis2, &value.axis3})
        if (!WriteRealPayload(v->x) || !WriteRealPayload(v->y) || !WriteRealPayload(v->z)) return false;
    return true;
}

bool HyperFile::ReadTime(BaseTime& value)
{
    if (!ExpectValueTag(HF_TAG_TIME)) return false;
    double numerator = 0, denominator = 0;
    if (!ReadRealPayload(numerator) || !ReadRealPayload(denominator)) return false;
    value = BaseTime(numerator, denominator);
    return true;
}

bool HyperFile::WriteTime(const BaseTime& value)
{
    if (!Ready() || !WriteTag(HF_TAG_TIME)) return false;
    // A time travels as two reals and not as a quotient, so a fraction such as 1/30 keeps its two
    // parts. With 4-byte reals, a part above 16777216 may be rounded: 16777217 is stored as
    // 16777216.
    return WriteRealPayload(value.Numerator()) && WriteRealPayload(value.Denominator());
}

namespace
{
// Reads the UTF-16 text of a string or file name after its tag: false when
// the read failed; `length` 0 means empty.
bool HyperReadText(HyperFile& file, GeString& text, int32_t& length)
{
    if (!file.ReadLength(length)) return false;
    // An empty text returns before a block is asked for and leaves the text as the caller made it.
    if (length == 0) return true;
    // The length is in bytes, the count in UTF-16 units. An odd length of 7 gives 3 units; the
    // block still takes in all 7 bytes, so the file stands at the next value.
    const int32_t count = length / 2;
    void* block = nullptr;
    if (!file.ReadBlock(length, block)) return false;
    auto* chars = static_cast<char16_t*>(block);
    // ReadBlock delivers the bytes as stored, high byte first, so the two bytes of a unit change
    // places: 00 41 becomes 0x0041 on a little-endian machine.
    for (int32_t i = 0; i < count; ++i) chars[i] = char16_t(__builtin_bswap16(uint16_t(chars[i])));
    text.SetUtf16(chars, count);
    // The text outlives this block, so it must not go on pointing into it.
    HostFree(block);
    return true;
}

bool HyperWriteText(HyperFile& file, const GeString& text)
{
    // Widened before doubling, so a long text cannot overflow the product. The largest text that
    // fits the int32 length has 1073741823 units, or 2147483646 bytes. The callers have written
    // the tag by now, so a longer text ends the file's use through the recorded error.
    const int64_t bytes = int64_t(text.GetLength()) * 2;
    if (bytes > INT32_MAX) {
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    BufferedFile& out = file.GetFile();
    if (!out.WriteInt32(int32_t(bytes))) return file.TakeFileError();
    if (bytes > 0 && !out.WriteSwapped(text.GetChars(), 2, text.GetLength())) return file.TakeFileError();
    return true;
}
} // namespace

bool HyperFile::ReadString(GeString& value)
{
    if (!ExpectValueTag(HF_TAG_STRING)) return false;
    GeString text;
    int32_t length = 0;
    // Reading into a local keeps the caller's string unchanged when the text cannot be read.
    if (!HyperReadText(*this, text, length)) return false;
    value = text;
    return true;
}

bool HyperFile::WriteString(const GeString& value)
{
    if (!Ready() || !WriteTag(HF_TAG_STRING)) return false;
    return HyperWriteText(*this, value);
}

bool HyperFile::ReadFilename(GeFilename& value)
{
    if (!ExpectValueTag(HF_TAG_FILENAME)) return false;
    GeString text;
    int32_t length = 0;
    if (!HyperReadText(*this, text, length)) return false;
    // An empty name replaces the whole object with a fresh one, while a non-empty text goes
    // through SetName.
    if (length == 0) value.Assign(GeFilename());
    else value.SetName(text);
    return true;
}

bool HyperFile::WriteFilename(const GeFilename& value)
{
    if (!Ready() || !WriteTag(HF_TAG_FILENAME)) return false;
    return HyperWriteText(*this, value.GetName());
}

bool HyperFile::ReadValue(GeValue& value)
{
    if (!Ready()) return false;
    return value.Read(*this);
}

bool HyperFile::WriteValue(const GeValue& value)
{
    if (!Ready()) return false;
    return value.Write(*this);
}

namespace
{
// The slot an entry read from a file goes to: appended when the container
// was cleared first, else replacing an entry of the same id.
GeValue* HyperEntrySlot(GeContainer& container, int32_t id, bool clearFirst, const GeValue& value)
{
    return clearFirst ? container.InsertValue(id, value) : container.SetValue(id, value);
}
} // namespace

bool HyperFile::ReadContainer(GeContainer& container, bool clearFirst)
{
    // Clearing comes before the error test, so a file that has already failed still leaves the
    // container empty and not with its old entries.
    if (clearFirst) container.FreeAll();
    if (!Ready()) return false;
    int32_t tag = 0;
    if (!ReadValueTag(tag)) return false;
    // The first tag tells the two forms apart: 1 opens the chunk form, 132 the flat form. The
    // nesting scope below spans both, so containers within containers count towards one limit
    // whichever form they use.
    if (tag != HF_TAG_CONTAINER && tag != HF_TAG_CHUNK_START) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    HyperNestingScope nesting(*this);
    if (!nesting.Entered()) return false;

    if (tag == HF_TAG_CHUNK_START) {
        int32_t chunkId = 0, level = 0;
        if (!ReadChunkHeader(chunkId, level)) return false;
        // The container tag's number, 132, serves as the chunk id as well.
        if (chunkId != HF_TAG_CONTAINER) return Fail(C4D_FILE_BAD_DATA, __LINE__);
        if (level < 1) return true;
        int32_t containerId = 0;
        if (!ReadInt32(containerId)) return false;
        container.SetId(containerId);
        // An entry is a tagged int32 id followed by a value record. The tag is read by itself
        // because the chunk's end tag may stand in its place; the id's payload is then read from
        // m_file directly, its tag being used up.
        for (;;) {
            int32_t entryTag = 0;
            if (!ReadValueTag(entryTag)) return false;
            if (entryTag == HF_TAG_CHUNK_END) return true;
            if (entryTag != HF_TAG_INT32) return Fail(C4D_FILE_BAD_DATA, __LINE__);
            int32_t id = 0;
            if (!m_file.ReadInt32(id)) return TakeFileError();
            // The entry is made with an empty value first and then read in place, which saves
            // building the value apart and copying it in.
            GeValue* slot = HyperEntrySlot(container, id, clearFirst, GeValue());
            if (!slot) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
            if (!slot->Read(*this)) {
                // A value may refuse its data without recording an error here. One is filled in,
                // the byte file's own if it has one, so that later operations on this file stop
                // too.
                if (m_error == 0) m_error = m_file.GetError() != 0 ? m_file.GetError() : C4D_FILE_BAD_DATA;
                return false;
            }
        }
    }

    // Flat form: a byte count the reader does not need, the id, then
    // (id, type byte, tagged value) up to the end marker (-1, 3).
    int32_t ignored = 0;
    if (!m_file.ReadInt32(ignored)) return TakeFileError();
    int32_t containerId = 0;
    if (!ReadInt32(containerId)) return false;
    container.SetId(containerId);
    for (;;) {
        int32_t id = 0;
        uint8_t type = 0;
        // The id and the type byte are bare, but the value behind them has its own tag again. An
        // int32 entry thus takes 4 + 1 + 1 + 4 = 10 bytes, and the readers below check that the
        // tag agrees with the type.
        if (!m_file.ReadInt32(id) || m_file.Read(&type, 1) != 1) return TakeFileError();
        bool ok = true;
        GeValue value;
        switch (type) {
        // Type 3 is no value type but half of the end marker, so it is refused with an id other
        // than -1.
        case 3:
            if (id == -1) return true;
            return Fail(C4D_FILE_BAD_DATA, __LINE__);
        case HF_TAG_INT32: {
            int32_t v = 0;
            ok = ReadInt32(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_REAL: {
            double v = 0;
            ok = ReadReal(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_TIME: {
            BaseTime v;
            ok = ReadTime(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_VECTOR: {
            GeVector v;
            ok = ReadVector(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_MATRIX: {
            GeMatrix v;
            ok = ReadMatrix(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_MEMORY: {
            void* data = nullptr;
            int32_t size = 0;
            ok = ReadMemory(data, size);
            ByteBlock block;
            block.length = uint32_t(size);
            block.data = static_cast<uint8_t*>(data);
            // The value has to hold its own copy of the bytes, since the block is freed straight
            // after.
            value = GeValue(block);
            HostFree(data);
            break;
        }
        case HF_TAG_STRING: {
            GeString v;
            ok = ReadString(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_FILENAME: {
            GeFilename v;
            ok = ReadFilename(v);
            value = GeValue(v);
            break;
        }
        case HF_TAG_CONTAINER: {
            // A nested container is read directly into its place in the parent, so the shared
            // store after the switch is passed over. Without clearFirst an existing container of
            // that id is merged into: entries the file does not mention stay. The recursion passes
            // false because a newly inserted one is empty already, and it looks at the tag afresh,
            // so the nested container may be in either form.
            GeContainer* nested = clearFirst ? nullptr : container.GetContainerInstance(id);
            if (!nested) nested = container.InsertContainer(id, GeContainer());
            if (!nested) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
            if (!ReadContainer(*nested, false)) return false;
            continue;
        }
        default:
            // The value's size is unknown: going on would read it as the
            // next entry.
            return Fail(C4D_FILE_BAD_DATA, __LINE__);
        }
        // The cases above build their value even after a failed read; it is dropped here before it
        // can reach the container.
        if (!ok) return false;
        if (!HyperEntrySlot(container, id, clearFirst, value)) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    }
}

bool HyperFile::WriteContainer(const GeContainer& container)
{
    if (!Ready()) return false;
    HyperNestingScope nesting(*this);
    if (!nesting.Entered()) return false;
    // The level must be at least 1: ReadContainer returns before the id and the entries when it is
    // lower.
    if (!WriteChunkStart(HF_TAG_CONTAINER, 1) || !WriteInt32(container.GetId())) return false;
    for (const GeContainerEntry* entry = container.GetFirst(); entry; entry = entry->next) {
        // A pointer means nothing outside the running process. The entry is left out whole, id
        // included, because the reader expects a value record after an id.
        if (entry->value.GetStoredType() == ValuePointer) continue;
        if (!WriteInt32(entry->id) || !entry->value.Write(*this)) break;
        if (!Ready()) break;
    }
    if (!Ready()) return false;
    // This end tag is what stops ReadContainer's entry loop, as the chunk form stores no entry
    // count.
    return WriteChunkEnd();
}

} // namespace Tessarine::c4dfile
