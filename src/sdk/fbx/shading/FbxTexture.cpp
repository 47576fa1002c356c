/*
 * Holds a texture's settings partly as named properties and partly as plain members, and keeps the
 * mapping, which lives in both, in step. The mapping setters change the members,
 * WriteMappingProperty packs kind and planar normal into the single "CurrentMappingType" value,
 * and PropertyNotify unpacks a changed value into the members again. The two directions are coded
 * separately, so a new mapping value has to be added to both. InitPropertyValues creates the
 * properties that the other methods read and write. Two free functions at the end find the
 * textures connected to a property.
 */
#include "sdk/fbx/shading/FbxTexture.h"

#include <cstring>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxTexture, Texture);

namespace {

// "CurrentMappingType" values as files store them. They do not follow the property's enum words.
constexpr int32_t kMappingValueOfNormal[3] = {2, 3, 1};
constexpr int32_t kMappingValueOther = 10;

// The "CurrentMappingType" value of a non-planar mapping kind.
int32_t MappingValueOfKind(int32_t kind)
{
    switch (kind) {
    case FbxTexture::eSpherical: return 4;
    case FbxTexture::eCylindrical: return 5;
    case FbxTexture::eBox: return 8;
    case FbxTexture::eFace: return 9;
    case FbxTexture::eUV: return 0;
    case FbxTexture::eEnvironment: return 6;
    // Takes eNull and unlisted kinds. PropertyNotify has no case for 10, so they come back as
    // eNull. ePlanar is absent because its value depends on the normal; WriteMappingProperty
    // handles it first.
    default: return kMappingValueOther;
    }
}

// "TextureTypeUse" values of the use numbers 0..5. The table is its own inverse: it also maps a stored value back
// to its use number.
constexpr int32_t kTypeUseSwap[6] = {0, 3, 4, 1, 2, 5};

bool IsNameTail(char c) { return (c >= '0' && c <= '9') || c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of a name once its trailing digits and white space are cut.
size_t TrimmedNameLength(const char* name)
{
    // A null name counts as empty. "Wood 12" is cut to length 4: first the digits go, then the
    // space. A name of digits only, such as "123", is cut to 0.
    size_t length = name != nullptr ? std::strlen(name) : 0;
    while (length > 0 && IsNameTail(name[length - 1])) --length;
    return length;
}

bool NamesMatchIgnoringTail(const char* a, const char* b)
{
    const size_t lengthA = TrimmedNameLength(a);
    // The zero-length test comes before memcmp because a pointer may then be null, which memcmp
    // must not receive even for zero bytes. "Wood 1" and "Wood 27" match, both being cut to
    // "Wood".
    return lengthA == TrimmedNameLength(b) && (lengthA == 0 || std::memcmp(a, b, lengthA) == 0);
}

FbxObjectQuery TextureQuery(const FbxClassHandle& classId) { return FbxObjectQuery::ObjectType(classId); }

} // namespace

FbxTexture::FbxTexture(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxTexture::~FbxTexture() = default;

FbxObject& FbxTexture::Copy(const FbxObject& other)
{
    // Has to come before the cast below, which is unchecked. A failed test leaves this texture as
    // it was.
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& source = static_cast<const FbxTexture&>(other);
    mAlphaSource = source.mAlphaSource;
    mMappingType = source.mMappingType;
    mPlanarNormal = source.mPlanarNormal;
    mUVScaling = source.mUVScaling;
    mUVTranslation = source.mUVTranslation;
    return *this;
}

void FbxTexture::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // Runs with or without a clone source. The eUV it sets agrees with the 0 that
    // InitPropertyValues gives "CurrentMappingType".
    Reset();
}

void FbxTexture::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    static const char* const kUseWords[] = {"Color",      "Spherical Reflection Map", "Sphere Map",
                                            "Shadow Map", "Light Map",                "Bump Map (NormalMap)"};
    static const char* const kMappingWords[] = {"None",        "UV",         "Z",   "X",   "Y",   "Spherical",
                                                "Cylindrical", "Environment", "Projection", "Box", "Face"};
    static const char* const kWrapWords[] = {"Repeat", "Clamp"};
    static const char* const kBlendWords[] = {"Translucent", "Additive", "Modulate", "Modulate2"};
    const FbxValueType enumType = FbxDataTypeHandle(FbxDataTypeIndex::Enum);
    const FbxValueType boolType = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxValueType vectorType = FbxDataTypeHandle(FbxDataTypeIndex::Vector);
    const uint32_t anim = kFbxPropertyAnimatableFlag;
    const int32_t zeroIndex = 0;
    const int32_t additive = eAdditive;
    const double opaque = 1.0;
    const bool no = false;
    const bool yes = true;
    const double zero3[3] = {0.0, 0.0, 0.0};
    const double one3[3] = {1.0, 1.0, 1.0};
    const FbxText uvSet("default");

