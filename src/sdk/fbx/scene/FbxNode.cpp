// Node hierarchy, attributes, materials, targets, character links and pending
// child names, plus construction, copy and teardown. Every relation is a
// connection on the root property; walks over subtrees use explicit stacks so
// that deep trees need no deep call stack.

#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxPose.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxNode, Node);

namespace {

// Children, attributes and materials are all sources of the same root property. These queries pick
// them apart by class, so an index given to a lookup counts within one kind: material 0 is the
// first material, however many children are connected before it.
FbxObjectQuery NodeQuery() { return FbxObjectQuery::ObjectType(FbxNode::StaticClassId()); }
FbxObjectQuery AttributeQuery() { return FbxObjectQuery::ObjectType(FbxNodeAttribute::StaticClassId()); }
FbxObjectQuery MaterialQuery()
{
    return FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::SurfaceMaterial));
}

FbxNodeAttribute* AsAttribute(FbxObject* object)
{
    return (object && object->Is(FbxNodeAttribute::StaticClassId())) ? static_cast<FbxNodeAttribute*>(object) : nullptr;
}

bool IsGeometryCode(int32_t code)
{
    switch (code) {
    case 4:
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 16:
    case 19:
    case 21:
        return true;
    default:
        return false;
    }
}

// A geometry attribute: one of the geometry codes, of the geometry class or a class derived from it.
bool IsGeometryAttribute(const FbxNodeAttribute* attribute)
{
    // The class test matters as much as the code: GetGeometry casts to FbxGeometry without a
    // further check on the strength of this answer. An attribute with a geometry code but another
    // class is turned down here.
    return attribute != nullptr && IsGeometryCode(attribute->GetAttributeType())
           && attribute->Is(FbxRegisteredClassId(FbxClassRow::Geometry));
}

} // namespace

FbxNode* FbxNode::Cast(FbxObject* object)
{
    return (object && object->Is(StaticClassId())) ? static_cast<FbxNode*>(object) : nullptr;
}

const FbxNode* FbxNode::Cast(const FbxObject* object)
{
    return (object && object->Is(StaticClassId())) ? static_cast<const FbxNode*>(object) : nullptr;
}

FbxNode::FbxNode(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

// Frees the character links without telling the characters. Letting go of them is Teardown's job,
// which has normally emptied the list before this runs.
FbxNode::~FbxNode()
{
    delete mTransformRecord;
    mTransformRecord = nullptr;
    mCharacterLinks.Free();
    ClearPendingChildNames();
    mPivotSets.Destruct();
}

// ---- construction, copy and teardown -----------------------------------------------------------

void FbxNode::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mCullingType = CullingOff;
    mLegacyModel = false;
    mPivotSets.SetOwner(this);
    // A node made from a source skips these two defaults; a node made from scratch starts with
    // reset pivot sets and visibility 1.0.
    if (cloneSource == nullptr) {
        mPivotSets.Reset();
        if (Visibility.IsValid()) Visibility.Set(1.0);
    }
    mShadingMode = 3;
}

