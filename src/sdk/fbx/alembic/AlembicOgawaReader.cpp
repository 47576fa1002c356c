// Opening Ogawa archives: the file or memory bytes behind an archive, the
// refusal of HDF5 archives, and the walk that builds the archive's objects
// and property headers. Samples stay in the file until they are read.
#include "sdk/fbx/alembic/AlembicOgawa.h"

#include "platform/os/ByteReader.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

// Copies the bytes on construction, so the caller may free or change its own buffer as soon as the
// backing exists. That costs a second copy of the archive in memory, which BorrowedBacking avoids.
class MemoryBacking final : public AlembicArchive::Backing {
public:
    MemoryBacking(const void* data, size_t size)
        : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
    {
        m_size = size;
    }
    bool ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        // The first test keeps m_size - offset from wrapping, and comparing size with the
        // difference keeps offset + size from overflowing. With 100 bytes held, a read of 8 at
        // offset 96 is refused because only 4 remain, while a read of 0 at offset 100 passes.
        if (offset > m_size || size > m_size - offset) return false;
        // memcpy must not be given a null pointer even for zero bytes, and an empty vector may
        // return one from data().
        if (size) std::memcpy(out, m_bytes.data() + offset, size); // checked bytes handed out as they are
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// Bytes the caller keeps for as long as the archive reads them.
class BorrowedBacking final : public AlembicArchive::Backing {
public:
    BorrowedBacking(const void* data, size_t size) : m_bytes(static_cast<const uint8_t*>(data)) { m_size = size; }
    bool ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset > m_size || size > m_size - offset) return false;
        if (size) std::memcpy(out, m_bytes + offset, size); // checked bytes handed out as they are
        return true;
    }

private:
    const uint8_t* m_bytes;
};

