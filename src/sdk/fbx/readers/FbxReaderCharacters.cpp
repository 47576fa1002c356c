// Character records of FBX 7, 6 and 5 files (links, link groups, offsets, rotation spaces) and the control sets
// and filter parameters of FBX 5 legacy "CHARACTER" blocks.
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderShading.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The link fields of a character record and the node ids they name.
struct CharactersSingleLink {
    const char* field;
    int32_t id;
};
// The order here is the order in which CharactersReadLinks looks for the fields, and each id goes
// unchanged to CharactersReadLink. A new entry needs nothing but its field name and node id.
constexpr CharactersSingleLink kCharactersSingleLinks[] = {
        {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 96}, {"RIGHT_HANDFLOOR", 97},
};
// Pairs the field that opens a group block with the group number that FbxCharacter's group lookups
// take.
struct CharactersGroupField {
    const char* field;
    int32_t group;
};
// Shared by the character links and the control sets, which skip group 7. Group 8 is left out on
// purpose: CharactersReadLinks reads it by itself, and only when its caller asks for it.
constexpr CharactersGroupField kCharactersGroups[] = {
        {"BASE", 0},      {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},      {"ROLL", 3},  {"SPECIAL", 4},
        {"LEFTHAND", 5},  {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7},
};

// What the character readers need of the reader: the container and, for FBX 5 legacy files, the models table.
struct CharactersReader {
    // Borrowed, not owned: the container has to outlive this object and every lambda that captures
    // it.
    FbxFieldFile& file;
    int version;
    // Stays null for FBX 7, where Model then finds nothing.
    FbxReaderContext6* r6 = nullptr;

    // Version 5 alone is not enough: model names, filter parameters and control sets are read only
    // when the container also has the legacy layout.
    bool Legacy() const { return version == 5 && file.IsLegacyLayout(); }
    // Gives null for a missing or empty name, for a name that is not in the models table and for
    // an object that is not a node, so callers can pass a field's text straight in and test only
    // the result.
    FbxNode* Model(const char* name) const
    {
        if (r6 == nullptr || name == nullptr || *name == 0) return nullptr;
        FbxObject* object = FindModelByName(*r6, name);
        return object && object->Is(FbxNode::StaticClassId()) ? static_cast<FbxNode*>(object) : nullptr;
    }
};

// An absent field leaves out as it was, so the caller's starting value acts as the default. The
// fourth component is not written in either case.
void CharactersReadVector3(FbxFieldFile& file, const char* name, FbxVec4d& out)
{
    if (!file.FieldReadBegin(name)) return;
    for (int i = 0; i < 3; ++i) out[i] = file.FieldReadDouble();
    file.FieldReadEnd();
}

