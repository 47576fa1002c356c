// The skin's bindings: their record, copies and the rebinding that keeps
// them in step with the objects its weight tags sit on.
#include "sdk/c4dfile/SkinObjectData.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/BitArray.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/JointObjectData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kSkinSource = "source\\c4d_skin";

// Compares the exact type, so a polygon object that answers the joint type is not taken for a
// point object.
bool IsPointObjectType(int32_t type)
{
    return type == 5100 || type == 5101 || type == 5156;
}

// A copy of `count` points in host memory; null for none or when memory
// runs out.
GeVector* CopyPoints(const GeVector* points, int32_t count)
{
    // Null also stands for a failed allocation, so callers test the count first and then read null
    // as out of memory.
    if (points == nullptr || count <= 0) return nullptr;
    auto* copy = static_cast<GeVector*>(HostAlloc(int64_t(count) * int64_t(sizeof(GeVector))));
    if (copy != nullptr) std::memcpy(static_cast<void*>(copy), points, size_t(count) * sizeof(GeVector));
    return copy;
}

// The object list (a link list) as the rebinding walks it.
const LinkListData* ObjectListOf(const GeValue& value)
{
    return static_cast<const LinkListData*>(value.GetCustomData(kLinkListDataId));
}

} // namespace

// The count is set to 0 first, so a refused object gives null and 0 together. The array still
// belongs to the object: callers must not free it, but Rebind writes the bind pose through it.
GeVector* PointsOfObject(BaseObject* object, int32_t& count)
{
    count = 0;
    if (object == nullptr || !IsPointObjectType(object->GetType())) return nullptr;
    count = GetPointCount(object);
    return GetPoints(object);
}

// ---------------------------------------------------------------- bindings

SkinBinding::SkinBinding(SkinBinding&& source) noexcept
    : link(source.link), id(source.id), points(source.points), pointCount(source.pointCount)
{
    // The array destroys the source right after moving from it. Without these resets that
    // destructor would free the link and points the new entry now holds.
    source.link = nullptr;
    source.points = nullptr;
    source.pointCount = 0;
}

SkinBinding::~SkinBinding()
{
    FreePoints();
    delete link;
    link = nullptr;
}

void SkinBinding::FreePoints()
{
    HostFree(points);
    pointCount = 0;
}

// ---------------------------------------------------------------- skin data

SkinObjectData::~SkinObjectData()
{
    m_bindings.Free();
}

// Needs the owner node, since the defaults go into its container. The bind state starts at 1,
// which keeps Rebind from running until it is 0; the bind trigger is not set here, and Rebind
// takes a missing one as a no.
bool SkinObjectData::Init()
{
    if (m_node == nullptr) return false;
    GeContainer& data = m_node->GetDataContainer();
    GeValue pair;
    if (pair.InitType(kCustomFlagPairId)) {
        if (auto* p = static_cast<CustomFlagPair*>(pair.GetCustomData(kCustomFlagPairId))) {
            p->first = 4;
            p->second = -1;
        }
        data.SetValue(kSkinFlagPair, pair);
    }
    data.SetInt32(kSkinStored2000, 0);
    data.SetInt32(kSkinStored2001, 1);
    data.SetFloat(kSkinStored2002, 0.5);
    data.SetInt32(kSkinBindState, 1);
    data.SetInt32(kSkinStored2007, 1);
    data.SetInt32(kSkinStored2008, 0);
    GeValue list;
    list.InitType(kLinkListDataId);
    return m_node->SetParameter(ParameterId(kSkinObjectList), list);
}

