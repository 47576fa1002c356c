// Render settings: their defaults, records, copies and the settings list.
#include "sdk/c4dfile/RenderData.h"

#include "sdk/c4dfile/ColorProfile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/VideoPost.h"

#include <cmath>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// Tested by Clone only. A copy made with this bit set keeps the empty child list its own
// constructor created, if the host supplied one.
constexpr int32_t kCopyWithoutChildren = 0x04;
constexpr double kPi = 3.14159265358979323846;

enum class Kind { Int, Real };
// One table row. The kind, not the look of the number, decides the type stored: {5008, Kind::Real,
// 800} becomes the float 800.0, while {6014, Kind::Int, 1} becomes an integer. A double holds
// every int32_t exactly, so one value field serves both kinds.
struct Default {
    int32_t id;
    Kind kind;
    double value;
};

// The plain defaults, in insertion order; the entries of other kinds are
// put in between by FillRenderDataDefaults at their places.
constexpr Default kHead[] = {
        {6014, Kind::Int, 1},    {5008, Kind::Real, 800},  {5009, Kind::Real, 600},
        {6004, Kind::Real, 72},  {6006, Kind::Real, 4.0 / 3.0}, {6002, Kind::Int, 0},
        {6008, Kind::Real, 1},   {5001, Kind::Int, 3},     {5300, Kind::Int, 0},
        {5002, Kind::Int, 1},    {6016, Kind::Int, 1},     {6017, Kind::Int, 1},
        {6018, Kind::Int, 1},    {6019, Kind::Int, 1},     {6020, Kind::Int, 0},
        {6021, Kind::Int, 0},    {5007, Kind::Int, 2},     {5010, Kind::Int, 0},
        {5011, Kind::Real, 320}, {5012, Kind::Real, 240},  {5013, Kind::Real, 1},
        {5014, Kind::Real, 1},   {5016, Kind::Int, 1},     {5081, Kind::Int, 1},
};
// After 5017 and 5018 (times).
constexpr Default kAfterTimes[] = {
        {5019, Kind::Int, 0},      {5020, Kind::Real, 30},   {5021, Kind::Int, 0},   {5022, Kind::Int, 1},
        {5024, Kind::Int, 1},      {5025, Kind::Int, 15},    {5026, Kind::Int, 15},  {5027, Kind::Real, 0.001},
        {5028, Kind::Real, 0.5},   {28508, Kind::Real, 2},   {28509, Kind::Real, 2}, {28510, Kind::Int, 0},
};
// After 5029 and 5059 (vectors).
constexpr Default kAfterVectors[] = {
        {5060, Kind::Int, 0},  {5061, Kind::Real, 1}, {5062, Kind::Real, 0}, {5063, Kind::Int, 5},
        {5030, Kind::Int, 1},  {5064, Kind::Int, 1},  {5032, Kind::Int, 1},  {5033, Kind::Int, 1100},
        {5035, Kind::Int, 0},  {5076, Kind::Int, 1},  {5077, Kind::Int, 0},  {5036, Kind::Int, 0},
        {5038, Kind::Int, 0},  {5039, Kind::Int, 0},  {5040, Kind::Int, 0},  {5065, Kind::Int, 320},
        {5066, Kind::Int, 240},
};
// After 5041 and 5042 (file names).
constexpr Default kAfterNames[] = {
        {5043, Kind::Int, 36},       {5044, Kind::Real, 0},  {5045, Kind::Real, 2 * kPi}, {5046, Kind::Int, 19},
        {5047, Kind::Real, kPi / 2}, {5048, Kind::Real, -kPi / 2}, {5050, Kind::Int, 1}, {5051, Kind::Int, 1},
        {5052, Kind::Int, 1},        {5079, Kind::Int, 0},   {5080, Kind::Int, 0},   {5053, Kind::Int, 0},
        {5056, Kind::Real, 1},       {10022, Kind::Int, 72}, {5069, Kind::Int, 1},   {5071, Kind::Real, 0.1},
        {5078, Kind::Real, 0.5},     {5070, Kind::Int, 0},   {5072, Kind::Int, 0},   {5073, Kind::Int, 2},
        {5074, Kind::Int, 1},        {5082, Kind::Int, 0},   {5075, Kind::Int, 1},   {5200, Kind::Int, 1},
        {5201, Kind::Int, 1},        {5606, Kind::Int, 0},   {5211, Kind::Int, 0},   {5212, Kind::Int, 0},
        {5202, Kind::Int, 0},        {5203, Kind::Int, 1106}, {5205, Kind::Int, 0},
};
// After 5206 (file name).
constexpr Default kAfterName5206[] = {
        {5207, Kind::Int, 1},  {5208, Kind::Int, 2},  {5210, Kind::Int, 1},  {5401, Kind::Int, 1},
        {5301, Kind::Int, 0},  {5603, Kind::Real, 1}, {5604, Kind::Int, 1},  {6023, Kind::Int, 0},
        {6024, Kind::Int, 1},  {5502, Kind::Real, 128}, {6013, Kind::Int, 1}, {6012, Kind::Int, 1},
        {7002, Kind::Int, 1},  {7000, Kind::Int, 64}, {7001, Kind::Int, 64}, {7003, Kind::Int, 0},
        {7004, Kind::Int, 0},  {7005, Kind::Int, 0},  {7006, Kind::Int, 0},  {7007, Kind::Int, 0},
        {7008, Kind::Int, 0},  {6003, Kind::Int, 0},  {6005, Kind::Int, 1},
};
// After the colour profile and the two containers.
constexpr Default kTail[] = {
        {8000, Kind::Int, 0}, {8018, Kind::Int, 0}, {8001, Kind::Int, 2}, {8023, Kind::Int, 1},
        {8002, Kind::Int, 0}, {8003, Kind::Int, 0}, {8004, Kind::Int, 2}, {8007, Kind::Int, 0},
        {8005, Kind::Int, 4}, {8006, Kind::Int, 0}, {8013, Kind::Int, 0},
};
// After 8014 and 8015 (vectors).
constexpr Default kLast[] = {
        {8009, Kind::Int, 0}, {8011, Kind::Int, 0}, {8010, Kind::Int, 0}, {8012, Kind::Int, 0},
        {8017, Kind::Int, 0}, {8021, Kind::Int, 1}, {8022, Kind::Int, 0},
};