// Owns the descriptor from construction on and closes it in the destructor. pread takes its offset
// as an argument and leaves the descriptor's file position alone, so reads need no seek and do not
// depend on one another.
class FileBacking final : public AlembicArchive::Backing {
public:
    explicit FileBacking(int fd, uint64_t size) : m_fd(fd) { m_size = size; }
    ~FileBacking() override { ::close(m_fd); }
    bool ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset > m_size || size > m_size - offset) return false;
        auto* p = static_cast<uint8_t*>(out);
        // pread may deliver fewer bytes than asked, so the loop goes on from where the last call
        // stopped. A result of 0 means the file ended early, for instance because it shrank after
        // its size was taken; without the return on it the loop would never end.
        while (size > 0) {
            ssize_t got = ::pread(m_fd, p, size, off_t(offset));
            if (got <= 0) return false;
            p += got;
            offset += uint64_t(got);
            size -= size_t(got);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

// Null data with a nonzero size yields no backing, which OpenMemory reports as an invalid
// parameter. Null with size 0 gives an empty backing, and the archive is refused later as shorter
// than its header.
std::unique_ptr<AlembicArchive::Backing> AlembicOgawaMemoryBacking(const void* data, size_t size, bool borrowed)
{
    if (!data && size) return nullptr;
    if (borrowed) return std::make_unique<BorrowedBacking>(data, size);
    return std::make_unique<MemoryBacking>(data, size);
}

std::unique_ptr<AlembicArchive::Backing> AlembicOgawaFileBacking(const char* path)
{
    // Regular files only; O_NONBLOCK keeps a pipe or device from blocking
    // the open before the check below refuses it.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    // fstat asks about the open descriptor, not the path, so the file checked is the one that will
    // be read even if the path is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The descriptor now belongs to the backing. The size noted here bounds every later ReadAt, so
    // bytes appended to the file afterwards are not seen.
    return std::make_unique<FileBacking>(fd, uint64_t(info.st_size));
}

namespace {

// The top bit of a reference tells a data block from a group, and the other 63 bits are the byte
// offset. 0x8000000000000040 is the data block at byte 64, and 0x40 is the group at byte 64.
constexpr uint64_t kDataBit = 0x8000000000000000ull;
// The data bit with offset 0 marks a block without bytes, just as a plain 0 marks a group without
// children. Neither has anything stored at its offset, so both must be handled before an offset is
// read.
constexpr uint64_t kEmptyData = kDataBit;
constexpr uint64_t kHeaderSize = 16;
// These bytes follow the last record in an object's header block; ReadObject cuts them off before
// it parses.
constexpr size_t kHashTrailer = 32;
// In a sample's value block this many bytes come before the values.
constexpr size_t kSampleKey = 16;
// Objects and compounds nested deeper than this are refused.
constexpr int kMaxDepth = 256;
// A table of 254 entries, each with one length byte and up to 255 characters, takes at most 254 *
// 256 = 65024 bytes, so this limit never refuses a table that the entry limit would accept.
constexpr uint64_t kMaxIndexedMetadata = 65536;

bool IsData(uint64_t ref)
{
    return (ref & kDataBit) != 0;
}

uint64_t RefOffset(uint64_t ref)
{
    return ref & ~kDataBit;
}

// A reference that can be followed: no writer sentinels, nothing inside the
// file header.
bool RefUsable(uint64_t ref)
{
    // The two empty references count as usable although offset 0 lies in the header, because the
    // readers below answer them as empty and never follow them.
    if (ref == 0 || ref == kEmptyData) return true;
    if (ref == 0x7FFFFFFFFFFFFFFFull || ref == 0xFFFFFFFFFFFFFFFFull) return false;
    return RefOffset(ref) >= kHeaderSize;
}

bool ReadU64(const AlembicArchive::Backing& backing, uint64_t offset, uint64_t& out)
{
    uint8_t bytes[8];
    if (!backing.ReadAt(offset, bytes, 8)) return false;
    out = Platform::ByteReader(bytes, 8).U64();
    return true;
}

// The child count of a group, checked against the bytes present (0 for the
// empty group).
bool GroupCount(const AlembicArchive::Backing& backing, uint64_t ref, uint64_t& count)
{
    count = 0;
    if (ref == 0) return true;
    if (IsData(ref) || !RefUsable(ref)) return false;
    uint64_t offset = RefOffset(ref);
    if (!ReadU64(backing, offset, count)) return false;
    uint64_t room = backing.Size() - offset - 8; // ReadU64 proved offset + 8 fits
    // Dividing the room avoids the overflow that count * 8 could have; with 40 bytes after the
    // count, at most 5 children fit. A stored count of 0 is refused, so a group with a nonzero
    // reference has at least one child. ReadObject and ReadCompound rely on that when they take
    // children[0] and children.back() without a test.
    return count >= 1 && count <= room / 8;
}

bool GroupChild(const AlembicArchive::Backing& backing, uint64_t ref, uint64_t index, uint64_t& child)
{
    uint64_t count = 0;
    if (!GroupCount(backing, ref, count) || index >= count) return false;
    // A group is an 8-byte count followed by 8-byte child references. For a group at byte 64,
    // child 2 is read at 64 + 8 + 16 = 88.
    return ReadU64(backing, RefOffset(ref) + 8 + 8 * index, child) && RefUsable(child);
}

// Loads the whole list with one read after the count, as the structure walk needs every child. One
// unusable reference refuses the group, so after success callers only have to tell data, group and
// empty apart.
bool GroupChildren(const AlembicArchive::Backing& backing, uint64_t ref, std::vector<uint64_t>& children)
{
    children.clear();
    uint64_t count = 0;
    if (!GroupCount(backing, ref, count)) return false;
    if (count == 0) return true;
    // GroupCount has held the count against the bytes present, so this allocation cannot outgrow
    // the archive, whatever count the group claims.
    std::vector<uint8_t> bytes(size_t(count) * 8);
    if (!backing.ReadAt(RefOffset(ref) + 8, bytes.data(), bytes.size())) return false;
    children.resize(size_t(count));
    Platform::ByteReader(bytes.data(), bytes.size()).LeArray(children.data(), children.size());
    for (uint64_t child : children)
        if (!RefUsable(child)) return false;
    return true;
}

// The payload of a data block (empty for the empty data block), without its
// first `skip` bytes (the sample key); a payload shorter than that reads as
// empty and sets `shorter`.
bool ReadData(const AlembicArchive::Backing& backing, uint64_t ref, std::vector<uint8_t>& out, size_t skip = 0,
              bool* shorter = nullptr)
{
    out.clear();
    if (shorter) *shorter = false;
    if (!IsData(ref) || !RefUsable(ref)) return false;
    if (ref == kEmptyData) {
        if (shorter) *shorter = skip > 0;
        return true;
    }
    uint64_t offset = RefOffset(ref), size = 0;
    if (!ReadU64(backing, offset, size)) return false;
    // The size comes from the archive, so it has to be bounded before the resize below allocates
    // by it. The subtraction cannot wrap, since ReadU64 has just read the 8 bytes at offset.
    if (size > backing.Size() - offset - 8) return false;
    if (size < skip) {
        if (shorter) *shorter = true;
        return true;
    }
    out.resize(size_t(size - skip));
    // For a block at byte 100 with a stored size of 40 and a skip of 16, out gets 24 bytes from
    // byte 124. When size equals skip this is a read of zero bytes, which the backings accept.
    return backing.ReadAt(offset + 8 + skip, out.data(), out.size());
}

// Records inside a block: the platform's bounds-checked reader, with the
// variable-width integers of property records and text fields on top.
class Cursor {
public:
    explicit Cursor(const std::vector<uint8_t>& bytes) : m_reader(bytes.data(), bytes.size()) {}
    bool Ok() const { return m_reader.Ok(); }
    size_t Remaining() const { return m_reader.Remaining(); }
    bool AtEnd() const { return m_reader.Remaining() == 0; }
    uint64_t Uint(size_t width)
    {
        switch (width) {
        case 1: return m_reader.U8();
        case 2: return m_reader.U16();
        case 4: return m_reader.U32();
        default: return m_reader.U64();
        }
    }
    double F64()
    {
        return m_reader.F64();
    }
    std::string Text(uint64_t length)
    {
        // The 64-bit length is compared before it is narrowed to size_t. An overlong one marks the
        // reader as failed, so the record loops can read several fields in a row and test Ok()
        // once after them.
        if (length > m_reader.Remaining()) {
            m_reader.Fail();
            return {};
        }
        const uint8_t* p = m_reader.Take(size_t(length));
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(length)) : std::string();
    }

private:
    Platform::ByteReader m_reader;
};

// One instance reads one archive. Read() loads the two shared tables and then walks objects and
// compounds recursively, each level filling the node its caller made. The archive receives the
// tree through SetStructure only after the whole walk succeeded, so a refusal halfway hands
// nothing over.
class StructureReader {
public:
    StructureReader(AlembicArchive& archive, const AlembicArchive::Backing& backing, std::string& error,
                    uint64_t& errorAt)
        : m_archive(archive), m_backing(backing), m_error(error), m_errorAt(errorAt)
    {
    }

    bool Read();

private:
    // The first failure stays, with the byte of the group or data block being read (the header's failures at
    // byte 0).
    bool Fail(const char* why)
    {
        if (m_error.empty()) {
            m_error = why;
            m_errorAt = m_at;
        }
        return false;
    }
    // The block a read is about while it runs; the caller's again after it.
    struct Reading {
        Reading(StructureReader& of, uint64_t ref) : owner(of), saved(of.m_at) { of.m_at = RefOffset(ref); }
        // Fail has already copied m_at by the time the recursion unwinds, so restoring it here
        // does not change the byte reported for a failure deep in the tree.
        ~Reading() { owner.m_at = saved; }
        StructureReader& owner;
        uint64_t saved;
    };
    // Every object, compound and property group is entered once: a group
    // met again means a loop (or a tree sharing groups, which writers never
    // make), so the work stays linear in the file's size.
    bool Enter(uint64_t ref)
    {
        // Reference 0 stands for every empty group, so it may recur without meaning a loop.
        if (ref == 0) return true;
        if (!m_seen.insert(ref).second) return Fail("a group is reached twice");
        return true;
    }
    bool ReadTimeSamplings(uint64_t ref);
    bool ReadIndexedMetadata(uint64_t ref);
    bool Metadata(Cursor& cursor, uint64_t index, size_t lengthWidth, AlembicMetadata& out);
    bool ReadObject(uint64_t ref, AlembicObject& object, int depth);
    bool ReadCompound(uint64_t ref, AlembicProperty& compound, int depth);

    AlembicArchive& m_archive;
    const AlembicArchive::Backing& m_backing;
    std::string& m_error;
    uint64_t& m_errorAt;
    uint64_t m_at = 0;
    std::unordered_set<uint64_t> m_seen;
    std::vector<AlembicTimeSampling> m_samplings;
    std::vector<std::string> m_indexed;
};

// Nothing is followed until the signature, the closed mark and the container version in the
// 16-byte header have been accepted. The root's children are then, in order: format version,
// library version, top object, archive metadata, time samplings and indexed metadata.
bool StructureReader::Read()
{
    uint8_t header[16];
    if (!m_backing.ReadAt(0, header, sizeof header)) return Fail("the file is shorter than its header");
    if (std::memcmp(header, "Ogawa", 5) != 0) return Fail("not an Ogawa archive");
    if (header[5] != 0xFF) return Fail("the archive was not closed by its writer");
    if (header[6] != 0 || header[7] != 1) return Fail("unknown container version");
    const uint64_t rootRef = Platform::ByteReader(header, kHeaderSize).U64At(8);
    if (rootRef == 0 || IsData(rootRef) || !RefUsable(rootRef)) return Fail("bad root reference");
    std::vector<uint64_t> root;
    const Reading reading(*this, rootRef);
    // Fewer than six children would put the fixed indices below out of range; further ones are
    // accepted and ignored.
    if (!GroupChildren(m_backing, rootRef, root) || root.size() < 6) return Fail("bad root group");
    if (!IsData(root[0]) || !IsData(root[1]) || IsData(root[2]) || !IsData(root[3]) || !IsData(root[4]) ||
        !IsData(root[5]))
        return Fail("bad root group");
    std::vector<uint8_t> bytes;
    if (!ReadData(m_backing, root[0], bytes) || bytes.size() != 4) return Fail("bad format version");
    const int32_t formatVersion = Platform::ByteReader(bytes.data(), bytes.size()).I32At(0);
    if (formatVersion != 0) return Fail("unknown archive format version");
    if (!ReadData(m_backing, root[1], bytes) || bytes.size() != 4) return Fail("bad library version");
    const int32_t libraryVersion = Platform::ByteReader(bytes.data(), bytes.size()).I32At(0);
    if (libraryVersion < 9999) return Fail("bad library version");
    // Both tables must be loaded before ReadObject runs, because object and property headers refer
    // to their entries by index and are checked against the table sizes. The two readers have
    // already recorded their own error, so there is no Fail here.
    if (!ReadTimeSamplings(root[4]) || !ReadIndexedMetadata(root[5])) return false;
    if (!ReadData(m_backing, root[3], bytes)) return Fail("bad archive metadata");
    AlembicMetadata metadata =
        AlembicMetadata::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto top = std::make_unique<AlembicObject>(&m_archive, nullptr, "ABC", std::move(metadata));
    if (!ReadObject(root[2], *top, 0)) return false;
    m_archive.SetStructure(std::move(top), std::move(m_samplings), formatVersion, libraryVersion);
    return true;
}

// Each record holds a 4-byte maximum sample count, an 8-byte time per cycle, a 4-byte number of
// stored times and then the times as 8-byte doubles. The table order matters, since properties
// name a sampling by its position.
bool StructureReader::ReadTimeSamplings(uint64_t ref)
{
    const Reading reading(*this, ref);
    std::vector<uint8_t> bytes;
    if (!ReadData(m_backing, ref, bytes)) return Fail("bad time-sampling table");
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        // 16 is the fixed part of a record, 4 + 8 + 4 bytes.
        if (cursor.Remaining() < 16) return Fail("bad time-sampling record");
        uint32_t maxCount = uint32_t(cursor.Uint(4));
        double timePerCycle = cursor.F64();
        uint64_t k = cursor.Uint(4);
        // Checked before the vector is allocated: with 24 bytes left, k may be at most 3.
        if (k == 0 || k > cursor.Remaining() / 8) return Fail("bad time-sampling record");
        std::vector<double> times(static_cast<size_t>(k));
        for (double& t : times) t = cursor.F64();
        AlembicTimeSampling sampling;
        if (!cursor.Ok() || !AlembicTimeSampling::FromStored(timePerCycle, std::move(times), sampling))
            return Fail("bad time sampling");
        sampling.SetMaxSampleCount(maxCount);
        m_samplings.push_back(std::move(sampling));
    }
    // A property header without a sampling field uses index 0, so an empty table still gets one
    // default entry for it to resolve to.
    if (m_samplings.empty()) m_samplings.emplace_back();
    return true;
}