    TextureTypeUse.StaticInit(this, "TextureTypeUse", enumType, &zeroIndex, force);
    // The count is passed by hand, so adding a word to an array means changing it here too.
    FbxAddEnumWords(TextureTypeUse, kUseWords, 6);
    Alpha.StaticInit(this, "Texture alpha", FbxDataTypeHandle(FbxDataTypeIndex::Number), &opaque, force, anim);
    CurrentMappingType.StaticInit(this, "CurrentMappingType", enumType, &zeroIndex, force);
    FbxAddEnumWords(CurrentMappingType, kMappingWords, 11);
    WrapModeU.StaticInit(this, "WrapModeU", enumType, &zeroIndex, force);
    FbxAddEnumWords(WrapModeU, kWrapWords, 2);
    WrapModeV.StaticInit(this, "WrapModeV", enumType, &zeroIndex, force);
    FbxAddEnumWords(WrapModeV, kWrapWords, 2);
    UVSwap.StaticInit(this, "UVSwap", boolType, &no, force);
    PremultiplyAlpha.StaticInit(this, "PremultiplyAlpha", boolType, &yes, force);
    // Translation, rotation and scaling are animatable, as is the alpha above; the two pivots are
    // created without the flag.
    Translation.StaticInit(this, "Translation", vectorType, zero3, force, anim);
    Rotation.StaticInit(this, "Rotation", vectorType, zero3, force, anim);
    Scaling.StaticInit(this, "Scaling", vectorType, one3, force, anim);
    RotationPivot.StaticInit(this, "TextureRotationPivot", vectorType, zero3, force);
    ScalingPivot.StaticInit(this, "TextureScalingPivot", vectorType, zero3, force);
    CurrentTextureBlendMode.StaticInit(this, "CurrentTextureBlendMode", enumType, &additive, force);
    FbxAddEnumWords(CurrentTextureBlendMode, kBlendWords, 4);
    UVSet.StaticInit(this, "UVSet", FbxDataTypeHandle(FbxDataTypeIndex::KString), &uvSet, force);
}

bool FbxTexture::PropertyNotify(int32_t type, const FbxObjectProperty& property)
{
    // Only type 1 on this one property is decoded. The branch writes members and never the
    // property, so it sets off no further notification itself. Decoded or not, the call goes on to
    // the base, whose answer is returned.
    if (type == 1 && property == CurrentMappingType) {
        int32_t value = 0;
        if (property.ReadValue(&value, kFbxEnumType)) {
            // Inverse of MappingValueOfKind and kMappingValueOfNormal: a stored 2 gives ePlanar
            // with the X normal, and X is written as 2. Non-planar values leave mPlanarNormal
            // alone, so the last normal survives a change to another mapping. Numbers without a
            // case, such as 7 and 10, give eNull.
            switch (value) {
            case 0: mMappingType = eUV; break;
            case 1:
                mMappingType = ePlanar;
                mPlanarNormal = ePlanarNormalZ;
                break;
            case 2:
                mMappingType = ePlanar;
                mPlanarNormal = ePlanarNormalX;
                break;
            case 3:
                mMappingType = ePlanar;
                mPlanarNormal = ePlanarNormalY;
                break;
            case 4: mMappingType = eSpherical; break;
            case 5: mMappingType = eCylindrical; break;
            case 6: mMappingType = eEnvironment; break;
            case 8: mMappingType = eBox; break;
            case 9: mMappingType = eFace; break;
            default: mMappingType = eNull; break;
            }
        }
    }
    return FbxObject::PropertyNotify(type, property);
}

