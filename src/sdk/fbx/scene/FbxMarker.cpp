/*
 * Gives a marker a kind and a set of extra properties that depends on it. A static table pairs
 * kinds with property names and data types; changing the kind walks it twice, once to destroy and
 * once to create. The typed value accessors go through one reader and one writer that compare the
 * stored kind first, while the property getters search by name alone. Look, size, label and pivot
 * are ordinary properties set up whatever the kind.
 */
#include "sdk/fbx/scene/FbxMarker.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

namespace {

// These strings are both the property names and the search keys, so creation and access must keep
// using the same constants.
const char kOcclusionName[] = "Occlusion";
const char kIKReachTranslationName[] = "IK Reach Translation";
const char kIKReachRotationName[] = "IK Reach Rotation";
const char kIKPullName[] = "IK Pull";
const char kIKPullHipsName[] = "IK Pull Hips";

// One row per property; a kind may own several rows, and a kind with none, such as eEffectorFK,
// gets no extra properties.
struct MarkerKindProperty {
    int32_t kind;
    const char* name;
    FbxDataTypeIndex dataType;
};

// The properties that exist only while the marker has the kind, in creation order.
const MarkerKindProperty kMarkerKindProperties[] = {
        {FbxMarker::eOptical, kOcclusionName, FbxDataTypeIndex::Occlusion},
        {FbxMarker::eEffectorIK, kIKReachTranslationName, FbxDataTypeIndex::IKReachTranslation},
        {FbxMarker::eEffectorIK, kIKReachRotationName, FbxDataTypeIndex::IKReachRotation},
        {FbxMarker::eEffectorIK, kIKPullName, FbxDataTypeIndex::Number},
        {FbxMarker::eEffectorIK, kIKPullHipsName, FbxDataTypeIndex::Number},
};

} // namespace

FBX_IMPLEMENT_CLASS(FbxMarker, Marker);

FbxMarker::FbxMarker(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxMarker::~FbxMarker() = default;

FbxObject& FbxMarker::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    // The kind is set directly, not through SetMarkerType, which would destroy and create
    // properties on top of the base copy.
    mKind = static_cast<const FbxMarker&>(other).mKind;
    return *this;
}

void FbxMarker::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    // The words stand in ELook order, because Look stores the number: eCapsule is 4 and word 4,
    // counted from 0, is "Capsule". A new look needs an entry in both places and a higher count in
    // the call below.
    static const char* const kLookWords[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule",
                                             "Box",  "Bone",       "Circle",      "Square", "Stick"};
    const int32_t look = eCube;
    const bool yes = true;
    const bool no = false;
    const double size = 100.0;
    const double origin[3] = {0.0, 0.0, 0.0};
    const FbxValueType& boolType = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    Look.StaticInit(this, "Look", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &look, force);
    FbxAddEnumWords(Look, kLookWords, 10);
    DrawLink.StaticInit(this, "DrawLink", boolType, &yes, force);
    Size.StaticInit(this, "Size", FbxDataTypeHandle(FbxDataTypeIndex::Number), &size, force);
    ShowLabel.StaticInit(this, "ShowLabel", boolType, &no, force);
    IKPivot.StaticInit(this, "IKPivot", FbxDataTypeHandle(FbxDataTypeIndex::Vector), origin, force);
}

const char* FbxMarker::GetTypeName() const
{
    switch (mKind) {
    case eOptical:
        return "OpticalMarker";
    case eEffectorFK:
        return "FKEffector";
    case eEffectorIK:
        return "IKEffector";
    default:
        return "Marker";
    }
}

void FbxMarker::GetTypeFlags(FbxStringList& out) const { out.Add("Marker"); }

int32_t FbxMarker::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Marker); }