bool StructureReader::ReadIndexedMetadata(uint64_t ref)
{
    const Reading reading(*this, ref);
    std::vector<uint8_t> bytes;
    if (!ReadData(m_backing, ref, bytes) || bytes.size() > kMaxIndexedMetadata)
        return Fail("bad indexed metadata table");
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        uint64_t length = cursor.Uint(1);
        std::string text = cursor.Text(length);
        // Headers hold the table index in one byte, where 0 means no metadata and 255 means text
        // stored inline. That leaves 1 to 254 for table entries, hence the limit.
        if (!cursor.Ok() || m_indexed.size() >= 254) return Fail("bad indexed metadata table");
        m_indexed.push_back(std::move(text));
    }
    return true;
}

// Turns a header's metadata index into metadata. Index 255 takes a length and text from the
// cursor, so the call has to come exactly when the cursor stands behind the record's other fields.
// lengthWidth is 4 for objects and the header's own integer width for properties.
bool StructureReader::Metadata(Cursor& cursor, uint64_t index, size_t lengthWidth, AlembicMetadata& out)
{
    if (index == 0) {
        out = AlembicMetadata();
        return true;
    }
    if (index == 255) {
        uint64_t length = cursor.Uint(lengthWidth);
        std::string text = cursor.Text(length);
        if (!cursor.Ok()) return Fail("metadata overruns its record");
        out = AlembicMetadata::Parse(text);
        return true;
    }
    // Table indices count from 1: index 1 is entry 0, and with 2 entries index 3 is refused
    // because 2 >= 2.
    if (index - 1 >= m_indexed.size()) return Fail("metadata index past the table");
    out = AlembicMetadata::Parse(m_indexed[size_t(index - 1)]);
    return true;
}