bool SkinObjectData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    if (file == nullptr) return false;
    // Level 0 carries no bindings, so nothing is read and the call succeeds.
    if (level <= 0) return true;
    int32_t n = 0;
    if (!file->ReadInt32(n)) return false;
    // Each binding takes at least its id, link record and point count.
    if (int64_t(n) * 20 > file->GetBytesLeft()) {
        file->SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    // Set before the bindings are read, so it stays set when one of them fails.
    m_flags |= kSkinFlagRead;
    for (int32_t i = 0; i < n; ++i) {
        // The binding is read in place inside the array, so after a failure the array still owns
        // the partly read entry and releases it later. The reference holds only until the next
        // Append, which may move the entries.
        if (!m_bindings.Append()) return false;
        SkinBinding& binding = m_bindings[m_bindings.GetCount() - 1];
        binding.link = GeAliasLink::Alloc();
        if (binding.link == nullptr) return false;
        if (!file->ReadUInt32(binding.id) || !binding.link->ReadRecord(*file)) return false;
        if (!file->IsBefore11600()) {
            if (!ReadCountedVectorArray(file, binding.points, &binding.pointCount)) return false;
            continue;
        }
        int32_t count = 0;
        if (!file->ReadInt32(count)) return false;
        // In files before 11600 a count of 0 has no array behind it; reading one here would run
        // into the next binding.
        if (count == 0) continue;
        int32_t stored = 0;
        if (!ReadLegacyVectorArray(file, binding.points, &stored)) return false;
        // The array carries its own length and may be longer than the count, but not shorter:
        // count 8 with 10 stored gives 8 points, with 6 stored it is refused.
        if (count < 0 || stored < count) {
            binding.FreePoints();
            file->SetError(C4D_FILE_BAD_DATA);
            return false;
        }
        binding.pointCount = count;
    }
    return true;
}

// There is no return value, so a failure is reported through the file's error. Writing stops at
// the first binding that fails, and one without a link counts as a failure. Points are written in
// the counted form, which ReadData expects from version 11600 on.
void SkinObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    bool ok = file->WriteInt32(m_bindings.GetCount());
    for (int32_t i = 0; ok && i < m_bindings.GetCount(); ++i) {
        const SkinBinding& binding = m_bindings[i];
        ok = binding.link != nullptr && file->WriteUInt32(binding.id) && binding.link->WriteRecord(*file) &&
             WriteCountedVectorArray(file, binding.points, binding.pointCount);
    }
    if (!ok) file->SetError(C4D_FILE_SHORT_WRITE);
}

bool SkinObjectData::CopyTo(PrivateChunk* destination, int32_t, TransArray* table)
{
    if (destination == this) return true;
    auto* dest = dynamic_cast<SkinObjectData*>(destination);
    // The destination must already belong to a skin node; its old bindings are dropped before the
    // copy starts.
    if (dest == nullptr || dest->m_node == nullptr || dest->m_node->GetType() != kTypeSkin) return false;
    dest->m_bindings.Free();
    dest->m_flags |= kSkinFlagCopied;
    for (int32_t i = 0; i < m_bindings.GetCount(); ++i) {
        const SkinBinding& source = m_bindings[i];
        if (!dest->m_bindings.Append()) return false;
        SkinBinding& copy = dest->m_bindings[dest->m_bindings.GetCount() - 1];
        CopyLinkEntry(copy, source, table);
        // CopyLinkEntry has just copied the source's id, so this must come after it to mark the
        // entry as new.
        copy.id = kLinkEntryNewId;
        // Only a binding with points needs a copy, so null below can only mean that memory ran
        // out.
        if (source.pointCount > 0) {
            copy.points = CopyPoints(source.points, source.pointCount);
            if (copy.points == nullptr) return false;
            copy.pointCount = source.pointCount;
        }
    }
    return true;
}

// Takes the object's present points as its bind pose. An object that is not a point object still
// gets a binding, with a link and no points. When a step after Append fails, the new entry stays
// in the array as far as it was filled.
bool SkinObjectData::AddBinding(BaseObject* object)
{
    int32_t count = 0;
    const GeVector* points = PointsOfObject(object, count);
    if (!m_bindings.Append()) return false;
    SkinBinding& binding = m_bindings[m_bindings.GetCount() - 1];
    binding.id = kLinkEntryNewId;
    binding.link = GeAliasLink::Alloc();
    if (binding.link == nullptr) return false;
    binding.link->SetLink(object);
    if (count > 0) {
        binding.points = CopyPoints(points, count);
        if (binding.points == nullptr) return false;
        binding.pointCount = count;
    }
    return true;
}

bool SkinObjectData::SetParameter(const ParameterId& id, const GeValue&)
{
    // Only the first level of the id counts. Rebind goes by what the container holds at this
    // moment; the value passed in is not looked at.
    const int32_t which = id.GetLevel(0).id;
    if (which != kSkinBindState && which != kSkinBindTrigger) return false;
    Rebind();
    // The owner stores the new value.
    return false;
}