// Appends a table row by row, so the order of the rows is the order in which the container
// receives them. The array length is deduced, so a row can be added without touching a count.
template <size_t N> void Put(GeContainer& data, const Default (&entries)[N])
{
    for (const Default& entry : entries) {
        if (entry.kind == Kind::Int) data.SetInt32(entry.id, static_cast<int32_t>(entry.value));
        else data.SetFloat(entry.id, entry.value);
    }
}

} // namespace

// Builds the defaults by alternating tables with the entries a table cannot hold (times, vectors,
// file names, containers). The tables are split exactly at those places, so moving a Put call or a
// row changes the insertion order. The constructor runs this before anything is read or copied
// into the element.
void FillRenderDataDefaults(GeContainer& data)
{
    Put(data, kHead);
    data.SetTime(5017, GeTime());
    data.SetTime(5018, GeTime());
    Put(data, kAfterTimes);
    data.SetVector(5029, GeVector(0, 0, 0));
    data.SetVector(5059, GeVector(1, 1, 1));
    Put(data, kAfterVectors);
    data.SetFilename(5041, GeFilename());
    data.SetFilename(5042, GeFilename());
    Put(data, kAfterNames);
    data.SetFilename(5206, GeFilename());
    Put(data, kAfterName5206);
    // The profile object is a temporary: it is deleted once the value built from it has been
    // stored. If none can be made, the kRenderColorProfile entry is left out and the remaining
    // defaults still follow.
    ColorProfileData* profile = NewColorProfileData();
    if (profile != nullptr) {
        profile->SetBuiltIn(kProfileSrgb);
        data.SetValue(kRenderColorProfile, GeValue(kColorProfileDataId, profile));
        DeleteColorProfileData(profile);
    }
    data.SetContainer(5204, GeContainer());
    // Entry 5702 is itself a container, created here with the single integer 10024 = 353.
    GeContainer output;
    output.SetInt32(10024, 353);
    data.SetContainer(5702, output);
    Put(data, kTail);
    data.SetVector(8014, GeVector(1, 0, 0));
    data.SetVector(8015, GeVector(0, 1, 0));
    Put(data, kLast);
}

RenderData::RenderData() : BaseList4D(kTypeRenderData)
{
    FillRenderDataDefaults(m_data);
    // The result is ignored because a missing list is tolerated: m_children then stays null, and
    // Read and Clone call EnsureChildren again when they need it.
    EnsureChildren();
}