// An object group holds its property compound first, then one group per child object, and last a
// data block with the children's headers. Header i therefore belongs to children[i + 1]. Depth is
// shared with ReadCompound, so the limit covers objects and properties on one path together.
bool StructureReader::ReadObject(uint64_t ref, AlembicObject& object, int depth)
{
    const Reading reading(*this, ref);
    if (depth > kMaxDepth) return Fail("objects nested too deeply");
    if (ref == 0) return true; // an object with nothing in it
    if (IsData(ref)) return Fail("an object is not a group");
    if (!Enter(ref)) return false;
    std::vector<uint64_t> children;
    if (!GroupChildren(m_backing, ref, children)) return Fail("bad object group");
    if (!IsData(children[0]) && !ReadCompound(children[0], object.GetProperties(), depth + 1)) return false;
    // Without a data block at the end there are no headers to name child objects, so the object
    // counts as having none.
    if (children.size() < 2 || !IsData(children.back())) return true;
    std::vector<uint8_t> bytes;
    if (!ReadData(m_backing, children.back(), bytes)) return Fail("bad object headers");
    // With nothing before the trailer there are no records, which fits only a group of exactly two
    // children: the properties and this block.
    if (bytes.size() <= kHashTrailer) {
        if (children.size() != 2) return Fail("object children without headers");
        return true;
    }
    // Cut before the cursor is made, so that AtEnd() becomes true right after the last record and
    // the trailer is not parsed as a name.
    bytes.resize(bytes.size() - kHashTrailer);
    Cursor cursor(bytes);
    size_t index = 0;
    std::unordered_set<std::string> names;
    while (!cursor.AtEnd()) {
        uint64_t nameLength = cursor.Uint(4);
        std::string name = cursor.Text(nameLength);
        uint64_t metadataIndex = cursor.Uint(1);
        // Alembic joins object names with '/' into full names, so a name containing one would be
        // ambiguous.
        if (!cursor.Ok() || name.empty() || name.find('/') != std::string::npos)
            return Fail("bad object header record");
        AlembicMetadata metadata;
        if (!Metadata(cursor, metadataIndex, 4, metadata)) return false;
        // The first and last children are not objects. With 4 children, indices 0 and 1 are
        // accepted and index 2 is refused because 2 + 2 >= 4.
        if (index + 2 >= children.size()) return Fail("more object headers than children");
        if (!names.insert(name).second) return Fail("two objects share a name");
        uint64_t childRef = children[index + 1];
        if (IsData(childRef)) return Fail("an object is not a group");
        // The parent takes ownership before the child's own group is read, and the returned
        // pointer is used to fill it. The name can be moved because the set above holds a copy.
        AlembicObject* child =
            object.Adopt(std::make_unique<AlembicObject>(&m_archive, &object, std::move(name), std::move(metadata)));
        if (!ReadObject(childRef, *child, depth + 1)) return false;
        ++index;
    }
    if (index + 2 != children.size()) return Fail("object children without headers");
    return true;
}

