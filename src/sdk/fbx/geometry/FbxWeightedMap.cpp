/*
 * Keeps weighted relations between the elements of two geometries, and the scene objects around
 * them. FbxWeightedMapping holds one relation list per element on both sides, and its methods keep
 * the two sides mirrored: Add writes a relation twice, and Normalize carries new weights across.
 * FbxGeometryWeightedMap owns at most one such mapping, built and destroyed through SetValues and
 * DestroyValues, and finds its two geometries through its connections. The optical reference just
 * answers its type.
 */
#include "sdk/fbx/geometry/FbxWeightedMap.h"

#include <cmath>
#include <memory>

#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxGeometryWeightedMap, GeometryWeightedMap);
FBX_IMPLEMENT_CLASS(FbxOpticalReference, OpticalReference);

// ---- weighted mapping ----

FbxWeightedMapping::FbxWeightedMapping(int32_t sourceCount, int32_t destinationCount)
{
    Reset(sourceCount, destinationCount);
}

FbxWeightedMapping::~FbxWeightedMapping() { Clear(); }

void FbxWeightedMapping::Clear()
{
    // The lists are held by pointer, so each is freed before DeleteAll drops the pointers; the
    // other order would lose them.
    for (FbxDynArray<Relations*>& side : mSides) {
        for (int32_t i = 0; i < side.GetCount(); ++i) {
            if (side[i] != nullptr) side[i]->Free();
        }
        side.DeleteAll();
    }
}

void FbxWeightedMapping::Reset(int32_t sourceCount, int32_t destinationCount)
{
    Clear();
    const int32_t counts[2] = {sourceCount, destinationCount};
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t i = 0; i < counts[s]; ++i) {
            // A failed allocation leaves the side shorter than asked for. The other methods go by
            // the side's real count, so the missing elements are treated as out of range.
            if (mSides[s].AddNew() == nullptr) break;
        }
    }
}

FbxWeightedMapping& FbxWeightedMapping::operator=(const FbxWeightedMapping& other)
{
    if (&other == this) return *this;
    Reset(other.GetElementCount(eSource), other.GetElementCount(eDestination));
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t i = 0; i < mSides[s].GetCount(); ++i) {
            const Relations* from = other.List(static_cast<ESet>(s), i);
            Relations* to = mSides[s][i];
            // An element that is missing on either side, or whose list cannot be resized, is
            // skipped and the copy goes on with the next one.
            if (from == nullptr || to == nullptr || !to->Resize(from->GetCount())) continue;
            for (int32_t k = 0; k < from->GetCount(); ++k) (*to)[k] = (*from)[k];
        }
    }
    return *this;
}

// The one place where a side and an element index are checked. The public accessors go through it
// and turn its null into 0, null or no action.
FbxWeightedMapping::Relations* FbxWeightedMapping::List(ESet set, int32_t element) const
{
    if (set != eSource && set != eDestination) return nullptr;
    const FbxDynArray<Relations*>& side = mSides[set];
    if (element < 0 || element >= side.GetCount()) return nullptr;
    return side[element];
}

// Add(2, 5, 0.25) appends (5, 0.25) to the list of source 2 and (2, 0.25) to the list of
// destination 5. The same pair may be added twice and then counts as two relations.
void FbxWeightedMapping::Add(int32_t sourceIndex, int32_t destinationIndex, double weight)
{
    Relations* source = List(eSource, sourceIndex);
    Relations* destination = List(eDestination, destinationIndex);
    if (source == nullptr || destination == nullptr) return;
    if (source->Add(Element{destinationIndex, weight}) < 0) return;
    // Both sides or neither.
    if (destination->Add(Element{sourceIndex, weight}) < 0) source->RemoveAt(source->GetCount() - 1);
}

int32_t FbxWeightedMapping::GetElementCount(ESet set) const
{
    return (set == eSource || set == eDestination) ? mSides[set].GetCount() : 0;
}

int32_t FbxWeightedMapping::GetRelationCount(ESet set, int32_t element) const
{
    const Relations* list = List(set, element);
    return list != nullptr ? list->GetCount() : 0;
}

const FbxWeightedMapping::Element* FbxWeightedMapping::GetRelation(ESet set, int32_t element, int32_t index) const
{
    const Relations* list = List(set, element);
    if (list == nullptr || index < 0 || index >= list->GetCount()) return nullptr;
    return &(*list)[index];
}

FbxWeightedMapping::Element* FbxWeightedMapping::GetRelation(ESet set, int32_t element, int32_t index)
{
    Relations* list = List(set, element);
    if (list == nullptr || index < 0 || index >= list->GetCount()) return nullptr;
    return &(*list)[index];
}

