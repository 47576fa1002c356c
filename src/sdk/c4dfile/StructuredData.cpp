#include "sdk/c4dfile/StructuredData.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/HyperFile.h"

#include <new>

namespace Tessarine::c4dfile
{

namespace
{

BaseList2D* TargetOf(const GeAliasLink* link) { return link ? link->GetLink() : nullptr; }

bool StructuredDataSameVector(const GeVector& a, const GeVector& b) { return IsEqual(a, b); }

// Two values alike; unlike the value comparison itself, two empty values
// are alike too (a node or item without a value).
bool SameValue(const GeValue& a, const GeValue& b)
{
    if (a.GetStoredType() == ValueEmpty && b.GetStoredType() == ValueEmpty) return true;
    return a.IsEqual(b);
}

// Writes a link, an empty one when there is none.
bool WriteLinkOrEmpty(const GeAliasLink* link, HyperFile& file)
{
    if (link) return link->WriteRecord(file);
    GeAliasLink empty;
    return empty.WriteRecord(file);
}

// The destination's link made to follow the source's (an empty one when
// the source has none); false when memory runs out.
bool CopyLink(const GeAliasLink* source, GeAliasLink*& destination, TransArray* table, bool keepEmpty)
{
    if (!source) {
        if (destination && !keepEmpty) {
            delete destination;
            destination = nullptr;
        } else if (destination) {
            destination->Clear();
        }
        return true;
    }
    if (!destination) {
        destination = GeAliasLink::Alloc();
        if (!destination) return false;
    }
    source->CopyTo(*destination, table);
    return true;
}

} // namespace

// ---- Link tree -------------------------------------------------------------

LinkTreeNode::~LinkTreeNode()
{
    FreeChildren();
    delete link;
    link = nullptr;
}

void LinkTreeNode::FreeChildren()
{
    LinkTreeNode* child = firstChild;
    firstChild = nullptr;
    while (child) {
        LinkTreeNode* following = child->next;
        delete child;
        child = following;
    }
}

GeAliasLink* LinkTreeNode::MakeLink()
{
    if (!link) link = GeAliasLink::Alloc();
    return link;
}

LinkTreeNode* LinkTreeNode::GetLastChild() const
{
    LinkTreeNode* child = firstChild;
    while (child && child->next) child = child->next;
    return child;
}

namespace
{

// A new node after `previous` (or as the first child when null).
LinkTreeNode* AppendNode(LinkTreeNode* parent, LinkTreeNode* previous)
{
    auto* node = new (std::nothrow) LinkTreeNode;
    if (!node) return nullptr;
    node->parent = parent;
    node->previous = previous;
    if (previous)
        previous->next = node;
    else
        parent->firstChild = node;
    return node;
}

} // namespace

LinkTreeNode* LinkTreeNode::AppendChild() { return AppendNode(this, GetLastChild()); }

namespace
{

bool CopyNodeFields(const LinkTreeNode& source, LinkTreeNode& destination, TransArray* table)
{
    destination.id = source.id;
    destination.value32 = source.value32;
    destination.valueU32 = source.valueU32;
    destination.name = source.name;
    if (!source.value.CopyTo(destination.value, table)) return false;
    return CopyLink(source.link, destination.link, table, false);
}

bool CopyChildren(const LinkTreeNode& source, LinkTreeNode& destination, TransArray* table)
{
    LinkTreeNode* previous = nullptr;
    for (const LinkTreeNode* child = source.firstChild; child; child = child->next) {
        LinkTreeNode* copy = AppendNode(&destination, previous);
        if (!copy || !CopyNodeFields(*child, *copy, table) || !CopyChildren(*child, *copy, table)) return false;
        previous = copy;
    }
    return true;
}

bool SameNodes(const LinkTreeNode* a, const LinkTreeNode* b)
{
    for (; a && b; a = a->next, b = b->next) {
        if (a->id != b->id || a->value32 != b->value32 || a->valueU32 != b->valueU32) return false;
        if (a->name.Compare(b->name) != 0 || !SameValue(a->value, b->value)) return false;
        if (TargetOf(a->link) != TargetOf(b->link)) return false;
        if (!SameNodes(a->firstChild, b->firstChild)) return false;
    }
    return a == nullptr && b == nullptr;
}

bool WriteNodes(const LinkTreeNode* node, HyperFile& file)
{
    for (; node; node = node->next) {
        const uint8_t flags = uint8_t((node->firstChild ? 2 : 0) | (node->next ? 1 : 0));
        file.WriteUInt8(flags);
        file.WriteInt64(node->id);
        file.WriteInt32(node->value32);
        file.WriteUInt32(node->valueU32);
        file.WriteString(node->name);
        file.WriteValue(node->value);
        if (!WriteLinkOrEmpty(node->link, file)) return false;
        if (node->firstChild && !WriteNodes(node->firstChild, file)) return false;
    }
    return file.GetError() == 0;
}

bool ReadNodes(LinkTreeNode* parent, HyperFile& file)
{
    if (!file.EnterNesting()) return false;
    bool ok = true;
    LinkTreeNode* previous = parent->GetLastChild();
    for (;;) {
        uint8_t flags = 0;
        if (!file.ReadUInt8(flags)) {
            ok = false;
            break;
        }
        LinkTreeNode* node = AppendNode(parent, previous);
        if (!node) {
            ok = false;
            break;
        }
        previous = node;
        GeAliasLink* link = node->MakeLink();
        if (!file.ReadInt64(node->id) || !file.ReadInt32(node->value32) || !file.ReadUInt32(node->valueU32) ||
            !file.ReadString(node->name) || !file.ReadValue(node->value) || !link || !link->ReadRecord(file)) {
            ok = false;
            break;
        }
        if ((flags & 2) && !ReadNodes(node, file)) {
            ok = false;
            break;
        }
        if (!(flags & 1)) break;
    }
    file.LeaveNesting();
    return ok;
}

} // namespace

LinkTreeData::~LinkTreeData()
{
    delete rootLink;
    rootLink = nullptr;
}

LinkTreeData* LinkTreeData::Alloc()
{
    auto* tree = new (std::nothrow) LinkTreeData;
    if (!tree) return nullptr;
    tree->rootLink = GeAliasLink::Alloc();
    if (!tree->rootLink) {
        delete tree;
        return nullptr;
    }
    return tree;
}

void LinkTreeData::Free(LinkTreeData* tree) { delete tree; }

bool LinkTreeData::CopyTo(LinkTreeData& destination, TransArray* table) const
{
    if (&destination == this) return true;
    destination.settings = settings;
    if (!CopyLink(rootLink, destination.rootLink, table, true)) return false;
    for (int32_t i = 0; i < 4; ++i) destination.values[i] = values[i];
    destination.FreeChildren();
    return CopyChildren(*this, destination, table);
}

bool LinkTreeData::IsEqual(const LinkTreeData* a, const LinkTreeData* b)
{
    if (!a || !b) return false;
    if (!a->settings.IsEqual(b->settings) || TargetOf(a->rootLink) != TargetOf(b->rootLink)) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (a->values[i] != b->values[i]) return false;
    return SameNodes(a->firstChild, b->firstChild);
}

bool LinkTreeData::Write(HyperFile& file) const
{
    file.WriteContainer(settings);
    if (!WriteLinkOrEmpty(rootLink, file)) return false;
    file.WriteBool(firstChild != nullptr);
    if (firstChild) return WriteNodes(firstChild, file);
    return file.GetError() == 0;
}

bool LinkTreeData::Read(HyperFile& file, int32_t)
{
    FreeChildren();
    if (!file.ReadContainer(settings, true)) return false;
    if (!rootLink) rootLink = GeAliasLink::Alloc();
    if (!rootLink || !rootLink->ReadRecord(file)) return false;
    int32_t hasChildren = 0;
    if (!file.ReadBool(hasChildren)) return false;
    return !hasChildren || ReadNodes(this, file);
}

// ---- Linked bitmap record --------------------------------------------------

LinkedBitmapData::~LinkedBitmapData()
{
    delete link;
    link = nullptr;
    delete preview;
    preview = nullptr;
}

LinkedBitmapData* LinkedBitmapData::Alloc() { return new (std::nothrow) LinkedBitmapData; }

void LinkedBitmapData::Free(LinkedBitmapData* record) { delete record; }

bool LinkedBitmapData::CopyTo(LinkedBitmapData& destination, TransArray* table) const
{
    if (&destination == this) return true;
    delete destination.link;
    destination.link = nullptr;
    delete destination.preview;
    destination.preview = nullptr;
    if (link) {
        destination.link = link->Clone(table);
        if (!destination.link) return false;
    }
    if (preview) {
        destination.preview = preview->Clone();
        if (!destination.preview) return false;
    }
    destination.unstored = unstored;
    destination.firstFlag = firstFlag;
    destination.mode = mode;
    destination.setting = setting;
    destination.placement = placement;
    destination.secondFlag = secondFlag;
    destination.name = name;
    destination.scale = scale;
    destination.offset = offset;
    destination.vector = vector;
    for (int32_t i = 0; i < 4; ++i) destination.ranges[i] = ranges[i];
    destination.thirdFlag = thirdFlag;
    destination.extra = extra;
    destination.marker = 0;
    destination.extraInt = extraInt;
    for (int32_t i = 0; i < 4; ++i) destination.extraInts[i] = extraInts[i];
    return true;
}

bool LinkedBitmapData::IsEqual(const LinkedBitmapData* a, const LinkedBitmapData* b)
{
    if (!a || !b) return false;
    const GeMatrix& m = a->placement;
    const GeMatrix& n = b->placement;
    if (a->firstFlag != b->firstFlag || a->mode != b->mode || a->setting != b->setting ||
        !StructuredDataSameVector(m.off, n.off) || !StructuredDataSameVector(m.axis1, n.axis1) || !StructuredDataSameVector(m.axis2, n.axis2) ||
        !StructuredDataSameVector(m.axis3, n.axis3) || a->secondFlag != b->secondFlag || a->name.Compare(b->name) != 0 ||
        a->scale != b->scale || a->offset != b->offset || !StructuredDataSameVector(a->vector, b->vector) ||
        a->thirdFlag != b->thirdFlag || a->extra != b->extra || (a->marker != 0) != (b->marker != 0) ||
        a->extraInt != b->extraInt)
        return false;
    for (int32_t i = 0; i < 4; ++i)
        if (a->ranges[i] != b->ranges[i] || a->extraInts[i] != b->extraInts[i]) return false;
    return TargetOf(a->link) == TargetOf(b->link);
}

bool LinkedBitmapData::Write(HyperFile& file) const
{
    file.WriteBool(firstFlag);
    file.WriteInt32(mode);
    file.WriteInt32(setting);
    file.WriteMatrix(placement);
    file.WriteBool(secondFlag);
    file.WriteString(name);
    file.WriteReal(scale);
    file.WriteReal(offset);
    file.WriteVector(vector);
    file.WriteReal(ranges[0]);
    file.WriteReal(ranges[1]);
    file.WriteReal(ranges[3]);
    file.WriteReal(ranges[2]);
    file.WriteBool(thirdFlag);
    return file.WriteBool(1);
}

bool LinkedBitmapData::Read(HyperFile& file, int32_t level)
{
    setting = 2000;
    placement = GeMatrix();
    secondFlag = 0;
    name = GeString();
    scale = 1.0;
    offset = 0.0;
    vector = GeVector(1.0, 1.0, 1.0);
    ranges[0] = 0.0;
    ranges[1] = 0.0;
    ranges[2] = 1.0;
    ranges[3] = 1.0;
    thirdFlag = 0;
    bool ok = true;
    if (level >= 0) ok = file.ReadBool(firstFlag) && file.ReadInt32(mode);
    if (ok && level >= 1) ok = file.ReadInt32(setting);
    if (ok && level >= 2) ok = file.ReadMatrix(placement);
    if (ok && level >= 3) ok = file.ReadBool(secondFlag);
    if (ok && level >= 4) ok = file.ReadString(name);
    if (level < 4) mode = 1006;
    if (ok && level >= 5) ok = file.ReadReal(scale);
    if (ok && level >= 6) ok = file.ReadReal(offset) && file.ReadVector(vector);
    if (ok && level >= 7) {
        int32_t dropped = 0;
        ok = file.ReadReal(ranges[0]) && file.ReadReal(ranges[1]) && file.ReadReal(ranges[3]) &&
             file.ReadReal(ranges[2]) && file.ReadBool(thirdFlag) && file.ReadBool(dropped);
    }
    return ok;
}

// ---- Grouped item record ---------------------------------------------------

GroupedItemData::~GroupedItemData()
{
    delete link;
    link = nullptr;
}

GroupedItemData* GroupedItemData::Alloc()
{
    auto* record = new (std::nothrow) GroupedItemData;
    if (!record) return nullptr;
    record->link = GeAliasLink::Alloc();
    if (!record->link) {
        delete record;
        return nullptr;
    }
    return record;
}

void GroupedItemData::Free(GroupedItemData* record) { delete record; }

namespace
{

bool SameItem(const GroupedItem& a, const GroupedItem& b)
{
    return a.first == b.first && a.second == b.second && SameValue(a.value, b.value) &&
           StructuredDataSameVector(a.vectors[0], b.vectors[0]) && StructuredDataSameVector(a.vectors[1], b.vectors[1]) &&
           a.last[0] == b.last[0] && a.last[1] == b.last[1];
}

bool SameGroup(const GroupedItemGroup& a, const GroupedItemGroup& b)
{
    if (a.first != b.first || a.second != b.second || !SameValue(a.value, b.value) ||
        !StructuredDataSameVector(a.vectors[0], b.vectors[0]) || !StructuredDataSameVector(a.vectors[1], b.vectors[1]) ||
        a.last[0] != b.last[0] || a.last[1] != b.last[1] || a.items.GetCount() != b.items.GetCount())
        return false;
    for (int32_t i = 0; i < a.items.GetCount(); ++i)
        if (!SameItem(a.items[i], b.items[i])) return false;
    return true;
}

bool WritePairs(const GrowArray<GroupedItemPair>& pairs, HyperFile& file)
{
    file.WriteInt32(pairs.GetCount());
    for (int32_t i = 0; i < pairs.GetCount(); ++i) {
        file.WriteInt32(pairs[i].first);
        file.WriteInt32(pairs[i].second);
    }
    return file.GetError() == 0;
}

bool ReadPairs(GrowArray<GroupedItemPair>& pairs, HyperFile& file)
{
    pairs.Clear();
    int32_t count = 0;
    if (!file.ReadInt32(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        GroupedItemPair* pair = pairs.Append();
        if (!pair || !file.ReadInt32(pair->first) || !file.ReadInt32(pair->second)) return false;
    }
    return true;
}

} // namespace

bool GroupedItemData::CopyTo(GroupedItemData& destination, TransArray* table) const
{
    if (&destination == this) return true;
    if (!destination.groups.Resize(groups.GetCount())) return false;
    for (int32_t g = 0; g < groups.GetCount(); ++g) {
        const GroupedItemGroup& from = groups[g];
        GroupedItemGroup& to = destination.groups[g];
        to.first = from.first;
        to.second = from.second;
        if (!from.value.CopyTo(to.value, table)) return false;
        to.vectors[0] = from.vectors[0];
        to.vectors[1] = from.vectors[1];
        to.last[0] = from.last[0];
        to.last[1] = from.last[1];
        if (!to.items.Resize(from.items.GetCount())) return false;
        for (int32_t i = 0; i < from.items.GetCount(); ++i) {
            const GroupedItem& a = from.items[i];
            GroupedItem& b = to.items[i];
            b.first = a.first;
            b.second = a.second;
            if (!a.value.CopyTo(b.value, table)) return false;
            b.vectors[0] = a.vectors[0];
            b.vectors[1] = a.vectors[1];
            b.last[0] = a.last[0];
            b.last[1] = a.last[1];
        }
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (!destination.pairs[k].Resize(pairs[k].GetCount())) return false;
        for (int32_t i = 0; i < pairs[k].GetCount(); ++i) destination.pairs[k][i] = pairs[k][i];
    }
    for (int32_t i = 0; i < 2; ++i) destination.ints[i] = ints[i];
    for (int32_t i = 0; i < 3; ++i) destination.vectors[i] = vectors[i];
    for (int32_t i = 0; i < 7; ++i) destination.moreInts[i] = moreInts[i];
    for (int32_t i = 0; i < 4; ++i) destination.closing[i] = closing[i];
    if (!selections[0].CopyTo(destination.selections[0]) || !selections[1].CopyTo(destination.selections[1]))
        return false;
    destination.settings = settings;
    return CopyLink(link, destination.link, table, true);
}

bool GroupedItemData::IsEqual(const GroupedItemData* a, const GroupedItemData* b)
{
    if (!a || !b) return true;
    for (int32_t i = 0; i < 2; ++i)
        if (a->ints[i] != b->ints[i]) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!StructuredDataSameVector(a->vectors[i], b->vectors[i])) return false;
    for (int32_t i = 0; i < 7; ++i)
        if (a->moreInts[i] != b->moreInts[i]) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (a->closing[i] != b->closing[i]) return false;
    if (!BaseSelect::IsEqual(&a->selections[0], &b->selections[0]) ||
        !BaseSelect::IsEqual(&a->selections[1], &b->selections[1]))
        return false;
    if (!a->settings.IsEqual(b->settings) || TargetOf(a->link) != TargetOf(b->link)) return false;
    if (a->groups.GetCount() != b->groups.GetCount()) return false;
    for (int32_t g = 0; g < a->groups.GetCount(); ++g)
        if (!SameGroup(a->groups[g], b->groups[g])) return false;
    for (int32_t k = 0; k < 2; ++k) {
        if (a->pairs[k].GetCount() != b->pairs[k].GetCount()) return false;
        for (int32_t i = 0; i < a->pairs[k].GetCount(); ++i)
            if (a->pairs[k][i].first != b->pairs[k][i].first || a->pairs[k][i].second != b->pairs[k][i].second)
                return false;
    }
    return true;
}

bool GroupedItemData::Write(HyperFile& file) const
{
    file.WriteInt32(groups.GetCount());
    file.WriteInt32(ints[1]);
    for (int32_t i = 0; i < 3; ++i) file.WriteInt32(moreInts[i]);
    for (int32_t i = 0; i < 3; ++i) file.WriteVector(vectors[i]);
    for (int32_t i = 3; i < 7; ++i) file.WriteInt32(moreInts[i]);
    if (!selections[0].WriteRangeList(file) || !selections[1].WriteRangeList(file)) return false;
    for (int32_t g = 0; g < groups.GetCount(); ++g) {
        const GroupedItemGroup& group = groups[g];
        file.WriteInt32(group.first);
        file.WriteInt32(group.second);
        file.WriteVector(group.vectors[0]);
        file.WriteVector(group.vectors[1]);
        file.WriteInt32(group.last[0]);
        file.WriteInt32(group.last[1]);
        file.WriteReal(0.0);
        file.WriteValue(group.value);
        file.WriteInt32(group.items.GetCount());
        for (int32_t i = 0; i < group.items.GetCount(); ++i) {
            const GroupedItem& item = group.items[i];
            file.WriteInt32(item.first);
            file.WriteInt32(item.second);
            file.WriteVector(item.vectors[0]);
            file.WriteVector(item.vectors[1]);
            file.WriteInt32(item.last[0]);
            file.WriteInt32(item.last[1]);
            file.WriteValue(item.value);
        }
    }
    for (int32_t i = 0; i < 4; ++i) file.WriteInt32(closing[i]);
    WritePairs(pairs[0], file);
    WritePairs(pairs[1], file);
    if (!WriteLinkOrEmpty(link, file)) return false;
    return file.WriteContainer(settings);
}

bool GroupedItemData::Read(HyperFile& file, int32_t level)
{
    groups.Clear();
    int32_t count = 0;
    if (!file.ReadInt32(count) || !file.ReadInt32(ints[1])) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!file.ReadInt32(moreInts[i])) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!file.ReadVector(vectors[i])) return false;
    for (int32_t i = 3; i < 7; ++i)
        if (!file.ReadInt32(moreInts[i])) return false;
    if (!selections[0].ReadRangeList(file) || !selections[1].ReadRangeList(file)) return false;
    if (count < 0) return false;
    for (int32_t g = 0; g < count; ++g) {
        GroupedItemGroup* group = groups.Append();
        if (!group) return false;
        double dropped = 0.0;
        int32_t items = 0;
        if (!file.ReadInt32(group->first) || !file.ReadInt32(group->second) || !file.ReadVector(group->vectors[0]) ||
            !file.ReadVector(group->vectors[1]) || !file.ReadInt32(group->last[0]) ||
            !file.ReadInt32(group->last[1]) || !file.ReadReal(dropped) || !file.ReadValue(group->value) ||
            !file.ReadInt32(items) || items < 0)
            return false;
        for (int32_t i = 0; i < items; ++i) {
            GroupedItem* item = group->items.Append();
            if (!item || !file.ReadInt32(item->first) || !file.ReadInt32(item->second) ||
                !file.ReadVector(item->vectors[0]) || !file.ReadVector(item->vectors[1]) ||
                !file.ReadInt32(item->last[0]) || !file.ReadInt32(item->last[1]) || !file.ReadValue(item->value))
                return false;
        }
    }
    if (level >= 1)
        for (int32_t i = 0; i < 4; ++i)
            if (!file.ReadInt32(closing[i])) return false;
    if (level >= 2 && (!ReadPairs(pairs[0], file) || !ReadPairs(pairs[1], file))) return false;
    if (level >= 3) {
        if (!link) link = GeAliasLink::Alloc();
        if (!link || !link->ReadRecord(file) || !file.ReadContainer(settings, true)) return false;
    }
    return true;
}