// A compound group holds one group per property and last the block of property headers. There is
// no leading slot as in an object, so header i belongs to children[i].
bool StructureReader::ReadCompound(uint64_t ref, AlembicProperty& compound, int depth)
{
    const Reading reading(*this, ref);
    if (depth > kMaxDepth) return Fail("properties nested too deeply");
    if (ref == 0) return true;
    if (IsData(ref)) return Fail("a compound is not a group");
    if (!Enter(ref)) return false;
    std::vector<uint64_t> children;
    if (!GroupChildren(m_backing, ref, children)) return Fail("bad compound group");
    if (!IsData(children.back())) return Fail("a compound has no property headers");
    std::vector<uint8_t> bytes;
    if (!ReadData(m_backing, children.back(), bytes)) return Fail("bad property headers");
    Cursor cursor(bytes);
    size_t index = 0;
    std::unordered_set<std::string> names;
    while (!cursor.AtEnd()) {
        // The word packs the kind in bits 0-1, integer width in 2-3, value type in 4-7, presence
        // of a sampling index in 8 and of first/last in 9, a constant mark in 11, extent in 12-19
        // and metadata index in 20-27. For example 0x1011A1 is a scalar of type 10 with extent 1,
        // one-byte integers, a sampling index and metadata entry 1.
        uint32_t info = uint32_t(cursor.Uint(4));
        uint32_t kindCode = info & 3;
        uint32_t hint = (info >> 2) & 3;
        if (!cursor.Ok() || hint == 3) return Fail("bad property header");
        // This width applies to the counts, indices, name length and inline metadata length of
        // this header alone. They follow in a fixed order, so an optional field must be read
        // exactly when its bit is set.
        size_t width = hint == 0 ? 1 : hint == 1 ? 2 : 4;
        uint64_t count = 0, first = 0, last = 0, sampling = 0;
        AlembicDataType type;
        if (kindCode != 0) {
            uint32_t pod = (info >> 4) & 0xF;
            type.extent = uint8_t((info >> 12) & 0xFF);
            // Rejected before the cast to the enum. A zero extent would also make ReadSlot divide
            // by zero when it counts strings.
            if (pod >= 14 || type.extent == 0) return Fail("bad property data type");
            type.pod = AlembicPod(pod);
            count = cursor.Uint(width);
            if (info & 0x200) {
                first = cursor.Uint(width);
                last = cursor.Uint(width);
            } else if ((info & 0x800) || count <= 1) {
                first = last = 0;
            } else {
                first = 1;
                last = count - 1;
            }
            if (info & 0x100) sampling = cursor.Uint(width);
        }
        uint64_t nameLength = cursor.Uint(width);
        std::string name = cursor.Text(nameLength);
        uint64_t metadataIndex = (info >> 20) & 0xFF;
        if (!cursor.Ok() || name.empty()) return Fail("bad property header");
        AlembicMetadata metadata;
        if (!Metadata(cursor, metadataIndex, width, metadata)) return false;
        if (index + 1 >= children.size()) return Fail("more property headers than children");
        if (!names.insert(name).second) return Fail("two properties share a name");
        uint64_t childRef = children[index];
        if (IsData(childRef)) return Fail("a property is not a group");
        if (kindCode == 0) {
            AlembicProperty* sub = compound.Adopt(std::make_unique<AlembicProperty>(
                compound.GetObject(), &compound, AlembicProperty::Kind::Compound, std::move(name),
                std::move(metadata)));
            if (!ReadCompound(childRef, *sub, depth + 1)) return false;
        } else {
            if (sampling >= m_samplings.size()) return Fail("time-sampling index past the table");
            // The range has to lie inside the samples. This also keeps last - first below from
            // wrapping.
            if (first > last || (count > 0 && last >= count) || (count == 0 && (first || last)))
                return Fail("bad changed-sample indices");
            // One slot holds sample 0 and one more is needed for each sample from first to last.
            // With first 3 and last 6 that makes 6 - 3 + 2 = 5 slots, for samples 0, 3, 4, 5 and
            // 6. An array stores two children per slot, values and dimensions, so it needs 10.
            uint64_t slots = count == 0 ? 0 : (first == 0 && last == 0) ? 1 : last - first + 2;
            bool isArray = kindCode >= 2;
            uint64_t groupCount = 0;
            if (!GroupCount(m_backing, childRef, groupCount) || groupCount < slots * (isArray ? 2 : 1))
                return Fail("a property lacks stored samples");
            if (!Enter(childRef)) return false;
            AlembicProperty* property = compound.Adopt(std::make_unique<AlembicProperty>(
                compound.GetObject(), &compound,
                isArray ? AlembicProperty::Kind::Array : AlembicProperty::Kind::Scalar, std::move(name),
                std::move(metadata), type, uint32_t(sampling)));
            // Only the group's reference and the sample range are recorded; no values are read
            // here. The property is given the backing's address, so the backing must live as long
            // as the property. The casts lose nothing, since these fields are at most 4 bytes
            // wide.
            property->SetStoredSamples(&m_backing, uint32_t(count), uint32_t(first), uint32_t(last), childRef);
        }
        ++index;
    }
    if (index + 1 != children.size()) return Fail("property headers do not match the children");
    return true;
}

} // namespace