// The flag follows the presence of the field, not of its block. Without the field only the flag is
// cleared and the other values in the record stay; with the field but no block the flag is set and
// those values stay too.
void CharactersReadRotationSpace(FbxFieldFile& file, FbxCharacterLinkRecord& link)
{
    if (!file.FieldReadBegin("ROTATIONSPACE")) {
        link.hasRotationSpace = false;
        return;
    }
    link.hasRotationSpace = true;
    if (file.FieldReadBlockBegin()) {
        CharactersReadVector3(file, "PRE", link.preRotation);
        CharactersReadVector3(file, "POST", link.postRotation);
        // Inside a block, an absent length, order or enable flag is reset to zero rather than
        // kept, unlike the PRE and POST vectors, which keep what the record held.
        link.axisLength = file.FieldReadDoubleField("AXISLEN", 0.0);
        link.rotationOrder = file.FieldReadIntField("ORDER", 0);
        static constexpr const char* kMin[] = {"XMINENABLE", "YMINENABLE", "ZMINENABLE"};
        static constexpr const char* kMax[] = {"XMAXENABLE", "YMAXENABLE", "ZMAXENABLE"};
        bool minimum[3], maximum[3];
        for (int i = 0; i < 3; ++i) minimum[i] = file.FieldReadIntField(kMin[i], 0) != 0;
        for (int i = 0; i < 3; ++i) maximum[i] = file.FieldReadIntField(kMax[i], 0) != 0;
        for (int i = 0; i < 3; ++i) link.rotationLimits.SetMinEnabled(i, minimum[i]);
        for (int i = 0; i < 3; ++i) link.rotationLimits.SetMaxEnabled(i, maximum[i]);
        FbxVec4d limit(0.0, 0.0, 0.0, 0.0);
        CharactersReadVector3(file, "MIN", limit);
        link.rotationLimits.AssignMinVector(limit);
        CharactersReadVector3(file, "MAX", limit);
        link.rotationLimits.AssignMaxVector(limit);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// The "NAME", the twelve offsets and the rotation space of a link block into the record.
void CharactersReadLinkBody(FbxFieldFile& file, FbxCharacterLinkRecord& link, FbxText& name)
{
    // The name is also handed back so that the caller can tell an absent or empty NAME from a
    // given one; in that case templateName keeps its former value.
    name = FbxText(file.FieldReadTextField("NAME", ""));
    if (!name.IsEmpty()) link.templateName = name;
    static constexpr const char* kFields[4][3] = {
            {"TOFFSETX", "TOFFSETY", "TOFFSETZ"},
            {"ROFFSETX", "ROFFSETY", "ROFFSETZ"},
            {"SOFFSETX", "SOFFSETY", "SOFFSETZ"},
            {"PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ"},
    };
    // Must stay in the same order as the rows of kFields, since both are indexed by v. Row 2 is
    // the scaling, whose neutral value is 1.0: without SOFFSETX the scale is 1.0, without TOFFSETX
    // the translation is 0.0. Absent offsets therefore overwrite what the record held.
    FbxVec4d* targets[4] = {&link.translationOffset, &link.rotationOffset, &link.scalingOffset,
                            &link.parentRotationOffset};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 3; ++i) (*targets[v])[i] = file.FieldReadDoubleField(kFields[v][i], v == 2 ? 1.0 : 0.0);
}

// A property that is not valid is passed over, so a link record without its offset properties
// still gets its plain values.
void CharactersSetVector4(FbxObjectProperty& property, const FbxVec4d& value)
{
    if (!property.IsValid()) return;
    const double values[4] = {value[0], value[1], value[2], value[3]};
    property.SetVector4(values);
}

// One link block of node id "id".
void CharactersReadLink(const CharactersReader& reader, FbxCharacter& character, int32_t id)
{
    FbxFieldFile& file = reader.file;
    if (reader.version == 5) {
        // FBX 5 fills a fresh record, so absent fields take the defaults, and binds it through the character.
        FbxCharacterLinkRecord link;
        // MODEL is looked up in legacy files only; other version 5 files leave the node of the
        // fresh record as it was constructed.
        if (reader.Legacy()) link.node = reader.Model(FbxObject::StripNamePrefix(file.FieldReadTextField("MODEL", "")));
        FbxText name;
        CharactersReadLinkBody(file, link, name);
        CharactersReadRotationSpace(file, link);
        character.SetLink(id, link, true);
        return;
    }
    // FBX 6 and 7 change the character's own record in place and do not touch its node here. An id
    // without a record is skipped, and the caller still closes the block.
    FbxCharacterLinkRecord* link = character.GetLinkRecord(id);
    if (link == nullptr) return;
    FbxText name;
    CharactersReadLinkBody(file, *link, name);
    // From here the record's values are copied to the matching properties, so that both agree. The
    // template name is copied only when the file gave one, while the four offsets are written each
    // time, defaults included.
    if (!name.IsEmpty() && link->templateNameProperty.IsValid()) link->templateNameProperty.SetText(name.GetChars());
    CharactersSetVector4(link->translationOffsetProperty, link->translationOffset);
    CharactersSetVector4(link->rotationOffsetProperty, link->rotationOffset);
    CharactersSetVector4(link->scalingOffsetProperty, link->scalingOffset);
    CharactersSetVector4(link->parentRotationOffsetProperty, link->parentRotationOffset);
    // The rotation space goes into the record alone; no property is written for it here.
    CharactersReadRotationSpace(file, *link);
}

// The "LINK" fields of a group block, named or positional; readLink reads one link block for a node id.
template <typename ReadLink>
void CharactersReadGroupLinks(FbxFieldFile& file, int32_t group, ReadLink readLink)
{
    // Looks ahead at the first LINK to choose the layout for the whole block: any text left after
    // the prefix is stripped means links are found by name, otherwise by position. The rewind lets
    // the loops below start again at that first LINK instead of the second.
    bool named = false;
    if (file.FieldReadBegin("LINK")) {
        named = *FbxObject::StripNamePrefix(file.FieldReadText()) != 0;
        file.FieldReadEnd();
        file.FieldReadRewindBlock();
    }
    if (named) {
        while (file.FieldReadBegin("LINK")) {
            const char* name = FbxObject::StripNamePrefix(file.FieldReadText());
            // The lookup takes the group by reference and may change it, so it works on a copy and
            // a failed search leaves group alone. After a hit, the found group becomes the
            // starting group for the LINKs that follow.
            int32_t foundGroup = group, index = -1;
            if (FbxCharacter::FindNodeByName(name, true, foundGroup, index)) {
                group = foundGroup;
                int32_t id = -1;
                if (FbxCharacter::GetGroupNodeId(group, index, id) && file.FieldReadBlockBegin()) {
                    readLink(id);
                    file.FieldReadBlockEnd();
                }
            }
            // Runs for each LINK that was begun, found or not, to keep begin and end calls paired.
            file.FieldReadEnd();
        }
        return;
    }
    // By position, the LINK numbered i belongs to node i of the group. With three nodes and five
    // LINKs, those at 3 and 4 are opened and closed but not read. A LINK without a block still
    // uses up its position.
    const int32_t count = FbxCharacter::GetGroupCount(group);
    for (int32_t i = 0; file.FieldReadBegin("LINK"); ++i) {
        int32_t id = -1;
        if (i < count && FbxCharacter::GetGroupNodeId(group, i, id) && file.FieldReadBlockBegin()) {
            readLink(id);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

// Reads the single links first, then the groups in table order. Fields and blocks that are absent
// are passed over, so a character may carry any subset of them.
void CharactersReadLinks(const CharactersReader& reader, FbxCharacter& character, bool gameModeParent)
{
    FbxFieldFile& file = reader.file;
    // Keeps the group walker unaware of what a LINK holds; the control set passes it a different
    // reader for its own entries.
    auto readLink = [&reader, &character](int32_t id) { CharactersReadLink(reader, character, id); };
    for (const CharactersSingleLink& single : kCharactersSingleLinks) {
        if (!file.FieldReadBegin(single.field)) continue;
        if (file.FieldReadBlockBegin()) {
            readLink(single.id);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    auto readGroup = [&file, &readLink](const char* field, int32_t group) {
        if (!file.FieldReadBegin(field)) return;
        if (file.FieldReadBlockBegin()) {
            CharactersReadGroupLinks(file, group, readLink);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    };
    for (const CharactersGroupField& group : kCharactersGroups) readGroup(group.field, group.group);
    if (gameModeParent) readGroup("GAMEMODEPARENT", 8);
}

// Sets a property that already exists; a missing one is ignored, not created.
void CharactersSetBool(FbxObject& object, const char* name, bool value)
{
    FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) property.SetBool(value);
}

// ---- FBX 5 legacy: filter parameters and control sets ----

void CharactersReadFilterSet(FbxFieldFile& file, FbxCharacter& character)
{
    // Each PARAM names one parameter, which FbxCharacter translates into the names of a value
    // property and a mode property. Unknown parameters are skipped and their blocks still closed.
    while (file.FieldReadBegin("PARAM")) {
        if (file.FieldReadBlockBegin()) {
            const FbxText name(file.FieldReadTextField("NAME", "PARAM"));
            const int32_t mode = file.FieldReadIntField("MODE", 0);
            // VALUE serves as the default for VALUE0, so VALUE0 wins when both are present: 5 and
            // 7 give 7, while VALUE 5 alone gives 5.
            double value = file.FieldReadDoubleField("VALUE", 0.0);
            value = file.FieldReadDoubleField("VALUE0", value);
            const double minimum = file.FieldReadDoubleField("MIN", 0.0);
            const double maximum = file.FieldReadDoubleField("MAX", 0.0);
            const char* modeName = nullptr;
            const char* valueName = nullptr;
            int32_t component = 0, unit = 0;
            if (FbxCharacter::FindParameterInfo(name.GetChars(), modeName, valueName, component, unit)) {
                FbxObjectProperty property =
                        valueName && *valueName ? character.FindProperty(valueName) : FbxObjectProperty();
                if (property.IsValid()) {
                    // The file holds every value as a double, and the property's own type decides
                    // the conversion: 2.9 becomes 2 in the integer cases, and a bool is true only
                    // above zero.
                    switch (property.GetBasicType()) {
                    case 10: property.SetInt(int32_t(value)); break;
                    case 9: property.SetBool(value > 0.0); break;
                    case 12: property.SetDouble(value); break;
                    case 17: property.SetInt(int32_t(value)); break;
                    // One PARAM carries a single component, so the current three are fetched first
                    // to keep the other two. With (1, 2, 3), component 1 and value 9, the property
                    // becomes (1, 9, 3).
                    case 14: {
                        double values[3];
                        property.GetDouble3(values);
                        if (component >= 0 && component < 3) values[component] = value;
                        property.SetDouble3(values);
                        break;
                    }
                    default: break;
                    }
                    property.SetBounds(minimum, maximum);
                }
                // Handled apart from the value, so a mode is stored even when the value property
                // was not found. A bool property is true for mode 1 only, an integer property
                // takes the number as it is, and other types are left alone.
                FbxObjectProperty modeProperty =
                        modeName && *modeName ? character.FindProperty(modeName) : FbxObjectProperty();
                if (modeProperty.IsValid()) {
                    if (modeProperty.GetBasicType() == 9) modeProperty.SetBool(mode == 1);
                    else if (modeProperty.GetBasicType() == 17) modeProperty.SetInt(mode);
                }
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

// The set's present state supplies the defaults, so fields absent from the file change nothing in
// it.
void CharactersReadControlSet(const CharactersReader& reader, FbxCharacterControlSet& set)
{
    FbxFieldFile& file = reader.file;
    set.SetKind(file.FieldReadIntField("TYPE", set.GetKind()));
    set.SetLockTransform(file.FieldReadIntField("LOCK_XFORM", set.GetLockTransform() ? 1 : 0) != 0);
    set.SetLockPick(file.FieldReadIntField("LOCK_PICK", set.GetLockPick() ? 1 : 0) != 0);
    auto readLink = [&reader, &set, &file](int32_t id) {
        FbxControlSetNodeEntry entry;
        entry.node = reader.Model(FbxObject::StripNamePrefix(file.FieldReadTextField("MODEL", "")));
        entry.templateName = FbxText(file.FieldReadTextField("NAME", ""));
        // A link with neither a model that was found nor a name is dropped, which leaves the entry
        // already in the set for that id.
        if (entry.node != nullptr || !entry.templateName.IsEmpty()) set.SetNodeEntry(id, entry);
    };
    if (file.FieldReadBegin("REFERENCE")) {
        if (file.FieldReadBlockBegin()) {
            readLink(FbxCharacter::kReferenceNodeId);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    for (const CharactersGroupField& group : kCharactersGroups) {
        if (group.group == 7) continue; // control sets have no props group
        if (!file.FieldReadBegin(group.field)) continue;
        if (file.FieldReadBlockBegin()) {
            CharactersReadGroupLinks(file, group.group, readLink);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // Walks the LINK blocks of one effector field. The callback runs while the block is open and
    // may return early, because closing the block and field is done here.
    auto readEffectors = [&file](const char* field, auto readOne) {
        if (!file.FieldReadBegin(field)) return;
        if (file.FieldReadBlockBegin()) {
            while (file.FieldReadBegin("LINK")) {
                if (file.FieldReadBlockBegin()) {
                    readOne();
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    };
    readEffectors("EFFECTOR", [&]() {
        const int32_t id = FbxCharacterControlSet::GetEffectorId(file.FieldReadTextField("NAME", "Unknown"));
        if (id < 0) return;
        FbxNode* node = reader.Model(FbxObject::StripNamePrefix(file.FieldReadTextField("MODEL", "")));
        if (node == nullptr) return;
        // Reads the effector as it stands so that each absent flag keeps its value: without SHOW,
        // a shown effector stays shown. An unknown effector name or a model that was not found has
        // already ended the callback by then.
        FbxControlSetEffector current;
        set.GetEffector(id, &current);
        const bool show = file.FieldReadIntField("SHOW", current.show ? 1 : 0) != 0;
        const bool t = file.FieldReadIntField("TACTIVE", current.translationActive ? 1 : 0) != 0;
        const bool r = file.FieldReadIntField("RACTIVE", current.rotationActive ? 1 : 0) != 0;
        const bool ct = file.FieldReadIntField("CANDIDATE_TACTIVE", current.candidateTranslationActive ? 1 : 0) != 0;
        const bool cr = file.FieldReadIntField("CANDIDATE_RACTIVE", current.candidateRotationActive ? 1 : 0) != 0;
        set.SetEffector(id, node, show, t, r, ct, cr);
    });
    readEffectors("EFFECTOR_AUX1", [&]() {
        const int32_t id = FbxCharacterControlSet::GetEffectorId(file.FieldReadTextField("NAME", "Unknown"));
        if (id < 0) return;
        // The auxiliary effector's model keeps its type prefix.
        FbxNode* node = reader.Model(file.FieldReadTextField("MODEL", ""));
        if (node != nullptr) set.SetAuxiliaryEffector(id, node, 1);
    });
}

// FBX 5 character record; the input type and index are written for legacy files only.
void CharactersRead5(const CharactersReader& reader, FbxCharacter& character, int32_t* inputType, int32_t* inputIndex)
{
    FbxFieldFile& file = reader.file;
    const bool legacy = reader.Legacy();
    if (legacy) {
        // Without INPUTOUTPUTTYPE, kinds 1 and 2 stand for themselves and any other kind gives 4,
        // a type for which ReadLegacyCharacters5 binds no input.
        const int32_t kind = character.GetInputKind();
        const int32_t current = kind == 1 || kind == 2 ? kind : 4;
        const int32_t type = file.FieldReadIntField("INPUTOUTPUTTYPE", current);
        // Only types 0 and 1 have an index field; for the others the index stays -1.
        int32_t index = -1;
        if (type == 0) index = file.FieldReadIntField("ACTORINDEX", -1);
        else if (type == 1) index = file.FieldReadIntField("CHARACTERINDEX", -1);
        // Both outputs may be null, as when ReadCharacter5 calls this without wanting the input.
        if (inputType) *inputType = type;
        if (inputIndex) *inputIndex = index;
    }
    CharactersReadLinks(reader, character, legacy);
    if (!legacy) return;
    if (file.FieldReadBegin("FILTERSET")) {
        if (file.FieldReadBlockBegin()) {
            CharactersReadFilterSet(file, character);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // The second name is tried only when the first is absent, so at most one field is open here
    // and the single end call below matches it.
    if (file.FieldReadBegin("CONTROLSET") || file.FieldReadBegin("MB_CONTROLSET")) {
        if (file.FieldReadBlockBegin()) {
            if (FbxCharacterControlSet* set = character.ControlSetObject()) CharactersReadControlSet(reader, *set);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

} // namespace

// Without a container, or for an object that is not a character, the plain property reader takes
// over.
bool ReadCharacter7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (reader.container == nullptr || !object.Is(FbxCharacter::StaticClassId())) return ReadPlainProperties7(reader, object);
    FbxFieldFile& file = *reader.container;
    auto& character = static_cast<FbxCharacter&>(object);
    character.SetVersion(file.FieldReadIntField("Version", 0));
    reader.AdvanceProgress(&character);
    ReadProperties70(reader, &character);
    // Written even when the fields are absent: the record's flags override the property block.
    CharactersSetBool(character, "LockXForm", file.FieldReadBoolField("LOCK_XFORM", false));
    CharactersSetBool(character, "LockPick", file.FieldReadBoolField("LOCK_PICK", false));
    // Comes after the property block, so the offsets of the link blocks replace those that the
    // properties brought. No FBX 6 context is passed, as links of this version are not bound to
    // models here.
    CharactersReadLinks(CharactersReader{file, 7}, character, false);
    return true;
}

// Sets no version, unlike the FBX 7 reader: ApplyReader6FixUps sets it to 0 later, just before it
// upgrades the roll convention. The three flags follow the property block and replace its values,
// with false when a field is absent.
bool ReadCharacter6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (reader.container == nullptr || !object.Is(FbxCharacter::StaticClassId())) return ReadPlainProperties6(reader, object);
    FbxFieldFile& file = *reader.container;
    auto& character = static_cast<FbxCharacter&>(object);
    reader.AdvanceProgress(&character);
    ReadProperties6(reader, character, true);
    CharactersSetBool(character, "Characterize", file.FieldReadBoolField("CHARACTERIZE", false));
    CharactersSetBool(character, "LockXForm", file.FieldReadBoolField("LOCK_XFORM", false));
    CharactersSetBool(character, "LockPick", file.FieldReadBoolField("LOCK_PICK", false));
    CharactersReadLinks(CharactersReader{file, 6, &reader}, character, false);
    return true;
}

bool ReadCharacter5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (reader.container == nullptr || !object.Is(FbxCharacter::StaticClassId())) return true;
    // The input type and index are not wanted here; only ReadLegacyCharacters5 binds inputs and
    // makes plugs for control sets.
    CharactersRead5(CharactersReader{*reader.container, 5, &reader}, static_cast<FbxCharacter&>(object), nullptr,
                    nullptr);
    return true;
}

// Works in two passes: the first creates and fills a character for each CHARACTER block, the
// second binds the inputs. A container without the legacy layout or a document that is not a scene
// counts as success with nothing to do.
bool ReadLegacyCharacters5(FbxReaderContext6& reader, FbxDocument* document)
{
    if (reader.container == nullptr || !reader.container->IsLegacyLayout()) return true;
    if (document == nullptr || !document->Is(FbxScene::StaticClassId())) return true;
    auto* scene = static_cast<FbxScene*>(document);
    FbxFieldFile& file = *reader.container;
    const CharactersReader charactersReader{file, 5, &reader};
    // The inner pair holds the index first and the type second, the reverse of the order in which
    // CharactersRead5 takes them.
    std::vector<std::pair<FbxCharacter*, std::pair<int32_t, int32_t>>> read;
    int counter = 0;
    while (file.FieldReadBegin("CHARACTER")) {
        if (file.FieldReadBlockBegin()) {
            std::string name;
            if (file.FieldReadBegin("CONSTRAINT")) {
                name = FbxObject::StripNamePrefix(file.FieldReadText());
                file.FieldReadEnd();
            } else {
                // Blocks without a CONSTRAINT field are named Character, Character1, Character2
                // and so on. Named blocks do not advance the counter.
                name = "Character";
                if (counter > 0) name += std::to_string(counter);
                ++counter;
            }
            FbxCharacter* character = FbxCharacter::CreateIn(scene, name.c_str());
            if (character != nullptr) {
                int32_t type = 4, index = -1;
                CharactersRead5(charactersReader, *character, &type, &index);
                read.push_back({character, {index, type}});
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // Inputs are bound once every character exists: an index may name a later character.
    const int32_t count = scene->GetCharacterCount();
    for (size_t i = 0; i < read.size(); ++i) {
        FbxCharacter* character = read[i].first;
        const int32_t index = read[i].second.first;
        const int32_t type = read[i].second.second;
        FbxCharacterControlSet* set = character->ControlSetObject();
        FbxControlSetPlug* plug = nullptr;
        // A control set of nonzero kind gets a plug whatever the input type is, and a character
        // named Hero gives Hero_Ctrl. Whether that plug also becomes the input is decided below.
        if (set != nullptr && set->GetKind() != 0) {
            const std::string plugName = std::string(character->GetName()) + "_Ctrl";
            plug = FbxControlSetPlug::CreateIn(scene, plugName.c_str());
            if (plug != nullptr) set->StoreToPlug(plug);
        }
        // Type 2 needs the plug made above. Type 1 needs a character without an active control set
        // and an index in the scene's own character list: with three characters, 0 to 2 are
        // accepted, and -1 or 3 binds nothing. All other types leave the input alone.
        if (type == 2 && plug != nullptr) {
            character->SetInput(FbxCharacter::eInputControlSetPlug, plug);
        } else if (type == 1 && (set == nullptr || set->GetKind() == 0) && index >= 0 && index < count) {
            character->SetInput(FbxCharacter::eInputCharacter, scene->GetCharacter(index));
        }
    }
    return true;
}

} // namespace Tessarine::fbx