// Copies the node's own state first and the base object's last. A source of another class changes
// nothing, which also makes the cast below valid. Pivot set 0 goes through its named accessors,
// set 1 mostly slot by slot.
FbxObject& FbxNode::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    const FbxNode& source = static_cast<const FbxNode&>(other);
    mPostTargetRotation = source.mPostTargetRotation;
    mUpTargetRotation = source.mUpTargetRotation;
    SetVisibility(source.GetVisibility());
    mShadingMode = source.mShadingMode;

    AssignPivotRotationOffset(0, source.PivotRotationOffset(0));
    AssignPivotRotationPivot(0, source.PivotRotationPivot(0));
    SetPreRotation(0, source.PivotPreRotation(0));
    AssignPivotPostRotation(0, source.PivotPostRotation(0));
    AssignPivotScalingOffset(0, source.PivotScalingOffset(0));
    AssignPivotScalingPivot(0, source.PivotScalingPivot(0));
    SetGeometricTranslation(0, source.GetGeometricTranslation(0));
    SetGeometricRotation(0, source.GetGeometricRotation(0));
    SetGeometricScaling(0, source.GetGeometricScaling(0));
    SetQuaternionInterpolation(0, source.GetQuaternionInterpolation(0));

    const FbxPivotSet& sourceSet1 = source.mPivotSets.GetForReadOnly(1);
    // Counts from RotationOffset to ScalingPivot, both included, so the slot numbers between them
    // must be consecutive. A new pivot slot outside that range would not be copied for set 1.
    for (int slot = FbxPivotSet::RotationOffset; slot <= FbxPivotSet::ScalingPivot; ++slot) {
        StorePivotVector(1, slot, sourceSet1.ReadSlot(slot), false);
    }
    SetGeometricTranslation(1, source.GetGeometricTranslation(1));
    SetGeometricRotation(1, source.GetGeometricRotation(1));
    SetGeometricScaling(1, source.GetGeometricScaling(1));
    StorePivotScalar(1, false, source.GetQuaternionInterpolation(1));

    // A source without a record stands for the default transform settings. The node then drops its
    // own record, so GetTransformRecord answers the defaults here too; keeping the old record
    // would leave settings the source does not have.
    if (source.mTransformRecord != nullptr) {
        WritableTransformRecord().Assign(*source.mTransformRecord);
    } else {
        delete mTransformRecord;
        mTransformRecord = nullptr;
    }
    mCullingType = source.mCullingType;
    FbxObject::Copy(other);
    return *this;
}

// The targets are cloned along with the node, so the clone aims at copies and not at the
// originals. Each target is cloned by itself: a node serving as both look-at and up-vector target
// gives two copies. Attributes are cloned in index order, which keeps their order of connection.
// Null when the node itself cannot be cloned.
FbxNode* FbxNode::CloneWithTargetsAndAttributes() const
{
    FbxNode* clone = Cast(Clone(0, nullptr, nullptr));
    if (clone == nullptr) return nullptr;
    if (FbxNode* target = GetLookAtTarget()) clone->AssignLookAtTarget(Cast(target->Clone(0, nullptr, nullptr)));
    if (FbxNode* target = GetUpVectorTarget()) clone->AssignUpVectorTarget(Cast(target->Clone(0, nullptr, nullptr)));
    const int32_t count = AttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        if (attribute == nullptr) continue;
        if (FbxNodeAttribute* copy = AsAttribute(attribute->Clone(0, nullptr, nullptr))) clone->AddNodeAttribute(copy);
    }
    return clone;
}

void FbxNode::Teardown(bool recursive)
{
    // Every character entry that holds this node lets go of it, so no character keeps a pointer to a destroyed
    // node. While everything is destroyed at once the characters may already be gone and are left alone.
    if (!IsTeardownSuspended()) {
        for (int32_t i = 0; i < mCharacterLinks.GetCount(); ++i) {
            const FbxCharacterBackReference& link = mCharacterLinks[i];
            if (link.character != nullptr) link.character->ReleaseNode(this, link.linkType, link.nodeId, link.subId);
        }
    }
    mCharacterLinks.Free();
    // Poses keep the node as an entry: it leaves every pose that holds it.
    FbxPose::RemoveNodeFromPoses(this);
    ClearPendingChildNames();
    // The base teardown goes last, once the character links, poses and pending names no longer
    // refer to the node.
    FbxObject::Teardown(recursive);
}

void FbxNode::ClearPendingChildNames() { mPendingChildNames.DeleteAll(); }

// The type comes from the node's attribute; a node without one reports "Null". GetTypeFlags
// follows the same rule.
const char* FbxNode::GetTypeName() const
{
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeName() : "Null";
}

void FbxNode::GetTypeFlags(FbxStringList& out) const
{
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    if (attribute) attribute->GetTypeFlags(out);
    else out.Add("Null");
}