// Reads one stored slot, not a sample number. A scalar's slot is one data block; an array's slot
// is a pair, with values at child 2 * slot and dimensions at child 2 * slot + 1.
bool AlembicArchive::Backing::ReadSlot(const AlembicProperty& property, uint64_t slot, AlembicSample& out) const
{
    uint64_t group = property.GetLocation();
    AlembicDataType type = property.GetDataType();
    bool text = type.pod == AlembicPod::String || type.pod == AlembicPod::WideString;
    std::vector<uint8_t> payload;
    bool shorter = false;
    if (property.IsScalar()) {
        uint64_t ref = 0;
        if (!GroupChild(*this, group, slot, ref) || !ReadData(*this, ref, payload, kSampleKey, &shorter)) return false;
        if (shorter) return false;
        // A scalar holds exactly one element, so any other size is refused. Strings vary in length
        // and are exempt.
        if (!text && payload.size() != type.ElementSize()) return false;
        return out.Assign(type, std::move(payload), {1});
    }
    if (!property.IsArray()) return false;
    uint64_t valuesRef = 0, dimsRef = 0;
    // The bound keeps 2 * slot + 1 within 64 bits.
    if (slot > (UINT64_MAX - 1) / 2 || !GroupChild(*this, group, 2 * slot, valuesRef) ||
        !GroupChild(*this, group, 2 * slot + 1, dimsRef))
        return false;
    std::vector<uint8_t> dimBytes;
    // A values block shorter than its key holds no elements.
    if (!ReadData(*this, valuesRef, payload, kSampleKey, &shorter) || !ReadData(*this, dimsRef, dimBytes))
        return false;
    if (dimBytes.size() % 8 != 0) return false;
    std::vector<uint64_t> dims(dimBytes.size() / 8);
    Platform::ByteReader(dimBytes.data(), dimBytes.size()).LeArray(dims.data(), dims.size());
    if (text && dims.empty()) {
        // No stored count: one string per terminator.
        size_t unit = type.pod == AlembicPod::String ? 1 : 4, terminators = 0;
        Platform::ByteReader in(payload.data(), payload.size());
        for (size_t i = 0; i + unit <= payload.size(); i += unit) {
            const uint32_t value = unit == 1 ? in.U8At(i) : in.U32At(i);
            if (value == 0) ++terminators;
        }
        // With extent 1 the bytes "a\0bc\0" hold two terminators and give one dimension of 2; with
        // extent 2 the same bytes make one element.
        dims = {terminators / type.extent};
    }
    return out.Assign(type, std::move(payload), std::move(dims));
}