// ---- Custom data operations ------------------------------------------------

namespace
{

template <class T> T* AsRecord(void* object) { return static_cast<T*>(object); }
template <class T> const T* AsRecord(const void* object) { return static_cast<const T*>(object); }

template <class T> void* CreateRecord() { return T::Alloc(); }
template <class T> void ReleaseRecord(void* object) { T::Free(AsRecord<T>(object)); }
template <class T> int32_t CopyRecord(const void* source, void* destination, TransArray* table)
{
    if (!source || !destination) return 0;
    return AsRecord<T>(source)->CopyTo(*AsRecord<T>(destination), table);
}
template <class T> int32_t CompareRecord(const void* first, const void* second)
{
    return T::IsEqual(AsRecord<T>(first), AsRecord<T>(second));
}
template <class T> int32_t ReadRecord(void* object, HyperFile& file, int32_t level)
{
    return object && AsRecord<T>(object)->Read(file, level);
}
template <class T> int32_t WriteRecord(const void* object, HyperFile& file)
{
    return object && AsRecord<T>(object)->Write(file);
}

template <class T> CustomDataType RecordType(int32_t id)
{
    return CustomDataType{id,           CreateRecord<T>, ReleaseRecord<T>, CopyRecord<T>,
                          CompareRecord<T>, ReadRecord<T>, WriteRecord<T>};
}

} // namespace

CustomDataType LinkTreeDataType() { return RecordType<LinkTreeData>(kLinkTreeDataId); }
CustomDataType LinkedBitmapDataType() { return RecordType<LinkedBitmapData>(kLinkedBitmapDataId); }
CustomDataType GroupedItemDataType() { return RecordType<GroupedItemData>(kGroupedItemDataId); }

} // namespace Tessarine::c4dfile
