// Property exclusion of the FBX 6 writer: the property types and properties the older FBX 6 versions do not hold
// are hidden from the property records (not-saved flag) for the write and given back afterwards; and the name
// tables of the character, control-set plug and leaf-roll exclusions.

#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxPropertyFlagSet.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx6/FbxScenePrep6.h"
#include "sdk/fbx/writer/records/FbxScenePrepJournal.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

constexpr uint32_t kNotSaved = 64;

// Whether a property of this basic type (and compound data type) is left out of a file of this version number.
bool IsOutsideVersionTypes(int basicType, bool compound, int version)
{
    // The first group is decided here alone, compound or not. At version 200900 a property of
    // basic type 5 is left out (200900 < 201000) while one of type 13 stays; at 201000 neither
    // limit applies, and at 200611 both do.
    if (basicType >= 1 && basicType <= 8) return version < 201000;
    if (basicType == 13 || basicType == 21 || basicType == 22 || basicType == 23) return version < 200900;
    return compound && version < 200900;
}

// Names the object does not have are skipped. The rest go through ExcludeProperty, so they are
// recorded and shown again after the write.
void ExcludeNamed(FbxFileWriter6& writer, FbxObject* object, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        FbxObjectProperty property = object->FindProperty(name);
        if (property.IsValid()) writer.ExcludeProperty(object, property);
    }
}

} // namespace

// Built once, on the first call, and shared from then on. Five indices times eight limbs give 40
// names, from LeafLeftUpLegRoll1 to LeafRightForeArmRoll5, with all limbs of one index before the
// next index.
const std::vector<std::string>& FbxFileWriter6::LeafRollNames()
{
    static const std::vector<std::string> names = [] {
        static const char* const kLimbs[] = {"LeftUpLeg", "LeftLeg",  "RightUpLeg", "RightLeg",
                                             "LeftArm",   "LeftForeArm", "RightArm", "RightForeArm"};
        std::vector<std::string> out;
        for (int index = 1; index <= 5; ++index)
            for (const char* limb : kLimbs) out.push_back(std::string("Leaf") + limb + "Roll" + std::to_string(index));
        return out;
    }();
    return names;
}

// Each of the eight rolls stands for three properties: the name itself, then with Link and with
// Mode appended, as in LeftLegRollEx, LeftLegRollExLink and LeftLegRollExMode. With the 23 single
// names that makes 47.
const std::vector<std::string>& CharacterPropertiesOfNewerFiles()
{
    static const std::vector<std::string> names = [] {
        static const char* const kRolls[] = {"LeftUpLegRollEx", "LeftLegRollEx",  "RightUpLegRollEx",
                                             "RightLegRollEx",  "LeftArmRollEx",  "LeftForeArmRollEx",
                                             "RightArmRollEx",  "RightForeArmRollEx"};
        static const char* const kOthers[] = {
            "RealisticShoulder",        "CollarStiffnessX",          "CollarStiffnessY",         "CollarStiffnessZ",
            "ExtraCollarRatio",         "LeftLegMaxExtensionAngle",  "RightLegMaxExtensionAngle",
            "LeftArmMaxExtensionAngle", "RightArmMaxExtensionAngle", "StretchStartArmsAndLegs",
            "StretchStopArmsAndLegs",   "SnSScaleArmsAndLegs",       "SnSReachLeftWrist",        "SnSReachRightWrist",
            "SnSReachLeftAnkle",        "SnSReachRightAnkle",        "SnSScaleSpine",            "SnSScaleSpineChildren",
            "SnSSpineFreedom",          "SnSReachChestEnd",          "SnSScaleNeck",             "SnSNeckFreedom",
            "SnSReachHead"};
        std::vector<std::string> out;
        for (const char* roll : kRolls) {
            out.push_back(roll);
            out.push_back(std::string(roll) + "Link");
            out.push_back(std::string(roll) + "Mode");
        }
        for (const char* other : kOthers) out.push_back(other);
        return out;
    }();
    return names;
}

const std::vector<std::string>& FbxFileWriter6::CharacterExclusionNames()
{
    static const std::vector<std::string> names = [] {
        // A copy, because the list of the newer files is a shared static and must not grow. The
        // leaf rolls add 40 times 3 names and the extractions 4, so 47 becomes 171.
        std::vector<std::string> out = CharacterPropertiesOfNewerFiles();
        for (const std::string& leaf : LeafRollNames()) {
            out.push_back(leaf);
            out.push_back(leaf + "Link");
            out.push_back(leaf + "Mode");
        }
        for (const char* extraction : {"LeftLegFullRollExtraction", "RightLegFullRollExtraction",
                                       "LeftArmFullRollExtraction", "RightArmFullRollExtraction"})
            out.push_back(extraction);
        return out;
    }();
    return names;
}

// The colon before the leaf name is required: "Hero:LeafLeftLegRoll1" matches, a plain
// "LeafLeftLegRoll1" does not. The match may be followed by more text, so
// "Hero:LeafLeftLegRoll1_end" counts too.
bool FbxFileWriter6::IsLeafRollNodeName(const char* name)
{
    if (!name) return false;
    for (const std::string& leaf : LeafRollNames())
        if (std::strstr(name, (":" + leaf).c_str()) != nullptr) return true;
    return false;
}