namespace {

// Where the values of an array sample's slot begin in the file and how many bytes they take (the block's stored
// size less its sample key; 0 for the empty block or a block shorter than its key). The dimensions of a
// plain-typed array add nothing: the element count follows from the bytes.
bool ArraySlotValues(const AlembicArchive::Backing& backing, const AlembicProperty& property, uint64_t slot,
                     uint64_t& offset, uint64_t& bytes)
{
    uint64_t valuesRef = 0;
    if (!property.IsArray() || slot > (UINT64_MAX - 1) / 2
        || !GroupChild(backing, property.GetLocation(), 2 * slot, valuesRef))
        return false;
    if (!IsData(valuesRef) || !RefUsable(valuesRef)) return false;
    offset = 0;
    bytes = 0;
    if (valuesRef == kEmptyData) return true;
    const uint64_t at = RefOffset(valuesRef);
    uint64_t stored = 0;
    if (!ReadU64(backing, at, stored) || stored > backing.Size() - at - 8) return false;
    if (stored < kSampleKey) return true;
    // The values start after the 8-byte length and the key: a block at byte 200 with 40 stored
    // bytes has its 24 value bytes at 224.
    offset = at + 8 + kSampleKey;
    bytes = stored - kSampleKey;
    return true;
}

} // namespace