// ---- transform record ----------------------------------------------------------------------------

const FbxNodeTransformRecord& FbxNode::GetTransformRecord() const
{
    // One shared constant record serves the nodes that have none of their own, so reading settings
    // allocates nothing. A node gets its own record from WritableTransformRecord.
    static const FbxNodeTransformRecord kDefaults;
    return mTransformRecord != nullptr ? *mTransformRecord : kDefaults;
}

// Creates the record on first use, with default values. The write count goes up each time the
// record is handed out, whether or not the caller then changes a value, so code that only reads
// should take GetTransformRecord instead.
FbxNodeTransformRecord& FbxNode::WritableTransformRecord()
{
    if (mTransformRecord == nullptr) mTransformRecord = new FbxNodeTransformRecord();
    ++mTransformRecordWrites;
    return *mTransformRecord;
}

// ---- kept answers --------------------------------------------------------------------------------

int32_t FbxNode::DirectChildCount() const
{
    // A kept count is good only while the kernel generation equals the one it was stored under and
    // its valid bit is set. The count, the children and the default attribute share the generation
    // but have a bit each, so one can be kept without the others.
    ReadCache& cache = mReadCache;
    uint64_t now = FbxKernelGeneration::Current();
    if (cache.generation == now && (cache.valid & KeptCount) != 0) return cache.childCount;
    int32_t count = 0;
    // The query may itself advance the generation, and an answer read across such a change must
    // not be kept. Example: now is 100 and the query moves it to 101; the first answer is not
    // kept, now becomes 101, and a second read that ends at 101 is stored. If the generation moves
    // again, the second count is returned without being kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        count = RootProperty().GetSrcObjectCountMatching(NodeQuery());
        const uint64_t after = FbxKernelGeneration::Current();
        if (after == now) {
            KeepAt(now);
            cache.childCount = count;
            cache.valid |= KeptCount;
            break;
        }
        now = after;
    }
    return count;
}

// Answers from a kept run of children that starts at index 0 and has no gaps: cache.children holds
// keptChildren entries. An index inside the run costs no query; other indexes are read from the
// connections, with the same two attempts as in DirectChildCount.
FbxNode* FbxNode::ChildAt(int32_t index) const
{
    ReadCache& cache = mReadCache;
    uint64_t now = FbxKernelGeneration::Current();
    if (cache.generation == now && (cache.valid & KeptChildren) != 0 && index >= 0 && index < cache.keptChildren) {
        return cache.children[index];
    }
    FbxNode* child = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        child = const_cast<FbxNode*>(Cast(RootProperty().GetSrcObjectMatching(NodeQuery(), index)));
        const uint64_t after = FbxKernelGeneration::Current();
        if (after != now) {
            now = after;
            continue;
        }
        KeepAt(now);
        // No run is kept for this generation yet, so it starts again empty and in the inline
        // array. Entries from an earlier generation may point to nodes that have since gone.
        if ((cache.valid & KeptChildren) == 0) {
            mKeptChildren.clear();
            cache.keptChildren = 0;
            cache.children = mInlineChildren;
            cache.valid |= KeptChildren;
        }
        // Only the next index extends the kept run; answers past it are not kept.
        if (index >= 0 && index == cache.keptChildren && index < INT32_MAX) {
            // Asking for 0, 1, 2 in turn keeps all three, while asking for 5 first keeps nothing.
            // A null answer is kept as well: with three children, index 3 asked after 0 to 2
            // stores null, so keptChildren can exceed the child count by then.
            if (index < kInlineChildren) {
                mInlineChildren[index] = child;
            } else {
                // The run has outgrown the inline array. Its entries are copied to the vector
                // first, so that cache.children still points to one unbroken array starting at
                // child 0.
                if (index == kInlineChildren) mKeptChildren.assign(mInlineChildren, mInlineChildren + kInlineChildren);
                mKeptChildren.push_back(child);
                // Taken again after every push_back, because the vector may have moved its storage
                // and the old pointer would dangle.
                cache.children = mKeptChildren.data();
            }
            ++cache.keptChildren;
        }
        break;
    }
    return child;
}