void FbxTexture::Reset()
{
    for (int32_t& value : mCropping) value = 0;
    mAlphaSource = eNone;
    mMappingType = eUV;
    mPlanarNormal = ePlanarNormalX;
    mUVScaling.Set(1.0, 1.0);
    mUVTranslation.Set(0.0, 0.0);
}

bool FbxTexture::SetSwapUV(bool swap) { return UVSwap.Set(swap); }
bool FbxTexture::GetSwapUV() const { return UVSwap.GetBool(); }
bool FbxTexture::SetPremultipliedAlpha(bool premultiplied) { return PremultiplyAlpha.Set(premultiplied); }
bool FbxTexture::GetPremultipliedAlpha() const { return PremultiplyAlpha.GetBool(); }

void FbxTexture::SetCropping(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The two middle arguments change places: (1, 2, 3, 4) is held as {1, 3, 2, 4}.
    mCropping[0] = a;
    mCropping[2] = b;
    mCropping[1] = c;
    mCropping[3] = d;
}

bool FbxTexture::WriteMappingProperty()
{
    int32_t value = kMappingValueOther;
    if (mMappingType == ePlanar) {
        // A normal outside X to Z would index past the three-entry table, so the property is left
        // as it is and the call still answers true.
        if (mPlanarNormal < ePlanarNormalX || mPlanarNormal > ePlanarNormalZ) return true;
        value = kMappingValueOfNormal[mPlanarNormal];
    } else {
        value = MappingValueOfKind(mMappingType);
    }
    // Written even when equal, so the notification brings the pair back in step with the stored value.
    return CurrentMappingType.Set(value, false);
}

bool FbxTexture::SetMappingType(int32_t kind)
{
    // Set first because WriteMappingProperty builds the value from the member. ePlanar uses the
    // normal already held: after Reset that is X, so 2 is written.
    mMappingType = kind;
    return WriteMappingProperty();
}

bool FbxTexture::SetPlanarMappingNormal(int32_t normal)
{
    mPlanarNormal = normal;
    // Under another kind the normal is only remembered and counts once SetMappingType chooses
    // ePlanar, so the two setters may be called in either order.
    return mMappingType == ePlanar ? WriteMappingProperty() : true;
}

bool FbxTexture::SetTextureUse(int32_t use)
{
    // Use 1 is stored as 3 and use 2 as 4, and the other way round; 0 and 5 stay. A use outside 0
    // to 5 is stored as 0.
    return TextureTypeUse.Set(use >= 0 && use < 6 ? kTypeUseSwap[use] : 0);
}

int32_t FbxTexture::GetTextureUse() const
{
    const int32_t value = TextureTypeUse.GetInt();
    return value >= 0 && value < 6 ? kTypeUseSwap[value] : 0;
}

bool FbxTexture::WriteWrapModes(int32_t modeU, int32_t modeV)
{
    // Both writes are made before the answers are joined; with the calls inside the && a failed U
    // would skip V.
    const bool u = WrapModeU.Set(modeU);
    const bool v = WrapModeV.Set(modeV);
    return u && v;
}

int32_t FbxTexture::ReadWrapModeU() const { return WrapModeU.GetInt(); }
int32_t FbxTexture::ReadWrapModeV() const { return WrapModeV.GetInt(); }
bool FbxTexture::WriteBlendMode(int32_t mode) { return CurrentTextureBlendMode.Set(mode); }
int32_t FbxTexture::ReadBlendMode() const { return CurrentTextureBlendMode.GetInt(); }
bool FbxTexture::SetDefaultAlpha(double alpha) { return Alpha.Set(alpha); }
double FbxTexture::GetDefaultAlpha() const { return Alpha.GetDouble(); }

bool FbxTexture::SetTranslation(double u, double v)
{
    // Only U and V are meant here, so the third component is overwritten with a neutral value: 0
    // for a translation, 1 in SetScale.
    const double value[3] = {u, v, 0.0};
    return Translation.Set(value);
}