void FbxMarker::SetMarkerType(int32_t kind)
{
    // Setting the same kind again must not reach the loops, which would destroy the properties and
    // their values.
    if (kind == mKind) return;
    // Works from the old kind, so mKind may change only after both loops. From eOptical to
    // eEffectorIK this pass destroys "Occlusion" and the next creates the four IK properties.
    for (const MarkerKindProperty& row : kMarkerKindProperties) {
        if (row.kind != mKind) continue;
        FbxObjectProperty property = FindProperty(row.name, true);
        if (property.IsValid()) property.Destroy();
    }
    for (const MarkerKindProperty& row : kMarkerKindProperties) {
        if (row.kind != kind) continue;
        bool found = false;
        FbxObjectProperty property =
                FbxObjectProperty::Create(this, FbxDataTypeHandle(row.dataType), row.name, "", true, &found);
        // A property that was already there under this name keeps its value and flags; only a new
        // one is made animatable and set to 0.
        if (!property.IsValid() || found) continue;
        property.ModifyFlag(kFbxPropertyAnimatableFlag, true);
        const double zero = 0.0;
        property.SetValue(&zero, kFbxDoubleType, false);
    }
    mKind = kind;
}

double FbxMarker::ReadKindValue(int32_t kind, const char* name) const
{
    // The kind check comes before the search, so a property that carries the name on another kind
    // of marker is not read.
    if (mKind != kind) return 0.0;
    const FbxObjectProperty property = FindProperty(name, true);
    double value = 0.0;
    // A failed read also yields 0.0, whatever the call may have left in value.
    if (!property.IsValid() || !property.GetValue(&value, kFbxDoubleType)) return 0.0;
    return value;
}

void FbxMarker::WriteKindValue(int32_t kind, const char* name, double value)
{
    if (mKind != kind) return;
    FbxObjectProperty property = FindProperty(name, true);
    // A missing property is skipped, not created; creation is left to SetMarkerType.
    if (property.IsValid()) property.SetValue(&value, kFbxDoubleType, true);
}

double FbxMarker::ReadOcclusion() const { return ReadKindValue(eOptical, kOcclusionName); }
void FbxMarker::WriteOcclusion(double value) { WriteKindValue(eOptical, kOcclusionName, value); }
double FbxMarker::ReadIKReachTranslation() const { return ReadKindValue(eEffectorIK, kIKReachTranslationName); }
void FbxMarker::WriteIKReachTranslation(double value) { WriteKindValue(eEffectorIK, kIKReachTranslationName, value); }
double FbxMarker::ReadIKReachRotation() const { return ReadKindValue(eEffectorIK, kIKReachRotationName); }
void FbxMarker::WriteIKReachRotation(double value) { WriteKindValue(eEffectorIK, kIKReachRotationName, value); }
double FbxMarker::ReadIKPull() const { return ReadKindValue(eEffectorIK, kIKPullName); }
void FbxMarker::WriteIKPull(double value) { WriteKindValue(eEffectorIK, kIKPullName, value); }
double FbxMarker::ReadIKPullHips() const { return ReadKindValue(eEffectorIK, kIKPullHipsName); }
void FbxMarker::WriteIKPullHips(double value) { WriteKindValue(eEffectorIK, kIKPullHipsName, value); }

FbxObjectProperty FbxMarker::GetOcclusionProperty() const { return FindProperty(kOcclusionName, true); }
FbxObjectProperty FbxMarker::GetIKReachTranslationProperty() const
{
    return FindProperty(kIKReachTranslationName, true);
}
FbxObjectProperty FbxMarker::GetIKReachRotationProperty() const { return FindProperty(kIKReachRotationName, true); }
FbxObjectProperty FbxMarker::GetIKPullProperty() const { return FindProperty(kIKPullName, true); }
FbxObjectProperty FbxMarker::GetIKPullHipsProperty() const { return FindProperty(kIKPullHipsName, true); }

FbxRgbaValue FbxMarker::ReadDefaultColor() const
{
    double rgb[3];
    Color.Get(rgb);
    return FbxRgbaValue{rgb[0], rgb[1], rgb[2], 1.0};
}

void FbxMarker::WriteDefaultColor(const FbxRgbaValue& color)
{
    const double rgb[3] = {color.red, color.green, color.blue};
    Color.Set(rgb);
}

void FbxMarker::Reset()
{
    ResetPropertiesToDefaults();
    const double red[3] = {1.0, 0.0, 0.0};
    // Red is written after the reset, which would otherwise put the default colour back.
    Color.Set(red);
    mKind = eStandard;
}

} // namespace Tessarine::fbx