// Gives the default attribute and its index together. The index starts at -1, so an invalid
// property or a refused notification leaves -1 and null. An index of 0 or more can still come with
// a null attribute, when no attribute is connected at that position.
FbxNodeAttribute* FbxNode::DefaultAttribute(int32_t* index) const
{
    *index = -1;
    const FbxObjectProperty& property = DefaultAttributeIndex;
    if (!property.IsValid()) return nullptr;
    ReadCache& cache = mReadCache;
    const uint64_t now = FbxKernelGeneration::Current();
    // The table and slot are compared besides the generation, so an answer kept for one property
    // storage is not used once the property refers to another.
    const bool kept = cache.generation == now && (cache.valid & KeptAttribute) != 0
                      && cache.attributeIndexTable == property.GetTable()
                      && cache.attributeIndexSlot == property.GetIndex();
    // The notification goes to the owner on every read, kept or not, as a read of the property does; a refusal
    // answers no index. The owner of the table is part of the kept state (setting it advances the count).
    if (kept) {
        if (cache.ownerNotifies && !property.NotifyGetTo(mKeptOwner)) return nullptr;
    } else if (!property.NotifyGetTo(property.GetOwnerObject())) {
        return nullptr;
    }
    // The notification above may have run code that changed the scene, so the generation is
    // compared a second time. If it moved, the kept answer is dropped in favour of a fresh read.
    if (kept && FbxKernelGeneration::Current() == now) {
        *index = mKeptDefaultIndex;
        return cache.attribute;
    }
    return ReadDefaultAttribute(index);
}

// Reads the index and looks up its attribute without sending a get notification, since
// DefaultAttribute has done so already. Index and attribute are kept together, and only when the
// generation stood still during the read; otherwise the second reading is returned unkept.
FbxNodeAttribute* FbxNode::ReadDefaultAttribute(int32_t* index) const
{
    const FbxObjectProperty& property = DefaultAttributeIndex;
    ReadCache& cache = mReadCache;
    uint64_t now = FbxKernelGeneration::Current();
    int32_t read = -1;
    FbxNodeAttribute* attribute = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        read = -1;
        // A failed read may have left something in the variable, so it is put back to -1, which
        // also skips the attribute lookup.
        if (!property.ReadValue(&read, kFbxInt32Type)) read = -1;
        attribute = read >= 0 ? AsAttribute(RootProperty().GetSrcObjectMatching(AttributeQuery(), read)) : nullptr;
        const uint64_t after = FbxKernelGeneration::Current();
        if (after == now) {
            KeepAt(now);
            FbxObject* owner = property.GetOwnerObject();
            cache.attributeIndexTable = property.GetTable();
            cache.attributeIndexSlot = property.GetIndex();
            // A plain node answers a get notification yes without doing anything (its PropertyNotify acts on
            // writes only): a kept read need not send it. Any other owner gets it on every read.
            cache.ownerNotifies =
                    owner != nullptr && owner->GetObjectFlags(FlagPropertyNotify) && typeid(*owner) != typeid(FbxNode);
            cache.attribute = attribute;
            cache.valid |= KeptAttribute;
            mKeptOwner = owner;
            mKeptDefaultIndex = read;
            break;
        }
        now = after;
    }
    *index = read;
    return attribute;
}

// ---- hierarchy -----------------------------------------------------------------------------------

FbxNode* FbxNode::GetParent() { return Cast(RootProperty().GetDstObjectMatching(NodeQuery(), 0)); }

const FbxNode* FbxNode::GetParent() const { return Cast(RootProperty().GetDstObjectMatching(NodeQuery(), 0)); }