// Compares the whole version string, with case; a null or unlisted version is not legacy. Prepare
// uses the answer to decide on type exclusion and on moving textures into the layers.
bool FbxFileWriter6::IsLegacyVersion(const char* version)
{
    if (!version) return false;
    for (const char* legacy : {"FBX200508_MB70", "FBX60_MB60", "FBX200602_MB75", "FBX200608", "FBX200611",
                               "FBX200900", "FBX201000"})
        if (std::strcmp(version, legacy) == 0) return true;
    return false;
}

void FbxFileWriter6::ExcludeProperty(FbxObject* owner, const FbxObjectProperty& property)
{
    // A property that is already hidden is not recorded. The undo clears the flag of every
    // recorded property, so recording this one would make it visible although it was hidden before
    // the write. It also keeps a second exclusion of the same property from adding a second
    // record.
    if (!owner || !property.IsValid() || property.GetFlag(kNotSaved)) return;
    // The temporary handle is there because the parameter is const; the flag changes on the
    // property the handle refers to.
    FbxObjectProperty(property).ModifyFlag(kNotSaved, true);
    // Owner and name are kept beside the handle, so the undo can look the property up again if the
    // handle is no longer valid.
    m_excludedProperties.push_back({owner, property.GetName(), property});
}

// One method for both directions: with exclude true it hides and records, with exclude false it
// replays the records and empties them. The undo uses neither scene nor version, so it works with
// a null scene too.
void FbxFileWriter6::ExcludeUnsupportedProperties(FbxScene* scene, bool exclude, int version)
{
    FbxGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!exclude) {
        // The time markers get their former flags back; every recorded property is shown again.
        for (auto& [property, was] : m_timeMarkerFlags)
            if (property.IsValid()) property.ModifyFlag(kNotSaved, was);
        // The markers must be undone before the general records. A marker property that the type
        // check had hidden first was noted here with its flag already set, so this loop leaves it
        // hidden and the next one shows it. In the opposite order it would stay hidden after the
        // write.
        m_timeMarkerFlags.clear();
        for (const FbxExcludedProperty6& record : m_excludedProperties) {
            // Given back before anything the preparation created is destroyed: the handles are still exact.
            FbxObjectProperty property = record.property;
            if (!property.IsValid() && record.owner)
                property = record.owner->FindProperty(record.propertyName.GetChars());
            if (property.IsValid()) property.ModifyFlag(kNotSaved, false);
        }
        m_excludedProperties.clear();
        return;
    }
    if (!scene) return;
    const FbxValueType& compoundType = FbxDataTypeHandle(FbxDataTypeIndex::Compound);
    const int count = SceneObjectCount(scene);
    for (int i = 0; i < count; ++i) {
        FbxObject* object = SceneObject(scene, i);
        if (!object) continue;
        for (FbxObjectProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
            FbxValueType dataType;
            p.GetDataType(dataType);
            // The basic type and the compound test are both needed: a compound property whose
            // basic type is in none of the listed groups is still left out below version 200900.
            if (IsOutsideVersionTypes(p.GetBasicType(), dataType == compoundType, version)) ExcludeProperty(object, p);
        }
        // The named properties below are hidden whatever the version number is; only the type
        // check above depends on it. One object can fall under several of these class tests, and a
        // repeated exclusion has no effect.
        if (IsOfClass(object, "FbxNode")) ExcludeNamed(*this, object, {"Visibility Inheritance"});
        if (IsOfClass(object, "FbxVideo")) ExcludeNamed(*this, object, {"ImageSequence", "ImageSequenceOffset"});
        if (IsOfClass(object, "FbxLight"))
            ExcludeNamed(*this, object,
                         {"InnerAngle", "OuterAngle", "AreaLightShape", "LeftBarnDoor", "RightBarnDoor",
                          "TopBarnDoor", "BottomBarnDoor", "EnableBarnDoor"});
    }
    if (!settings) return;
    // Unlike ExcludeProperty this keeps the former flag even when the property was already hidden,
    // so the undo can give back exactly what was there.
    const auto hide = [this](const FbxObjectProperty& property) {
        if (!property.IsValid()) return;
        m_timeMarkerFlags.emplace_back(property, property.GetFlag(kNotSaved));
        FbxObjectProperty(property).ModifyFlag(kNotSaved, true);
    };
    hide(settings->FindProperty("CurrentTimeMarker"));
    const FbxObjectProperty markers = settings->FindProperty("TimeMarker");
    hide(markers);
    // Hides the direct children of TimeMarker one by one; each gets its own record of the former
    // flag. Deeper levels are not visited.
    if (markers.IsValid())
        for (FbxObjectProperty child = markers.GetChild(); child.IsValid(); child = child.GetSibling()) hide(child);
}

} // namespace Tessarine::fbx
