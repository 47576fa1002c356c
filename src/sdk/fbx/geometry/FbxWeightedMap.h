#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxGeometry;

// A two-sided relation table between the elements of a source (side 0) and of a destination (side 1): every
// relation (source s, destination t, weight w) is listed with s as (t, w) and with t as (s, w).
class FbxWeightedMapping {
public:
    enum ESet : int32_t { eSource = 0, eDestination = 1 };

    struct Element {
        int32_t mIndex = 0;
        double mWeight = 0.0;
    };

    // Negative counts count as none.
    FbxWeightedMapping(int32_t sourceCount, int32_t destinationCount);
    ~FbxWeightedMapping();
    FbxWeightedMapping(const FbxWeightedMapping&) = delete;
    // A deep copy of the other's elements and relations (its counts included).
    FbxWeightedMapping& operator=(const FbxWeightedMapping& other);

    // Drops every relation and sizes both sides anew.
    void Reset(int32_t sourceCount, int32_t destinationCount);
    // Records the relation on both sides; an index outside its side is ignored.
    void Add(int32_t sourceIndex, int32_t destinationIndex, double weight);
    int32_t GetElementCount(ESet set) const;
    // 0 for an element outside the side.
    int32_t GetRelationCount(ESet set, int32_t element) const;
    // Relation index of an element (other side's index and weight); null out of range.
    const Element* GetRelation(ESet set, int32_t element, int32_t index) const;
    Element* GetRelation(ESet set, int32_t element, int32_t index);
    // Sum of the element's weights (of their absolute values when asked).
    double GetRelationSum(ESet set, int32_t element, bool absoluteValue) const;
    // Divides every element's weights on a side by its sum and mirrors the new weights on the other side. An
    // element whose sum is zero is left as it is.
    void Normalize(ESet set, bool absoluteValue);

private:
    using Relations = FbxDynArray<Element>;
    void Clear();
    Relations* List(ESet set, int32_t element) const;

    FbxDynArray<Relations*> mSides[2];
};

// Links a source geometry (its first geometry source) to a destination geometry (the first geometry having the
// map as a source) with a weighted mapping of their elements, which the map owns.
class FbxGeometryWeightedMap : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxGeometryWeightedMap);

    ~FbxGeometryWeightedMap() override;
    // Same class only: properties, then a copy of the other's values (none when it has none).
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;

    // The map's values become a copy of the mapping; null leaves the map without values.
    void SetValues(const FbxWeightedMapping* mapping);
    FbxWeightedMapping* GetValues() const { return mValues; }
    FbxGeometry* GetSourceGeometry() const;
    FbxGeometry* GetDestinationGeometry() const;

protected:
    friend class FbxObject;
    FbxGeometryWeightedMap(FbxManager* manager, const char* name);

private:
    void DestroyValues();

    FbxWeightedMapping* mValues = nullptr;
};

// The node attribute of an optical motion-capture reference; it carries no data of its own.
class FbxOpticalReference : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxOpticalReference);

    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

protected:
    friend class FbxObject;
    FbxOpticalReference(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