// Moves the node below this one, taking it from its former parent if it has one. False for null,
// for a move that would close a loop, and when the connection is refused.
bool FbxNode::AddChild(FbxNode* node)
{
    if (node == nullptr) return false;
    // A node may not hang below itself or below one of its descendants: the tree would become a loop. A node
    // without children can only be its own ancestor, which keeps building a tree from the top cheap.
    if (node == this) return false;
    if (node->GetChildCount() > 0) {
        // Example: with A above B above C, adding A to C walks from B to A, meets the node being
        // added and refuses.
        for (const FbxNode* at = GetParent(); at != nullptr; at = at->GetParent()) {
            if (at == node) return false;
        }
    }
    // The old connection is cut first because GetParent takes the first node it finds; with both
    // in place the old parent could still answer. If the new connection is then refused, the node
    // has no parent.
    if (FbxNode* parent = node->GetParent()) parent->RootProperty().DisconnectSrcObject(node);
    return RootProperty().ConnectSrcObject(node, 0);
}

// Only disconnects; the node is not destroyed. The argument comes back whether or not it was a
// child, so the result does not tell if anything was removed.
FbxNode* FbxNode::RemoveChild(FbxNode* node)
{
    if (node != nullptr) RootProperty().DisconnectSrcObject(node);
    return node;
}