// Empties the members in the reverse of their declaration order, before their own destructors and
// the base class destructor run. The child list is not handled here, as m_children is not a member
// of this class.
RenderData::~RenderData()
{
    m_extraData.FreeAll();
    m_multipasses.FlushAll();
    m_videoPosts.FlushAll();
}

// Creates the child list on first need and returns the existing one afterwards, so repeated calls
// are cheap. The list comes from the host's factory, and null means that the host gave none. The
// cast at the end relies on m_children holding nothing but a RootRenderData.
RootRenderData* RenderData::EnsureChildren()
{
    if (m_children == nullptr) {
        RootRenderData* list = GetHost().NewRootRenderData();
        if (list == nullptr) return nullptr;
        SetChildren(list);
        list->SetOwner(this);
    }
    return static_cast<RootRenderData*>(m_children);
}

// Unlike EnsureChildren this creates nothing, so callers must expect null.
RootRenderData* RenderData::GetChildRenderData() const { return static_cast<RootRenderData*>(m_children); }

// Rewrites settings in place after the element's record has been read. The first step needs a file
// before 8080 with 5100 and 5126 both nonzero; the second applies to the whole version range that
// Read lets through.
void RenderData::UpgradeOldSettings(bool beforeVersion8080)
{
    if (beforeVersion8080 && m_data.GetInt32(5100) != 0 && m_data.GetInt32(5126) != 0) {
        m_data.SetFloat(5129, 0.0);
        // Converts the old count by way of a circle of that area: r is the rounded radius, then r
        // is multiplied by the rounded r * pi and the product raised by half. For 100: sqrt(100 /
        // pi) is 5.64, so r = 6; 6 * pi rounds to 19; 6 * 19 = 114; 114 + 57 = 171.
        const int32_t n = m_data.GetInt32(5128, 0);
        const double r = std::trunc(std::sqrt(static_cast<double>(n) / kPi) + 0.5);
        // Large counts would pass the 32-bit range here, so the product stays in 64 bits until it
        // has been limited to 1..10000. A count of 0 gives r = 0 and ends as 1.
        int64_t a = static_cast<int64_t>(r) * static_cast<int64_t>(std::trunc(r * kPi + 0.5));
        a += a >> 1;
        m_data.SetInt32(5128, static_cast<int32_t>(a < 1 ? 1 : (a > 10000 ? 10000 : a)));
    }
    // 5126 takes precedence over 5124. With both at zero, 5131 keeps the value it already has.
    if (m_data.GetInt32(5126) != 0) m_data.SetInt32(5131, 1);
    else if (m_data.GetInt32(5124) != 0) m_data.SetInt32(5131, 2);
}

// Reads the content of a chunk whose header the caller has already consumed. It holds either one
// nested chunk with the list or nothing at all; a plain value in that place is reported as bad
// data.
bool RenderData::ReadEmbeddedList(HyperFile* file, RootList2D& list, bool fixVideoPostBits)
{
    int32_t tag = 0;
    if (!file->ReadValueTag(tag)) return false;
    if (tag == HF_TAG_CHUNK_START) {
        int32_t id = 0;
        int32_t level = 0;
        if (!file->ReadChunkHeader(id, level)) return false;
        if (!list.Read(file, id, level)) return false;
        // Runs after the list is complete, since it walks the loaded elements. In files before
        // 8010, an element with bit 0x10 set also receives bit 4; the multipass list is read
        // without this step.
        if (fixVideoPostBits && file->GetFileVersion() < 8010) {
            for (BaseList2D* post = list.GetFirst(); post != nullptr; post = post->GetNext())
                if (post->GetBit(0x10)) post->SetBit(4);
        }
    } else if (tag != HF_TAG_CHUNK_END) {
        file->SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    // For an empty chunk the tag just read was already its end, so skipping to the end once more
    // would run past it. In the other case the outer chunk is still open and whatever remains in
    // it is skipped.
    if (tag == HF_TAG_CHUNK_END) return true;
    file->SkipToChunkEnd();
    return true;
}

// The base class gets the first try at a chunk, and only what it answers with false is compared
// with the IDs handled here. False for an unknown ID tells the caller that the chunk was not
// taken.
bool RenderData::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList4D::Read(file, chunkId, level)) {
        // The upgrade waits for the element record, because it works on the settings that record
        // brings. Version 8079 gets both upgrade steps, 8080 to 8101 only the one for 5131, and
        // 7999 or 8102 none.
        if (file != nullptr && chunkId == kChunkElementRecord) {
            const int32_t version = file->GetFileVersion();
            if (version >= 8000 && version < 8102) UpgradeOldSettings(version < 8080);
        }
        return true;
    }
    if (file == nullptr) return false;
    switch (chunkId) {
    case kChunkRootList: {
        RootRenderData* children = EnsureChildren();
        if (children == nullptr) return false;
        return children->ReadObject(file, false);
    }
    case kChunkRenderVideoPosts: return ReadEmbeddedList(file, m_videoPosts, true);
    case kChunkRenderMultipasses: return ReadEmbeddedList(file, m_multipasses, false);
    case kChunkRenderExtra:
        file->ReadContainer(m_extraData, false);
        file->SkipToChunkEnd();
        return true;
    default: return false;
    }
}