// Works in a fixed order: collect the listed objects, match them with the bindings, drop the
// unmatched bindings, bind the remaining objects, then restore the poses. Matching changes nothing
// yet, it only sets bits.
bool SkinObjectData::Rebind()
{
    if (m_node == nullptr) return false;
    const GeContainer& data = m_node->GetDataContainer();
    // A parameter missing from the container stops the rebinding just like a wrong value: state 0
    // with trigger 1 runs, while the state 1 set by Init does not.
    if (data.GetIndex(kSkinBindState) < 0 || data.GetInt32(kSkinBindState) != 0) return false;
    if (data.GetIndex(kSkinBindTrigger) < 0 || data.GetInt32(kSkinBindTrigger) == 0) return false;

    // The objects carrying the listed weight tags, sorted by address, with
    // duplicates.
    std::vector<BaseObject*> objects;
    const LinkListData* list = ObjectListOf(data.GetValue(kSkinObjectList));
    const int32_t listed = list != nullptr ? list->GetCount() : 0;
    for (int32_t i = 0; i < listed; ++i) {
        BaseList2D* element = list->GetObject(m_node->GetDocument(), i);
        auto* tag = dynamic_cast<BaseTag*>(element);
        // Entries that do not resolve to a weight tag sitting on an object are passed over.
        if (tag == nullptr || tag->GetType() != kTypeWeightTag || tag->GetObject() == nullptr) continue;
        objects.push_back(tag->GetObject());
    }
    // std::less orders unrelated pointers reliably, which plain comparison does not promise. New
    // bindings are appended in this order, not in list order.
    std::stable_sort(objects.begin(), objects.end(), std::less<BaseObject*>());
    // With no object left in the list, the skin gives up all its bindings and has no pose to
    // restore.
    if (objects.empty()) {
        m_bindings.Free();
        return false;
    }

    BitArray keptObjects;
    BitArray keptBindings;
    // A skin without bindings still asks for one bit, so Init is not called with 0. A failure here
    // leaves the bindings unchanged.
    if (!keptObjects.Init(int32_t(objects.size())) || !keptBindings.Init(std::max(m_bindings.GetCount(), 1))) {
        C4D_REPORT_FAILURE(kSkinSource);
        return false;
    }
    for (size_t o = 0; o < objects.size(); ++o) {
        int32_t count = 0;
        PointsOfObject(objects[o], count);
        if (!IsPointObjectType(objects[o]->GetType())) continue;
        for (int32_t b = 0; b < m_bindings.GetCount(); ++b) {
            const SkinBinding& binding = m_bindings[b];
            if (binding.link == nullptr || binding.link->GetLink() != objects[o]) continue;
            // A binding of 8 points stays if its object still has 8, and keeps its old bind pose.
            // If the object now has 12, neither bit is set: the binding goes and the object is
            // bound anew with its present points.
            if (count == binding.pointCount) {
                keptObjects.Set(int32_t(o));
                keptBindings.Set(b);
            }
            // Only the first binding linked to an object is considered.
            break;
        }
    }
    // The bits go by binding index, so they must be used before removals shift the entries.
    for (int32_t b = 0; b < m_bindings.GetCount(); ++b)
        if (keptBindings.Test(b) == 0) m_bindings[b].FreePoints();
    // Runs from the end because RemoveAt moves later entries down; going forward would skip the
    // entry after each removed one.
    for (int32_t b = m_bindings.GetCount() - 1; b >= 0; --b)
        if (m_bindings[b].points == nullptr && !m_bindings.RemoveAt(b)) return false;

    for (size_t o = 0; o < objects.size(); ++o) {
        if (keptObjects.Test(int32_t(o)) != 0 || !IsPointObjectType(objects[o]->GetType())) continue;
        if (!AddBinding(objects[o])) return true;
    }

    // Every bound object back into its bind pose.
    for (int32_t b = 0; b < m_bindings.GetCount(); ++b) {
        const SkinBinding& binding = m_bindings[b];
        auto* target = binding.link != nullptr ? dynamic_cast<BaseObject*>(binding.link->GetLink()) : nullptr;
        int32_t count = 0;
        GeVector* points = PointsOfObject(target, count);
        // The link may no longer lead to a point object, and the copy below needs equally long
        // arrays on both sides. For a binding made just now the copy changes nothing; for a kept
        // one it undoes later point changes.
        if (points == nullptr || count != binding.pointCount) continue;
        std::memcpy(static_cast<void*>(points), binding.points, size_t(count) * sizeof(GeVector));
    }
    return true;
}

} // namespace Tessarine::c4dfile
