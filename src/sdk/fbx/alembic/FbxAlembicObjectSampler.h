#pragma once
// Per-object samplers of the Alembic scene import. A sampler answers, for one archive object of a schema the import
// knows (transform, polygon mesh, curves, subdivision surface, NURBS patch, material), the questions asked of every
// object: which object it is, whether it is animated, over which time range and with how many samples, and which
// scalar and array properties it has (depth first, compounds entered in place).
//
// Sample ranges: a geometry object counts the samples of its positions, a transform those of its transform
// schema. An object with at most one sample of its own takes its count from the chain of transform parents (the
// first one with more than one sample), and its start and end times from the topmost transform of that chain. The
// end time is the time of the sample whose index is the sample count (one step past the last sample for uniform
// sampling); acyclic sampling ends at its last stored time. Animated means: the geometry's topology variance is not
// constant, or the transform is not constant, or a transform on the chain of transform parents is not constant.

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/core/FbxTime.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Tessarine::fbx {

class FbxNode;

class FbxAlembicSchemaSampler {
public:
    virtual ~FbxAlembicSchemaSampler();
    FbxAlembicSchemaSampler(const FbxAlembicSchemaSampler&) = delete;
    FbxAlembicSchemaSampler& operator=(const FbxAlembicSchemaSampler&) = delete;

    const AlembicObject* GetObject() const { return mObject; }
    virtual bool IsAnimated() const = 0;
    virtual FbxTickTime GetStartTime() const = 0;
    virtual FbxTickTime GetEndTime() const = 0;
    virtual int GetSampleCount() const = 0;

    const std::vector<const AlembicProperty*>& GetArrayProperties() const { return mArrays; }
    const std::vector<const AlembicProperty*>& GetScalarProperties() const { return mScalars; }
    // The first property of the list with exactly that name; null when none.
    const AlembicProperty* FindArrayProperty(std::string_view name) const;
    const AlembicProperty* FindScalarProperty(std::string_view name) const;

protected:
    explicit FbxAlembicSchemaSampler(const AlembicObject& object);
    // Appends every scalar and array property of the compound, depth first, sub-compounds in place.
    void CollectProperties(const AlembicProperty& compound);

private:
    const AlembicObject* mObject;
    std::vector<const AlembicProperty*> mArrays;
    std::vector<const AlembicProperty*> mScalars;
};

// Transforms and the four geometry schemas: the rules above, told by what gives the samples and the constant test.
class FbxAlembicRangeSampler : public FbxAlembicSchemaSampler {
public:
    bool IsAnimated() const override;
    FbxTickTime GetStartTime() const override;
    FbxTickTime GetEndTime() const override;
    int GetSampleCount() const override;

protected:
    explicit FbxAlembicRangeSampler(const AlembicObject& object) : FbxAlembicSchemaSampler(object) {}
};

class FbxAlembicXformSampler : public FbxAlembicRangeSampler {
public:
    explicit FbxAlembicXformSampler(const AlembicObject& object) : FbxAlembicRangeSampler(object) {}
};
class FbxAlembicPolyMeshSampler : public FbxAlembicRangeSampler {
public:
    explicit FbxAlembicPolyMeshSampler(const AlembicObject& object) : FbxAlembicRangeSampler(object) {}
};
class FbxAlembicCurvesSampler : public FbxAlembicRangeSampler {
public:
    explicit FbxAlembicCurvesSampler(const AlembicObject& object) : FbxAlembicRangeSampler(object) {}
};
class FbxAlembicSubDSampler : public FbxAlembicRangeSampler {
public:
    explicit FbxAlembicSubDSampler(const AlembicObject& object) : FbxAlembicRangeSampler(object) {}
};
class FbxAlembicNuPatchSampler : public FbxAlembicRangeSampler {
public:
    explicit FbxAlembicNuPatchSampler(const AlembicObject& object) : FbxAlembicRangeSampler(object) {}
};

// Materials: not animated, time range 0 to 0, one sample.
class FbxAlembicMaterialSampler : public FbxAlembicSchemaSampler {
public:
    explicit FbxAlembicMaterialSampler(const AlembicObject& object) : FbxAlembicSchemaSampler(object) {}
    bool IsAnimated() const override { return false; }
    FbxTickTime GetStartTime() const override { return FbxTickTime(0); }
    FbxTickTime GetEndTime() const override { return FbxTickTime(0); }
    int GetSampleCount() const override { return 1; }
};

// The handle the import keeps per listed object: the typed sampler and the node made for the object. Every query
// answers its default (false, 0, null) without a typed sampler.
class FbxAlembicObjectSampler {
public:
    FbxAlembicObjectSampler() = default;
    FbxAlembicObjectSampler(const FbxAlembicObjectSampler&) = delete;
    FbxAlembicObjectSampler& operator=(const FbxAlembicObjectSampler&) = delete;

    // Makes the typed sampler of the object's schema, tested in the order transform, polygon mesh, curves,
    // subdivision surface, NURBS patch, material; the node is cleared. False (no sampler) for other schemas.
    bool Create(const AlembicObject& object);
    void Destroy();

    const AlembicObject* GetObject() const { return mSampler ? mSampler->GetObject() : nullptr; }
    FbxAlembicSchemaSampler* GetSchemaSampler() const { return mSampler.get(); }
    bool IsAnimated() const { return mSampler && mSampler->IsAnimated(); }
    FbxTickTime GetStartTime() const { return mSampler ? mSampler->GetStartTime() : FbxTickTime(0); }
    FbxTickTime GetEndTime() const { return mSampler ? mSampler->GetEndTime() : FbxTickTime(0); }
    int GetSampleCount() const { return mSampler ? mSampler->GetSampleCount() : 0; }
    int GetArrayPropertyCount() const;
    int GetScalarPropertyCount() const;
    // Null for an index outside the list.
    const AlembicProperty* GetArrayProperty(int index) const;
    const AlembicProperty* GetScalarProperty(int index) const;
    const AlembicProperty* FindScalarProperty(std::string_view name) const;

    FbxNode* GetNode() const { return mNode; }
    void SetNode(FbxNode* node) { mNode = node; }

private:
    std::unique_ptr<FbxAlembicSchemaSampler> mSampler;
    FbxNode* mNode = nullptr;
};

// Whether the object is one of the four geometry schemas the import knows.
bool AlembicIsGeometry(const AlembicObject& object);

} // namespace Tessarine::fbx