// Mirrors Read: the base data comes first, then one chunk for each list, using the IDs that Read
// switches on. Empty lists are left out, which reads back as the empty lists of a new element.
// Each start needs its matching end, or the following chunks would be nested wrongly.
void RenderData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList4D::Write(file);
    if (m_children != nullptr && !m_children->IsEmpty()) {
        file->WriteChunkStart(kChunkRootList, 0);
        m_children->Write(file);
        file->WriteChunkEnd();
    }
    if (!m_videoPosts.IsEmpty()) {
        file->WriteChunkStart(kChunkRenderVideoPosts, 0);
        m_videoPosts.Write(file);
        file->WriteChunkEnd();
    }
    if (!m_multipasses.IsEmpty()) {
        file->WriteChunkStart(kChunkRenderMultipasses, 0);
        m_multipasses.Write(file);
        file->WriteChunkEnd();
    }
    // Written even when the container is empty, unlike the list chunks.
    file->WriteChunkStart(kChunkRenderExtra, 0);
    file->WriteContainer(m_extraData);
    file->WriteChunkEnd();
}

// Copies the two embedded lists, the extra container and then the base class part. Child render
// settings are not copied here; Clone adds them. After a false return the target may be partly
// filled, which is why Clone discards its copy in that case.
bool RenderData::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* target = dynamic_cast<RenderData*>(destination);
    if (target == nullptr) return false;
    // Copying onto itself would make each list source and target at once, so it ends here as a
    // success.
    if (target == this) return true;
    if (!m_videoPosts.CopyWithTranslation(&target->m_videoPosts, flags, table)) return false;
    if (!m_multipasses.CopyWithTranslation(&target->m_multipasses, flags, table)) return false;
    m_extraData.CopyTo(target->m_extraData, flags, table);
    return BaseList4D::CopyTo(destination, flags, table);
}

// Makes a new element with defaults, overwrites it through CopyWithTranslation, then clones the
// children one by one. The result is a complete copy or null. Cloning a child runs the same steps
// for its own children with the same flags and table, so the whole tree below is covered.
BaseList2D* RenderData::Clone(int32_t flags, TransArray* table)
{
    auto* copy = new (std::nothrow) RenderData;
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    if ((flags & kCopyWithoutChildren) != 0 || m_children == nullptr) return copy;
    RootRenderData* targetChildren = copy->EnsureChildren();
    for (BaseList2D* child = m_children->GetFirst(); child != nullptr; child = child->GetNext()) {
        // A missing target list counts as a failure only once there is a child to put in it; a
        // source with an empty list still yields a copy.
        BaseList2D* childCopy = targetChildren != nullptr ? child->Clone(flags, table) : nullptr;
        if (childCopy == nullptr) {
            delete copy;
            return nullptr;
        }
        targetChildren->InsertLast(childCopy);
        // The child takes the document of the new parent, not that of the element it was cloned
        // from.
        childCopy->SetDocument(copy->GetDocument());
    }
    return copy;
}

// Lets the list create elements of its own type only; other types give null. Creation goes through
// the host's factory, as it does for the child list itself.
BaseList2D* RootRenderData::AllocElement(int32_t type)
{
    if (type != kTypeRenderData) return nullptr;
    return GetHost().NewRenderData();
}

} // namespace Tessarine::c4dfile