// With recursive set, adds up the direct child counts of this node and its descendants, which
// leaves this node out. Example: two children, one of them with three children, give 2 + 3 + 0 =
// 5.
int32_t FbxNode::CountChildren(bool recursive) const
{
    const int32_t direct = DirectChildCount();
    if (!recursive) return direct;
    int64_t total = 0;
    std::vector<const FbxNode*> pending{this};
    while (!pending.empty()) {
        const FbxNode* node = pending.back();
        pending.pop_back();
        const int32_t count = node->DirectChildCount();
        total += count;
        // Going up from index 0 fills the kept run of each visited node, so a later walk can be
        // answered without queries.
        for (int32_t i = 0; i < count; ++i) {
            if (const FbxNode* child = node->ChildAt(i)) pending.push_back(child);
        }
    }
    // The sum is 64-bit and is capped here, so a huge tree gives INT32_MAX and not a negative
    // number.
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Depth first, a child before its own children and those before its next sibling. With children B
// and X, where B has a child X too, the recursive search finds the X below B first. Without
// recursive the stack holds just the first level. Names must match exactly, letter case included.
FbxNode* FbxNode::FindChildByName(const char* name, bool recursive, bool initialName) const
{
    if (name == nullptr) return nullptr;
    const FbxObjectQuery query = NodeQuery();
    struct Level {
        const FbxNode* node;
        int32_t next;
    };
    std::vector<Level> stack{{this, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        FbxNode* child = Cast(level.node->RootProperty().GetSrcObjectMatching(query, level.next));
        if (child == nullptr) {
            stack.pop_back();
            continue;
        }
        // Must come before the push_back below: that may move the stack's storage, and level
        // refers into it.
        ++level.next;
        const char* childName = initialName ? child->GetInitialName() : child->GetName();
        if (childName != nullptr && std::strcmp(childName, name) == 0) return child;
        if (recursive) stack.push_back({child, 0});
    }
    return nullptr;
}

// ---- attributes ----------------------------------------------------------------------------------

int32_t FbxNode::AttributeCount() const { return RootProperty().GetSrcObjectCountMatching(AttributeQuery()); }

FbxNodeAttribute* FbxNode::GetNodeAttributeByIndex(int32_t index)
{
    if (index < 0) return nullptr;
    return AsAttribute(RootProperty().GetSrcObjectMatching(AttributeQuery(), index));
}

const FbxNodeAttribute* FbxNode::GetNodeAttributeByIndex(int32_t index) const
{
    if (index < 0) return nullptr;
    return AsAttribute(RootProperty().GetSrcObjectMatching(AttributeQuery(), index));
}

// The stored index is returned even when no attribute is connected there.
int32_t FbxNode::GetDefaultAttributeIndex() const
{
    int32_t index = -1;
    DefaultAttribute(&index);
    return index;
}

// Accepts 0 to AttributeCount() - 1. A refused index, -1 included, leaves the stored one as it
// was; RemoveNodeAttributeByIndex relies on this.
bool FbxNode::SetDefaultAttributeIndex(int32_t index, FbxErrorState* error)
{
    if (error) error->Clear();
    if (index < 0 || index >= AttributeCount()) {
        if (error) error->SetError(FbxErrorState::IndexOutOfRange, "Index out of range");
        return false;
    }
    DefaultAttributeIndex.Set(index);
    return true;
}

int32_t FbxNode::GetAttributeIndex(const FbxNodeAttribute* attribute, FbxErrorState* error) const
{
    if (error) error->Clear();
    if (attribute == nullptr) {
        if (error) error->SetError(FbxErrorState::InvalidParameter, "Invalid parameter");
        return -1;
    }
    // From the last towards the first: with one attribute connected twice, the last connection is found.
    for (int32_t i = AttributeCount() - 1; i >= 0; --i) {
        if (GetNodeAttributeByIndex(i) == attribute) return i;
    }
    if (error) error->SetError(FbxErrorState::UnknownError, "Cannot find node attribute");
    return -1;
}

// An attribute already connected just becomes the default: the others stay and the result is null.
// Otherwise the new attribute replaces them all. The former default is disconnected and returned
// for the caller to deal with, and the rest are destroyed. Example: A, B, C with default 1, given
// D, destroys C and A, returns B and leaves D at index 0. A null attribute empties the node.
FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* attribute)
{
    if (attribute != nullptr) {
        const int32_t existing = GetAttributeIndex(attribute);
        if (existing >= 0) {
            SetDefaultAttributeIndex(existing);
            return nullptr;
        }
    }
    const int32_t defaultIndex = GetDefaultAttributeIndex();
    FbxNodeAttribute* former = nullptr;
    // Runs from the last to the first because a disconnect moves later attributes down. In this
    // order i still means the position that defaultIndex was read against.
    for (int32_t i = AttributeCount() - 1; i >= 0; --i) {
        FbxNodeAttribute* old = GetNodeAttributeByIndex(i);
        if (old == nullptr) continue;
        RootProperty().DisconnectSrcObject(old);
        if (i == defaultIndex) former = old;
        else old->Destroy(false);
    }
    if (attribute != nullptr && RootProperty().ConnectSrcObject(attribute, 0)) SetDefaultAttributeIndex(0);
    return former;
}

// False for null, for an attribute already on the node and for a refused connection. Those
// refusals do not touch the error state, which is passed on only to the setting of the default
// index.
bool FbxNode::AddNodeAttribute(FbxNodeAttribute* attribute, FbxErrorState* error)
{
    if (attribute == nullptr || GetAttributeIndex(attribute) >= 0) return false;
    if (!RootProperty().ConnectSrcObject(attribute, 0)) return false;
    // A default already stored is kept, so adding an attribute does not change which one the node
    // shows.
    if (GetDefaultAttributeIndex() < 0) SetDefaultAttributeIndex(0, error);
    return true;
}

FbxNodeAttribute* FbxNode::RemoveNodeAttributeByIndex(int32_t index)
{
    FbxNodeAttribute* attribute = GetNodeAttributeByIndex(index);
    if (attribute == nullptr) return nullptr;
    RootProperty().DisconnectSrcObject(attribute);
    const int32_t defaultIndex = GetDefaultAttributeIndex();
    // Keeps the default on the same attribute where possible. Default 2, removing 0: it becomes 1,
    // the same attribute at its new position. Default 2, removing 2: it becomes 1, the attribute
    // before. Default 0, removing 0: -1 is refused, the index stays 0 and the next attribute takes
    // over.
    if (index <= defaultIndex) SetDefaultAttributeIndex(defaultIndex - 1);
    return attribute;
}

// The attribute is disconnected but not destroyed. Null means it was null or not on this node.
FbxNodeAttribute* FbxNode::RemoveNodeAttribute(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr) return nullptr;
    const int32_t index = GetAttributeIndex(attribute);
    return index >= 0 ? RemoveNodeAttributeByIndex(index) : nullptr;
}