// An element outside the side sums to 0.0, the same as one without relations.
double FbxWeightedMapping::GetRelationSum(ESet set, int32_t element, bool absoluteValue) const
{
    const Relations* list = List(set, element);
    double sum = 0.0;
    for (int32_t k = 0; list != nullptr && k < list->GetCount(); ++k) {
        sum += absoluteValue ? std::fabs((*list)[k].mWeight) : (*list)[k].mWeight;
    }
    return sum;
}

// If source 0 has weight 1 to destination 4 and weight 3 to destination 7, the sum is 4 and the
// weights become 0.25 and 0.75, here and in the lists of destinations 4 and 7. Normalizing one
// side therefore changes the sums of the other. With weights -1 and 3, absoluteValue divides by 4
// and gives -0.25 and 0.75; without it the divisor is 2 and the result is -0.5 and 1.5.
void FbxWeightedMapping::Normalize(ESet set, bool absoluteValue)
{
    if (set != eSource && set != eDestination) return;
    const ESet other = set == eSource ? eDestination : eSource;
    for (int32_t e = 0; e < GetElementCount(set); ++e) {
        Relations* list = List(set, e);
        // Taken before the loop changes the weights, so that the whole list is divided by the same
        // number.
        const double sum = GetRelationSum(set, e, absoluteValue);
        if (list == nullptr || sum == 0.0) continue;
        for (int32_t k = 0; k < list->GetCount(); ++k) {
            Element& relation = (*list)[k];
            relation.mWeight /= sum;
            // The mirror of the n-th relation of e with o is the n-th relation of o with e.
            int32_t occurrence = 0;
            // Counts earlier relations with the same partner. For a pair added twice, the second
            // relation gets occurrence 1, and the search below passes over one match before it
            // writes.
            for (int32_t j = 0; j < k; ++j) {
                if ((*list)[j].mIndex == relation.mIndex) ++occurrence;
            }
            Relations* mirror = List(other, relation.mIndex);
            for (int32_t j = 0; mirror != nullptr && j < mirror->GetCount(); ++j) {
                if ((*mirror)[j].mIndex != e) continue;
                if (occurrence-- == 0) {
                    (*mirror)[j].mWeight = relation.mWeight;
                    break;
                }
            }
        }
    }
}

// ---- geometry weighted map ----

FbxGeometryWeightedMap::FbxGeometryWeightedMap(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxGeometryWeightedMap::~FbxGeometryWeightedMap() { DestroyValues(); }

// The mapping was built by placement new in a block from MemAllocate, so the destructor and the
// release are two steps. Clearing the pointer lets Teardown and the destructor both call this.
void FbxGeometryWeightedMap::DestroyValues()
{
    if (mValues == nullptr) return;
    std::destroy_at(mValues);
    MemRelease(mValues);
    mValues = nullptr;
}

FbxObject& FbxGeometryWeightedMap::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    SetValues(static_cast<const FbxGeometryWeightedMap&>(other).mValues);
    return *this;
}

void FbxGeometryWeightedMap::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // The map starts without values; a clone gets its own through Copy, not by sharing a pointer.
    mValues = nullptr;
}

void FbxGeometryWeightedMap::Teardown(bool recursive)
{
    DestroyValues();
    FbxObject::Teardown(recursive);
}

void FbxGeometryWeightedMap::SetValues(const FbxWeightedMapping* mapping)
{
    // Without this test, a caller passing the result of GetValues would have its mapping destroyed
    // before it is copied.
    if (mapping == mValues) return;
    DestroyValues();
    if (mapping == nullptr) return;
    void* block = MemAllocate(sizeof(FbxWeightedMapping));
    if (block == nullptr) return;
    // The mapping has no copy constructor, so it is built with the right counts and then filled by
    // assignment.
    mValues = ::new (block) FbxWeightedMapping(mapping->GetElementCount(FbxWeightedMapping::eSource),
                                               mapping->GetElementCount(FbxWeightedMapping::eDestination));
    *mValues = *mapping;
}

FbxGeometry* FbxGeometryWeightedMap::GetSourceGeometry() const
{
    return FbxDeformCast<FbxGeometry>(FbxDeformSrcAt(*this, FbxGeometry::StaticClassId(), 0));
}

FbxGeometry* FbxGeometryWeightedMap::GetDestinationGeometry() const
{
    // The source geometry is an input of the map, while the destination is found the other way
    // round, among the objects the map is connected to.
    return FbxDeformCast<FbxGeometry>(FbxDeformDstAt(*this, FbxGeometry::StaticClassId(), 0));
}

// ---- optical reference ----

FbxOpticalReference::FbxOpticalReference(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

void FbxOpticalReference::GetTypeFlags(FbxStringList& out) const { out.Add("Marker"); }

int32_t FbxOpticalReference::GetAttributeType() const
{
    return static_cast<int32_t>(FbxAttributeType::OpticalReference);
}

} // namespace Tessarine::fbx