double FbxTexture::GetTranslationU() const { return GetDefaultT().x; }
double FbxTexture::GetTranslationV() const { return GetDefaultT().y; }

bool FbxTexture::SetRotation(double u, double v, double w)
{
    const double value[3] = {u, v, w};
    return Rotation.Set(value);
}

double FbxTexture::GetRotationU() const { return GetDefaultR().x; }
double FbxTexture::GetRotationV() const { return GetDefaultR().y; }
double FbxTexture::GetRotationW() const { return GetDefaultR().z; }

bool FbxTexture::SetScale(double u, double v)
{
    const double value[3] = {u, v, 1.0};
    return Scaling.Set(value);
}

double FbxTexture::GetScaleU() const { return GetDefaultS().x; }
double FbxTexture::GetScaleV() const { return GetDefaultS().y; }

namespace {

FbxVec4d PointOf(const FbxDouble3Property& property)
{
    double value[3];
    property.Get(value);
    return FbxVec4d(value[0], value[1], value[2]);
}

} // namespace

FbxVec4d FbxTexture::GetDefaultT() const { return PointOf(Translation); }
FbxVec4d FbxTexture::GetDefaultR() const { return PointOf(Rotation); }
FbxVec4d FbxTexture::GetDefaultS() const { return PointOf(Scaling); }

const char* FbxTexture::GetTextureType() const { return "TextureVideoClip"; }

bool FbxTexture::IsEqual(const FbxTexture& other) const
{
    // Names are compared without trailing digits and white space, so a numbered duplicate can
    // still be equal. Numbers must match exactly, with no tolerance. Wrap modes, blend mode,
    // pivots and the UV set name take no part.
    if (!NamesMatchIgnoringTail(GetName(), other.GetName())) return false;
    const FbxVec4d t = GetDefaultT(), otherT = other.GetDefaultT();
    const FbxVec4d r = GetDefaultR(), otherR = other.GetDefaultR();
    const FbxVec4d s = GetDefaultS(), otherS = other.GetDefaultS();
    // The third component is left out for translation and scaling, where the setters write a
    // constant; rotation uses all three.
    if (t.x != otherT.x || t.y != otherT.y) return false;
    if (r.x != otherR.x || r.y != otherR.y || r.z != otherR.z) return false;
    if (s.x != otherS.x || s.y != otherS.y) return false;
    if (GetDefaultAlpha() != other.GetDefaultAlpha()) return false;
    for (int i = 0; i < 4; ++i) {
        if (mCropping[i] != other.mCropping[i]) return false;
    }
    if (mAlphaSource != other.mAlphaSource || mMappingType != other.mMappingType
        || mPlanarNormal != other.mPlanarNormal)
        return false;
    if (TextureTypeUse.GetInt() != other.TextureTypeUse.GetInt() || GetSwapUV() != other.GetSwapUV()
        || GetPremultipliedAlpha() != other.GetPremultipliedAlpha())
        return false;
    return mUVScaling.x == other.mUVScaling.x && mUVScaling.y == other.mUVScaling.y
           && mUVTranslation.x == other.mUVTranslation.x && mUVTranslation.y == other.mUVTranslation.y;
}

int32_t FbxGetSrcTextureCount(const FbxObjectProperty& property)
{
    const FbxClassHandle classId = FbxTexture::StaticClassId();
    if (!property.IsValid() || !classId.IsValid()) return 0;
    return property.GetSrcObjectCountMatching(TextureQuery(classId));
}

FbxTexture* FbxGetSrcTexture(const FbxObjectProperty& property, int32_t index)
{
    const FbxClassHandle classId = FbxTexture::StaticClassId();
    if (!property.IsValid() || index < 0 || !classId.IsValid()) return nullptr;
    // The cast is unchecked and relies on the query to let only textures through.
    // FbxGetSrcTextureCount uses the same query, so its count bounds the index.
    return static_cast<FbxTexture*>(property.GetSrcObjectMatching(TextureQuery(classId), index));
}

} // namespace Tessarine::fbx
