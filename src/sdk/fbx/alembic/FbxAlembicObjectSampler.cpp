/*
 * Wraps one archive object in a sampler chosen by its schema and answers questions about its time
 * range, animation and properties. Construction gathers the object's properties once into a scalar
 * and an array list, which later lookups search. Range questions go to the reader core at each
 * call, with times converted from seconds to ticks. FbxAlembicObjectSampler owns the typed
 * sampler: Create must succeed before its queries give more than defaults.
 */
#include "sdk/fbx/alembic/FbxAlembicObjectSampler.h"

#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"

namespace Tessarine::fbx {

// Transforms and materials answer false although Create accepts them.
bool AlembicIsGeometry(const AlembicObject& object)
{
    return object.MatchesSchema(kAlembicPolyMeshSchema) || object.MatchesSchema(kAlembicCurvesSchema)
           || object.MatchesSchema(kAlembicSubDSchema) || object.MatchesSchema(kAlembicNuPatchSchema);
}

// ---- schema sampler ----

FbxAlembicSchemaSampler::FbxAlembicSchemaSampler(const AlembicObject& object) : mObject(&object)
{
    // The sampler stores the object's address and pointers to its properties without owning them,
    // so the object must outlive the sampler.
    CollectProperties(object.GetProperties());
}

FbxAlembicSchemaSampler::~FbxAlembicSchemaSampler() = default;

void FbxAlembicSchemaSampler::CollectProperties(const AlembicProperty& compound)
{
    FbxAlembicReaderCore::CollectProperties(compound, mScalars, mArrays);
}

const AlembicProperty* FbxAlembicSchemaSampler::FindArrayProperty(std::string_view name) const
{
    // Nested compounds are flattened into one list, so when two of them hold the same name, the
    // one met first in the depth-first walk wins.
    for (const AlembicProperty* property : mArrays)
        if (property->GetName() == name) return property;
    return nullptr;
}

const AlembicProperty* FbxAlembicSchemaSampler::FindScalarProperty(std::string_view name) const
{
    for (const AlembicProperty* property : mScalars)
        if (property->GetName() == name) return property;
    return nullptr;
}

// ---- sample ranges ----

// The rules live with the reader core, which answers the same questions for its cache channels.

int FbxAlembicRangeSampler::GetSampleCount() const { return FbxAlembicReaderCore::ObjectSampleCount(*GetObject()); }

FbxTickTime FbxAlembicRangeSampler::GetStartTime() const
{
    // GetObject needs no null test here, since the base constructor takes a reference.
    return FbxTickTime(AlembicSecondsToTicks(FbxAlembicReaderCore::ObjectStartTime(*GetObject())));
}

FbxTickTime FbxAlembicRangeSampler::GetEndTime() const
{
    return FbxTickTime(AlembicSecondsToTicks(FbxAlembicReaderCore::ObjectEndTime(*GetObject())));
}

bool FbxAlembicRangeSampler::IsAnimated() const { return FbxAlembicReaderCore::ObjectIsAnimated(*GetObject()); }

// ---- object sampler ----

bool FbxAlembicObjectSampler::Create(const AlembicObject& object)
{
    // Earlier state is dropped before any schema is tested, so a Create that returns false leaves
    // the handle empty rather than on its old object.
    mNode = nullptr;
    mSampler.reset();
    if (object.MatchesSchema(kAlembicXformSchema)) mSampler = std::make_unique<FbxAlembicXformSampler>(object);
    else if (object.MatchesSchema(kAlembicPolyMeshSchema))
        mSampler = std::make_unique<FbxAlembicPolyMeshSampler>(object);
    else if (object.MatchesSchema(kAlembicCurvesSchema)) mSampler = std::make_unique<FbxAlembicCurvesSampler>(object);
    else if (object.MatchesSchema(kAlembicSubDSchema)) mSampler = std::make_unique<FbxAlembicSubDSampler>(object);
    else if (object.MatchesSchema(kAlembicNuPatchSchema)) mSampler = std::make_unique<FbxAlembicNuPatchSampler>(object);
    else if (object.MatchesSchema(kAlembicMaterialSchema))
        mSampler = std::make_unique<FbxAlembicMaterialSampler>(object);
    return mSampler != nullptr;
}

// The sampler is owned and is deleted here; the node is only forgotten, not destroyed.
void FbxAlembicObjectSampler::Destroy()
{
    mSampler.reset();
    mNode = nullptr;
}

int FbxAlembicObjectSampler::GetArrayPropertyCount() const
{
    return mSampler ? int(mSampler->GetArrayProperties().size()) : 0;
}

int FbxAlembicObjectSampler::GetScalarPropertyCount() const
{
    return mSampler ? int(mSampler->GetScalarProperties().size()) : 0;
}

const AlembicProperty* FbxAlembicObjectSampler::GetArrayProperty(int index) const
{
    // The count is 0 without a sampler, and negative indices are refused before the cast to
    // size_t, which would make them huge.
    if (!mSampler || index < 0 || index >= GetArrayPropertyCount()) return nullptr;
    return mSampler->GetArrayProperties()[size_t(index)];
}

const AlembicProperty* FbxAlembicObjectSampler::GetScalarProperty(int index) const
{
    if (!mSampler || index < 0 || index >= GetScalarPropertyCount()) return nullptr;
    return mSampler->GetScalarProperties()[size_t(index)];
}

const AlembicProperty* FbxAlembicObjectSampler::FindScalarProperty(std::string_view name) const
{
    // A null result can mean either no typed sampler or no scalar property of that name.
    return mSampler ? mSampler->FindScalarProperty(name) : nullptr;
}

} // namespace Tessarine::fbx