// Without searchAll just the default attribute is tried. With it, a default geometry of the code
// has priority, then the attributes are searched in index order. The caller's class must fit as
// well as the code.
FbxNodeAttribute* FbxNode::FindTypedAttribute(int32_t typeCode, const FbxClassHandle& classId, bool searchAll) const
{
    const FbxNodeAttribute* found = nullptr;
    const FbxNodeAttribute* byDefault = GetNodeAttribute();
    if (!searchAll) {
        if (byDefault && byDefault->GetAttributeType() == typeCode && byDefault->Is(classId)) found = byDefault;
        return const_cast<FbxNodeAttribute*>(found);
    }
    // The default attribute as a geometry first; a geometry of the code but of another class ends the search.
    if (IsGeometryAttribute(byDefault) && byDefault->GetAttributeType() == typeCode) {
        return byDefault->Is(classId) ? const_cast<FbxNodeAttribute*>(byDefault) : nullptr;
    }
    const int32_t count = AttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        if (attribute == nullptr || attribute->GetAttributeType() != typeCode) continue;
        // The first attribute with the code decides: if its class does not fit, the answer is null
        // and later attributes with the same code are not tried.
        return attribute->Is(classId) ? const_cast<FbxNodeAttribute*>(attribute) : nullptr;
    }
    return nullptr;
}

// Looks at the default attribute only. A geometry connected at another index gives null here.
FbxGeometry* FbxNode::GetGeometry()
{
    FbxNodeAttribute* attribute = GetNodeAttribute();
    return IsGeometryAttribute(attribute) ? static_cast<FbxGeometry*>(attribute) : nullptr;
}

// ---- materials -----------------------------------------------------------------------------------

int32_t FbxNode::AttachMaterial(FbxObject* material)
{
    RootProperty().ConnectSrcObject(material, 0);
    return GetMaterialCount() - 1;
}

bool FbxNode::RemoveMaterial(FbxObject* material) { return RootProperty().DisconnectSrcObject(material); }

void FbxNode::RemoveAllMaterials()
{
    const FbxObjectQuery query = MaterialQuery();
    // Last to first, since a disconnect moves the later materials down by one; counting up would
    // skip every second material. The materials are disconnected, not destroyed.
    for (int32_t i = RootProperty().GetSrcObjectCountMatching(query) - 1; i >= 0; --i) {
        if (FbxObject* material = RootProperty().GetSrcObjectMatching(query, i))
            RootProperty().DisconnectSrcObject(material);
    }
}

int32_t FbxNode::GetMaterialCount() const { return RootProperty().GetSrcObjectCountMatching(MaterialQuery()); }

FbxObject* FbxNode::GetMaterial(int32_t index) const
{
    if (index < 0) return nullptr;
    return RootProperty().GetSrcObjectMatching(MaterialQuery(), index);
}

// With several materials of one name the lowest index wins; -1 for null or an unknown name.
int32_t FbxNode::GetMaterialIndex(const char* name) const
{
    if (name == nullptr) return -1;
    const int32_t count = GetMaterialCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxObject* material = GetMaterial(i);
        if (material && std::strcmp(material->GetName(), name) == 0) return i;
    }
    return -1;
}

// ---- targets and visibility ----------------------------------------------------------------------

namespace {

// Makes the object the single source of the property. The request is asked first, so a refusal
// leaves the old reference in place. After that the old sources go before the new one is
// connected, because ReferencedNode reads source 0 only; a connection that fails leaves the
// reference empty.
bool AssignReference(FbxObjectProperty& property, FbxObject* object)
{
    if (!property.NotifySetRequest()) return false;
    property.DisconnectAllSrcObject();
    if (!property.ConnectSrcObject(object, 0)) return false;
    property.SetValueInheritance(0);
    return property.NotifySet();
}

FbxNode* ReferencedNode(const FbxObjectProperty& property)
{
    property.NotifyGet();
    return FbxNode::Cast(property.GetSrcObject(0));
}

} // namespace

