#include "sdk/fbx/alembic/FbxAlembicObjectSampler.h"

#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"

#include <initializer_list>

namespace Tessarine::fbx {

namespace {

bool IsTransform(const AlembicObject* object) { return object && object->MatchesSchema(kAlembicXformSchema); }

// The property whose samples are the object's own: the transform schema's ".inherits" (else ".vals"), a
// geometry's positions "P".
const AlembicProperty* OwnSamples(const AlembicObject& object)
{
    const AlembicProperty* compound = object.GetSchemaCompound();
    if (!compound) return nullptr;
    if (IsTransform(&object)) {
        const AlembicProperty* inherits = compound->FindProperty(".inherits");
        if (inherits && !inherits->IsCompound()) return inherits;
        const AlembicProperty* vals = compound->FindProperty(".vals");
        return vals && !vals->IsCompound() ? vals : nullptr;
    }
    const AlembicProperty* points = compound->FindProperty("P");
    return points && points->IsArray() ? points : nullptr;
}

int64_t OwnCount(const AlembicObject& object)
{
    const AlembicProperty* samples = OwnSamples(object);
    return samples ? samples->GetSampleCount() : 0;
}

// Time of sample `index` in the object's own time sampling (the default sampling without samples).
double OwnTime(const AlembicObject& object, int64_t index)
{
    const AlembicProperty* samples = OwnSamples(object);
    if (samples) return samples->GetTimeSampling().GetSampleTime(index);
    return AlembicTimeSampling().GetSampleTime(index);
}

bool AllConstant(const AlembicProperty* compound, std::initializer_list<const char*> names)
{
    if (!compound) return true;
    for (const char* name : names) {
        const AlembicProperty* property = compound->FindProperty(name);
        if (property && !property->IsCompound() && !property->IsConstant()) return false;
    }
    return true;
}

// A transform's constant flag; a geometry's topology variance being constant (neither its points nor its topology
// change).
bool OwnConstant(const AlembicObject& object)
{
    const AlembicProperty* compound = object.GetSchemaCompound();
    if (IsTransform(&object)) return AllConstant(compound, {".ops", ".vals", ".inherits"});
    if (object.MatchesSchema(kAlembicCurvesSchema)) return AllConstant(compound, {"P", "nVertices", ".orders", ".knots"});
    if (object.MatchesSchema(kAlembicNuPatchSchema))
        return AllConstant(compound, {"P", "nu", "nv", "uOrder", "vOrder", "uKnot", "vKnot"});
    return AllConstant(compound, {"P", ".faceIndices", ".faceCounts"});
}

} // namespace

bool AlembicIsGeometry(const AlembicObject& object)
{
    return object.MatchesSchema(kAlembicPolyMeshSchema) || object.MatchesSchema(kAlembicCurvesSchema)
           || object.MatchesSchema(kAlembicSubDSchema) || object.MatchesSchema(kAlembicNuPatchSchema);
}

// ---- schema sampler ----

FbxAlembicSchemaSampler::FbxAlembicSchemaSampler(const AlembicObject& object) : mObject(&object)
{
    CollectProperties(object.GetProperties());
}

FbxAlembicSchemaSampler::~FbxAlembicSchemaSampler() = default;

void FbxAlembicSchemaSampler::CollectProperties(const AlembicProperty& compound)
{
    for (size_t i = 0; i < compound.GetPropertyCount(); ++i) {
        const AlembicProperty* property = compound.GetProperty(i);
        if (!property) continue;
        if (property->IsScalar()) mScalars.push_back(property);
        else if (property->IsArray()) mArrays.push_back(property);
        else CollectProperties(*property);
    }
}

const AlembicProperty* FbxAlembicSchemaSampler::FindArrayProperty(std::string_view name) const
{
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

int FbxAlembicRangeSampler::GetSampleCount() const
{
    int64_t n = OwnCount(*GetObject());
    for (const AlembicObject* a = GetObject()->GetParent(); n <= 1 && IsTransform(a); a = a->GetParent())
        n = OwnCount(*a);
    return int(n);
}

FbxTickTime FbxAlembicRangeSampler::GetStartTime() const
{
    double t = OwnTime(*GetObject(), 0);
    const int64_t n = OwnCount(*GetObject());
    for (const AlembicObject* a = GetObject()->GetParent(); n <= 1 && IsTransform(a); a = a->GetParent())
        t = OwnTime(*a, 0);
    return FbxTickTime(AlembicSecondsToTicks(t));
}

FbxTickTime FbxAlembicRangeSampler::GetEndTime() const
{
    const int64_t k = GetSampleCount();
    double t = OwnTime(*GetObject(), k);
    const int64_t n = OwnCount(*GetObject());
    for (const AlembicObject* a = GetObject()->GetParent(); n <= 1 && IsTransform(a); a = a->GetParent())
        t = OwnTime(*a, k);
    return FbxTickTime(AlembicSecondsToTicks(t));
}

bool FbxAlembicRangeSampler::IsAnimated() const
{
    bool constant = OwnConstant(*GetObject());
    for (const AlembicObject* a = GetObject()->GetParent(); constant && IsTransform(a); a = a->GetParent())
        constant = OwnConstant(*a);
    return !constant;
}

// ---- object sampler ----

bool FbxAlembicObjectSampler::Create(const AlembicObject& object)
{
    mNode = nullptr;
    mSampler.reset();
    if (object.MatchesSchema(kAlembicXformSchema)) mSampler = std::make_unique<FbxAlembicXformSampler>(object);
    else if (object.MatchesSchema(kAlembicPolyMeshSchema)) mSampler = std::make_unique<FbxAlembicPolyMeshSampler>(object);
    else if (object.MatchesSchema(kAlembicCurvesSchema)) mSampler = std::make_unique<FbxAlembicCurvesSampler>(object);
    else if (object.MatchesSchema(kAlembicSubDSchema)) mSampler = std::make_unique<FbxAlembicSubDSampler>(object);
    else if (object.MatchesSchema(kAlembicNuPatchSchema)) mSampler = std::make_unique<FbxAlembicNuPatchSampler>(object);
    else if (object.MatchesSchema(kAlembicMaterialSchema)) mSampler = std::make_unique<FbxAlembicMaterialSampler>(object);
    return mSampler != nullptr;
}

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
    return mSampler ? mSampler->FindScalarProperty(name) : nullptr;
}

} // namespace Tessarine::fbx