// Returns false without touching out when the stored size differs from size; SlotValueBytes gives
// the size to ask for. The dimensions are neither read nor checked here.
bool AlembicArchive::Backing::ReadSlotValues(const AlembicProperty& property, uint64_t slot, void* out,
                                             size_t size) const
{
    // The values go from the file straight to the caller when they take exactly the caller's size.
    uint64_t offset = 0, bytes = 0;
    if (!ArraySlotValues(*this, property, slot, offset, bytes) || bytes != size) return false;
    return size == 0 || ReadAt(offset, out, size);
}

bool AlembicArchive::Backing::SlotValueBytes(const AlembicProperty& property, uint64_t slot, uint64_t& bytes) const
{
    uint64_t offset = 0;
    return ArraySlotValues(*this, property, slot, offset, bytes);
}

// error should be empty on entry, because Fail records a failure and its byte only into an empty
// string.
bool AlembicOgawaReadStructure(AlembicArchive& archive, const AlembicArchive::Backing& backing, std::string& error,
                               uint64_t& errorAt)
{
    return StructureReader(archive, backing, error, errorAt).Read();
}

AlembicArchive::~AlembicArchive() = default;

bool AlembicArchive::OpenFile(const char* path, FbxErrorState* status)
{
    // The old content goes first, so a failed open leaves the archive empty and invalid rather
    // than still showing the previous one.
    Clear();
    m_valid = false;
    if (!path || !*path) {
        if (status) status->SetCode(FbxErrorState::InvalidParameter);
        return false;
    }
    std::unique_ptr<Backing> backing = AlembicOgawaFileBacking(path);
    if (!backing) {
        if (status) status->SetError(FbxErrorState::InvalidFile, "Unable to open the Alembic archive: %s", path);
        return false;
    }
    return OpenBacking(std::move(backing), path, status);
}

bool AlembicArchive::OpenMemory(const void* data, size_t size, FbxErrorState* status, bool borrowed, const char* name)
{
    Clear();
    m_valid = false;
    std::unique_ptr<Backing> backing = AlembicOgawaMemoryBacking(data, size, borrowed);
    if (!backing) {
        if (status) status->SetCode(FbxErrorState::InvalidParameter);
        return false;
    }
    // The name is for the messages: an archive in memory keeps no path.
    const bool opened = OpenBacking(std::move(backing), name ? name : "", status);
    // OpenBacking stores the name as the path on success, so it has to be cleared afterwards.
    if (opened) m_path.clear();
    return opened;
}

bool AlembicArchive::OpenBacking(std::unique_ptr<Backing> backing, const char* path, FbxErrorState* status)
{
    static const uint8_t kHdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {};
    // With fewer than 8 bytes the read fails and the Ogawa reader below refuses the archive with
    // its own message.
    if (backing->ReadAt(0, head, 8) && std::memcmp(head, kHdf5, 8) == 0) {
        if (status)
            status->SetRefusal(FbxErrorState::UnsupportedFileVersion,
                               "Alembic archives in the HDF5 layout are not supported:", {path, "", 0, 0},
                               "the HDF5 signature");
        return false;
    }
    std::string error;
    uint64_t errorAt = 0;
    if (!AlembicOgawaReadStructure(*this, *backing, error, errorAt)) {
        Clear();
        m_valid = false;
        if (status)
            status->SetRefusal(FbxErrorState::InvalidFile, "Invalid Alembic archive", {path, "", 0, int64_t(errorAt)},
                               error);
        return false;
    }
    // Moving the pointer leaves the backing at the same address, so the address given to the
    // properties during the walk stays valid. On the failure paths the backing is destroyed on
    // return.
    m_backing = std::move(backing);
    m_path = path;
    m_valid = true;
    return true;
}

} // namespace Tessarine::fbx