// Takes an object of any class, but GetLookAtTarget casts to a node: a target that is not a node
// is connected and still reads back as null. The up-vector pair works the same way.
bool FbxNode::AssignLookAtTarget(FbxObject* object) { return AssignReference(LookAtProperty, object); }
FbxNode* FbxNode::GetLookAtTarget() const { return ReferencedNode(LookAtProperty); }
bool FbxNode::AssignUpVectorTarget(FbxObject* object) { return AssignReference(UpVectorProperty, object); }
FbxNode* FbxNode::GetUpVectorTarget() const { return ReferencedNode(UpVectorProperty); }

void FbxNode::SetVisibility(bool visible)
{
    if (Visibility.IsValid()) Visibility.Set(visible ? 1.0 : 0.0);
}

// Visibility is stored as a number, and every value but 0 counts as visible, 0.5 included. An
// invalid property or a failed read gives false.
bool FbxNode::GetVisibility() const
{
    double value = 0.0;
    return Visibility.IsValid() && Visibility.Get(value) && value != 0.0;
}

// ---- character links and pending child names -----------------------------------------------------

int32_t FbxNode::AddCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId)
{
    // No check for duplicates: the same link added twice makes two entries, and
    // RemoveCharacterLink takes away one of them per call. Call FindCharacterLink first where one
    // entry is wanted.
    return mCharacterLinks.Add(FbxCharacterBackReference{character, linkType, nodeId, subId});
}

// All four values must match, so one character can link to the node several times under different
// types or ids. A null character is not searched for, even if such an entry exists.
int32_t FbxNode::FindCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId) const
{
    if (character == nullptr) return -1;
    for (int32_t i = 0; i < mCharacterLinks.GetCount(); ++i) {
        const FbxCharacterBackReference& link = mCharacterLinks[i];
        if (link.character == character && link.linkType == linkType && link.nodeId == nodeId && link.subId == subId)
            return i;
    }
    return -1;
}

// Returns the position the removed link had, or -1. Unlike FindCharacterLink it accepts a null
// character, so an entry without one can be removed.
int32_t FbxNode::RemoveCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId)
{
    for (int32_t i = 0; i < mCharacterLinks.GetCount(); ++i) {
        const FbxCharacterBackReference& link = mCharacterLinks[i];
        if (link.character == character && link.linkType == linkType && link.nodeId == nodeId && link.subId == subId) {
            mCharacterLinks.RemoveAt(i);
            return i;
        }
    }
    return -1;
}

bool FbxNode::GetCharacterLink(int32_t index, FbxCharacter** character, int32_t* linkType, int32_t* nodeId,
                               int32_t* subId) const
{
    // All four outputs are required, and when the call fails none of them is written.
    if (index < 0 || index >= mCharacterLinks.GetCount() || !character || !linkType || !nodeId || !subId) return false;
    const FbxCharacterBackReference& link = mCharacterLinks[index];
    *character = link.character;
    *linkType = link.linkType;
    *nodeId = link.nodeId;
    *subId = link.subId;
    return true;
}

// Null is recorded as an empty name, so the number of entries matches the number of calls.
void FbxNode::AddPendingChildName(const char* name) { mPendingChildNames.AddNew(name ? name : ""); }

// The text belongs to the list: the pointer must not be used after ClearPendingChildNames, which
// Teardown and the destructor also call. Null for an index out of range.
const char* FbxNode::GetPendingChildName(int32_t index) const
{
    if (index < 0 || index >= mPendingChildNames.GetCount() || mPendingChildNames[index] == nullptr) return nullptr;
    return mPendingChildNames[index]->GetChars();
}

} // namespace Tessarine::fbx
