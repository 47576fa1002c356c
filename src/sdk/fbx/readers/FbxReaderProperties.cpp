// Property blocks of FBX 7, 6 and 5 object records and the "BinaryData" chunks of blob values.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// ---- Binary data ----

bool FbxBlobSink::Reserve(int32_t size)
{
    // A zero size is accepted and leaves a sink that takes no bytes; a negative size is refused
    // before the earlier announcement or bytes are touched.
    if (size < 0) return false;
    mAnnounced = size;
    // The sink can be used again for another blob, because bytes from an earlier read are dropped
    // here.
    mBytes.clear();
    return true;
}

// Appends a chunk only if it fits whole within the announced size. With 10 bytes announced and 8
// held, a count of 3 gives 11 and is refused with nothing appended, while a count of 2 is taken.
bool FbxBlobSink::Write(const void* bytes, int32_t count)
{
    // The sum is formed in 64 bits, so a held size and a count that are both near the int32 limit
    // cannot wrap and slip past the comparison.
    if (count < 0 || int64_t(mBytes.size()) + count > mAnnounced) return false;
    const auto* first = static_cast<const uint8_t*>(bytes);
    mBytes.insert(mBytes.end(), first, first + count);
    return true;
}

// The narrowing to int32_t loses nothing, since Write keeps the byte count at or below the
// announced size, itself an int32_t.
FbxBlobValue FbxBlobSink::Blob() const { return FbxBlobValue(mBytes.data(), int32_t(mBytes.size())); }

bool FbxBlobSink::StoreInProperty(FbxObjectProperty& property) const
{
    const FbxBlobValue blob = Blob();
    return property.SetValue(&blob, kFbxBlobType, true);
}

namespace {

// The nested "BinaryData" chunks of the current field into a sink that accepted the size.
bool ReadBinaryChunks(FbxFieldFile& file, FbxErrorState& status, FbxBinarySink& sink, int32_t size)
{
    // A field without a nested block fails here without setting the status, unlike a chunk that
    // cannot be decoded.
    if (!file.FieldReadBlockBegin()) return false;
    const int count = file.FieldInstanceCount("BinaryData");
    // Counts down the announced bytes still wanted, and both loops stop at zero. For a size of 0
    // no chunk is opened and the result is true.
    int64_t remaining = size;
    bool ok = true;
    for (int i = 0; i < count && remaining > 0 && ok; ++i) {
        if (!file.FieldReadBegin("BinaryData")) continue;
        const int values = file.FieldValueCount();
        // One chunk field may carry several values, and they are joined in order as one byte
        // stream.
        for (int v = 0; v < values && remaining > 0 && ok; ++v) {
            int length = 0;
            const void* bytes = file.FieldReadBytes(length);
            if (bytes && length > 0) {
                // Bytes beyond the announced size are cut off, not treated as an error. With a
                // size of 10 and two values of 6 bytes, the first is written whole and the second
                // is clipped to 4.
                const int32_t clipped = int32_t(std::min<int64_t>(length, remaining));
                if (sink.Write(bytes, clipped)) {
                    remaining -= clipped;
                    // Success skips the error below, which is shared by a null value, an empty
                    // value and a write the sink refused.
                    continue;
                }
            }
            status.SetError(1, "Error decoding binary data chunk. The file may be corrupted. (%s%s%s)",
                            file.OpenedFileName(), *file.OpenedFileName() ? ": " : "", file.CurrentPlace().c_str());
            ok = false;
        }
        // The chunk field, and the block after the loop, are closed on the error path too, so the
        // caller gets the file back at the level where it was.
        file.FieldReadEnd();
    }
    file.FieldReadBlockEnd();
    return ok;
}

} // namespace

// The field holds the byte count as its next value and the data in its nested block. The sink
// hears the size first and can refuse it before any chunk is read; that refusal is reported with
// the size.
bool ReadBinaryData(FbxFieldFile& file, FbxErrorState& status, FbxBinarySink& sink)
{
    const int32_t size = file.FieldReadInt();
    if (!sink.Reserve(size)) {
        status.SetError(1, "Error decoding binary data chunk. Cannot write data. (%s%s%s: %d bytes)",
                        file.OpenedFileName(), *file.OpenedFileName() ? ": " : "", file.CurrentPlace().c_str(), size);
        return false;
    }
    return ReadBinaryChunks(file, status, sink, size);
}

// Forwards to the overload above with the reader's own file and status. Without an open container
// it returns false and sets no error.
bool ReadBinaryData(FbxFileReader7Private& reader, FbxBinarySink& sink)
{
    if (!reader.container) return false;
    return ReadBinaryData(*reader.container, *reader.status, sink);
}

// ---- Property records of FBX 7 and FBX 6 ----

uint32_t PropertyNibbleBits(const char* flags, char letter, int shift)
{
    const char* at = flags ? std::strchr(flags, letter) : nullptr;
    if (!at) return 0;
    const char next = at[1];
    // A letter with no level after it means all four bits: "L" alone with shift 7 gives 15 << 7 =
    // 1920. The digits therefore need to run only from 1 to 14. At the end of the string, next is
    // the terminator and also ends up here.
    uint32_t nibble = 15;
    if (next >= '1' && next <= '9') nibble = uint32_t(next - '0');
    else if (next >= 'a' && next <= 'e') nibble = uint32_t(next - 'a' + 10);
    return nibble << shift;
}

namespace {

// The search is case-sensitive, which keeps the lower-case level digits apart from flag letters:
// the 'a' in "La" does not count as 'A'.
bool PropsHasLetter(const std::string& flags, char letter) { return flags.find(letter) != std::string::npos; }

// The sub type is the more specific name and is tried first; the type name is used when the sub
// type is empty, unknown or resolves to the undefined type. Null means neither name is usable, and
// the record is then skipped.
const FbxValueType* PropsResolveType(const std::string& subType, const std::string& typeName)
{
    const FbxValueType& undefined = FbxUndefinedDataTypeHandle();
    if (!subType.empty()) {
        const FbxValueType* type = FbxManager::GetDataTypeFromName(subType.c_str());
        if (type && type->IsValid() && *type != undefined) return type;
    }
    const FbxValueType* type = FbxManager::GetDataTypeFromName(typeName.c_str());
    if (type && type->IsValid() && *type != undefined) return type;
    return nullptr;
}

// Records of these types carry no value to read, so PropsReadRecord must not take one from the
// field for them.
bool PropsIsValueless(const FbxValueType& type)
{
    return type == FbxDataTypeHandle(FbxDataTypeIndex::Event) || type == FbxDataTypeHandle(FbxDataTypeIndex::Action)
           || type == FbxDataTypeHandle(FbxDataTypeIndex::Compound);
}

// Finds the property by its path below the target's root property or creates it (a child of its parent path, or
// a top-level property); a property created here gets the reader's flag.
FbxObjectProperty PropsFindOrCreate(FbxObject& target, const std::string& name, const FbxValueType& type)
{
    FbxObjectProperty property = target.FindPropertyByPath(name.c_str(), true);
    if (property.IsValid()) return property;
    // The last '|' splits the path: "A|B|C" needs the parent "A|B" and creates the child "C".
    const size_t bar = name.rfind('|');
    if (bar != std::string::npos) {
        const FbxObjectProperty parent = target.FindPropertyByPath(name.substr(0, bar).c_str(), true);
        // Missing parents are not created on the way. A child whose parent is neither on the
        // object already nor made by an earlier record yields an invalid property, and its record
        // is dropped.
        if (!parent.IsValid()) return FbxObjectProperty();
        property = FbxObjectProperty::CreateChild(parent, type, name.c_str() + bar + 1, "", false);
    } else {
        property = FbxObjectProperty::Create(&target, type, name.c_str(), "", false);
    }
    if (property.IsValid()) property.ModifyFlag(kPropertyCreatedByReader, true);
    return property;
}

void PropsApplyFlag(FbxObjectProperty& property, uint32_t bit, bool present)
{
    if (property.GetFlag(bit) != present) property.ModifyFlag(bit, present);
}

// Replaces a whole group of bits, where PropsApplyFlag handles a single one. The bits passed in
// must lie inside the mask, or the comparison can never match.
void PropsApplyMask(FbxObjectProperty& property, uint32_t mask, uint32_t bits)
{
    const uint32_t flags = property.GetFlags();
    if ((flags & mask) == bits) return;
    // The group is cleared before the new level is set. Otherwise old bits would stay: going from
    // level 5 to level 2 would leave 7.
    property.ModifyFlag(mask, false);
    if (bits) property.ModifyFlag(bits, true);
}

// Reads the value by the property's basic type and stores it; answers the enum index for enum types.
int32_t PropsReadValue(FbxFieldFile& file, FbxErrorState& status, FbxObjectProperty& property, int32_t basic)
{
    switch (basic) {
    case kFbxInt8Type: {
        const int8_t v = file.FieldReadInt8();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxUInt8Type: {
        const uint8_t v = file.FieldReadUInt8();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxInt16Type: {
        const int16_t v = file.FieldReadInt16();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxUInt16Type: {
        const uint16_t v = file.FieldReadUInt16();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxUInt32Type: {
        const uint32_t v = file.FieldReadUInt32();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxInt64Type: {
        const int64_t v = file.FieldReadInt64();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxUInt64Type: {
        const uint64_t v = file.FieldReadUInt64();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxHalfFloatType: {
        const FbxHalfFloat v(file.FieldReadFloat());
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxBoolType: {
        const bool v = file.FieldReadBool();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxInt32Type: {
        const int32_t v = file.FieldReadInt();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxFloatType: {
        const float v = file.FieldReadFloat();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxDoubleType: {
        const double v = file.FieldReadDouble();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type: {
        // One buffer large enough for a 4x4 matrix serves all four types; the count picks how many
        // of the 16 doubles are read.
        double v[16] = {};
        const int count = basic == kFbxDouble2Type   ? 2
                          : basic == kFbxDouble3Type ? 3
                          : basic == kFbxDouble4Type ? 4
                                                     : 16;
        for (int i = 0; i < count; ++i) v[i] = file.FieldReadDouble();
        property.SetValue(v, basic, true);
        break;
    }
    case kFbxEnumType:
    // The enum type occurs with either sign. Both are stored as a plain int32, and the index is
    // also returned because the caller has to set it again once the item list is filled.
    case -kFbxEnumType: {
        const int32_t v = file.FieldReadInt();
        property.SetValue(&v, kFbxInt32Type, true);
        return v;
    }
    case kFbxTextType: {
        const FbxText v(file.FieldReadText());
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxTimeType: {
        const FbxTickTime v = file.FieldReadTime();
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxBlobType: {
        FbxBlobSink sink;
        // The sink collects the whole blob first, so a chunk that fails halfway does not leave
        // partial data in the property.
        if (ReadBinaryData(file, status, sink)) sink.StoreInProperty(property);
        break;
    }
    case kFbxDistanceType: {
        // The number comes before its unit name in the field. Reading it in its own statement
        // fixes that order, which two reads within one argument list would not guarantee.
        const float value = file.FieldReadFloat();
        const FbxLengthValue v = FbxLengthValue::FromUnitName(value, file.FieldReadText());
        property.SetValue(&v, basic, true);
        break;
    }
    case kFbxDateTimeType: {
        const char* text = file.FieldReadText();
        FbxDateTimeValue v;
        // Empty or unparsable text leaves the property's present value alone, though the text has
        // been taken from the field.
        if (text && *text && v.FromChars(text)) property.SetValue(&v, basic, true);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The FBX 6 blob: nothing for a count of 0 or less; otherwise the chunks (the property keeps its value on failure).
void PropsReadBlob6(FbxFieldFile& file, FbxErrorState& status, FbxObjectProperty& property)
{
    const int32_t size = file.FieldReadInt();
    FbxBlobSink sink;
    // Unlike ReadBinaryData, a size of zero or less ends quietly here, with no error in the status
    // and no empty blob stored.
    if (size <= 0 || !sink.Reserve(size)) return;
    if (ReadBinaryChunks(file, status, sink, size)) sink.StoreInProperty(property);
}

// Reads the lower and then the upper limit that follow the value of a user-defined property. How
// they are written depends on the file version as well as the type: a bool's limits are doubles in
// version 7 and bools in version 6.
void PropsReadBounds(FbxFieldFile& file, FbxObjectProperty& property, int32_t basic, int version)
{
    double low = 0.0, high = 0.0;
    switch (basic) {
    case kFbxInt8Type:
        low = file.FieldReadInt8();
        high = file.FieldReadInt8();
        break;
    case kFbxUInt8Type:
        low = file.FieldReadUInt8();
        high = file.FieldReadUInt8();
        break;
    case kFbxInt16Type:
        low = file.FieldReadInt16();
        high = file.FieldReadInt16();
        break;
    case kFbxUInt16Type:
        low = file.FieldReadUInt16();
        high = file.FieldReadUInt16();
        break;
    case kFbxUInt32Type:
        low = file.FieldReadUInt32();
        high = file.FieldReadUInt32();
        break;
    case kFbxInt64Type:
        // In version 7 nothing is read for this type and the property's bounds stay as they are.
        if (version == 7) return;
        // Bounds are kept as doubles, so 64-bit limits beyond 2^53 in size may be rounded.
        low = double(file.FieldReadInt64());
        high = double(file.FieldReadInt64());
        break;
    case kFbxUInt64Type:
        low = double(file.FieldReadUInt64());
        high = double(file.FieldReadUInt64());
        break;
    case kFbxHalfFloatType:
    case kFbxFloatType:
        if (version == 7) {
            low = file.FieldReadDouble();
            high = file.FieldReadDouble();
        } else {
            low = file.FieldReadFloat();
            high = file.FieldReadFloat();
        }
        break;
    case kFbxBoolType:
        if (version == 7) {
            low = file.FieldReadDouble();
            high = file.FieldReadDouble();
        } else {
            low = file.FieldReadBool() ? 1.0 : 0.0;
            high = file.FieldReadBool() ? 1.0 : 0.0;
        }
        break;
    case kFbxInt32Type:
        low = file.FieldReadInt();
        high = file.FieldReadInt();
        break;
    case kFbxDoubleType:
        low = file.FieldReadDouble();
        high = file.FieldReadDouble();
        break;
    default:
        // Types without a numeric range, such as text or vectors, take nothing from the field and
        // keep their bounds.
        return;
    }
    property.SetLowerBound(low);
    property.SetUpperBound(high);
}

// FBX 7 drops empty items; FBX 6 keeps them, except the one after a trailing '~'.
void PropsAddEnumItems(FbxObjectProperty& property, const char* text, int version)
{
    if (!text || !*text) return;
    std::vector<std::string> items;
    std::string item;
    // The loop also handles the terminator as a separator, so the last item is stored without
    // extra code after the loop.
    for (const char* c = text;; ++c) {
        if (*c == '~' || *c == '\0') {
            items.push_back(item);
            item.clear();
            if (*c == '\0') break;
        } else {
            item += *c;
        }
    }
    // Only one trailing empty item goes. "A~~B~" splits into A, empty, B, empty and loses the last
    // one; version 6 then adds A, empty, B, while version 7 adds A, B. Keeping the inner empty
    // item leaves B in third place.
    if (!items.empty() && items.back().empty()) items.pop_back();
    for (const std::string& name : items) {
        if (version == 7 && name.empty()) continue;
        property.AddEnumValue(name.c_str());
    }
}

// One "P" or "Property" record; the field is current.
void PropsReadRecord(FbxFieldFile& file, FbxErrorState& status, FbxObject& object, int version, bool withSubType,
                     bool acceptAttributeProperties)
{
    const std::string name = file.FieldReadText();
    const std::string typeName = file.FieldReadText();
    // Whether a sub type is present depends on the enclosing block. With the wrong setting, the
    // flags would be read from the neighbouring value and everything after them would shift by
    // one.
    const std::string subType = withSubType ? file.FieldReadText() : "";
    const std::string flags = file.FieldReadText();

    // In version 6 the letter 'N' marks a property meant for the node's attribute. A caller that
    // does not accept those has the record skipped before anything is looked up or created.
    const bool attributeFlag = version == 6 && PropsHasLetter(flags, 'N');
    if (attributeFlag && !acceptAttributeProperties) return;

    const FbxValueType* type = PropsResolveType(subType, typeName);
    if (!type) return;

    FbxObject* target = &object;
    FbxObjectProperty property;
    if (version == 6) {
        auto* node = dynamic_cast<FbxNode*>(&object);
        FbxObject* attribute = node ? node->GetNodeAttribute() : nullptr;
        if (attributeFlag && attribute) target = attribute;
        property = target->FindPropertyByPath(name.c_str(), true);
        // An unmarked record is tried on the node first and then on its attribute. If neither has
        // the property, it is created on the node, since target still points there.
        if (!property.IsValid() && !attributeFlag && attribute) {
            property = attribute->FindPropertyByPath(name.c_str(), true);
        }
    }
    // For version 7 this is the only lookup; for version 6 it is reached when the searches above
    // found nothing.
    if (!property.IsValid()) property = PropsFindOrCreate(*target, name, *type);
    if (!property.IsValid()) return;

    // The flags are set both ways: a letter missing from the record clears the matching flag on a
    // property that already existed.
    PropsApplyFlag(property, kPropertyAnimatable, PropsHasLetter(flags, 'A'));
    PropsApplyFlag(property, kPropertyUserDefined, PropsHasLetter(flags, 'U'));
    PropsApplyFlag(property, kPropertyAnimated, PropsHasLetter(flags, '+'));
    PropsApplyFlag(property, kPropertyHidden, PropsHasLetter(flags, 'H'));
    if (version == 7) {
        // The lock level fills bits 7 to 10 and the mute level bits 11 to 14, so the two shifts
        // must agree with the masks.
        PropsApplyMask(property, kPropertyLockMask, PropertyNibbleBits(flags.c_str(), 'L', 7));
        PropsApplyMask(property, kPropertyMuteMask, PropertyNibbleBits(flags.c_str(), 'M', 11));
    }

    // An existing property keeps its own type even if the record names another, and the value is
    // read by that type.
    const int32_t basic = property.GetBasicType();
    int32_t enumIndex = 0;
    // This test uses the type named in the record, not the property's, because it asks whether the
    // record holds a value at all.
    if (!PropsIsValueless(*type)) {
        if (basic == kFbxBlobType && version == 6) PropsReadBlob6(file, status, property);
        else enumIndex = PropsReadValue(file, status, property, basic);
    }
    if (PropsHasLetter(flags, 'U')) {
        if (basic == kFbxEnumType || basic == -kFbxEnumType) {
            PropsAddEnumItems(property, file.FieldReadText(), version);
            // The value was first stored before the items were added, so the index is set again
            // now that the list is filled.
            property.SetValue(&enumIndex, kFbxInt32Type, true);
        } else {
            PropsReadBounds(file, property, basic, version);
        }
    }
}

// The records of an entered block.
void PropsReadBlock(FbxFieldFile& file, FbxErrorState& status, FbxObject& object, const char* recordName, int version,
                    bool withSubType, bool acceptAttributeProperties)
{
    FbxPropertyTable* table = object.RootProperty().GetTable();
    // The name cache covers the lookups and creations of the whole block. It must be ended after
    // the loop, so a record that cannot be used is passed over and the loop is not left early.
    if (table) ObjectKernel::BeginNameCache(table);
    const int count = file.FieldInstanceCount(recordName);
    for (int i = 0; i < count; ++i) {
        const bool begun = file.FieldReadBeginAt(recordName, i);
        if (!begun) continue;
        PropsReadRecord(file, status, object, version, withSubType, acceptAttributeProperties);
        file.FieldReadEnd();
    }
    if (table) ObjectKernel::EndNameCache(table);
}

} // namespace

// An object without this block is normal and keeps its properties, so the result is true in that
// case as well. Trouble with a single blob shows up in the status, not in the return value.
bool ReadProperties70(FbxFieldFile& file, FbxErrorState& status, FbxObject& object)
{
    if (!file.FieldReadBegin("Properties70")) return true;
    if (!file.FieldReadBlockBegin()) {
        file.FieldReadEnd();
        return true;
    }
    PropsReadBlock(file, status, object, "P", 7, true, true);
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    return true;
}

bool ReadProperties70(FbxFileReader7Private& reader, FbxObject* object)
{
    if (!object || !reader.container) return true;
    return ReadProperties70(*reader.container, *reader.status, *object);
}

// Accepts either block name and returns false only when neither is present. The newer layout is
// tried first; its records have a sub type, those of "Properties60" do not.
bool ReadProperties6(FbxFieldFile& file, FbxErrorState& status, FbxObject& object, bool acceptAttributeProperties)
{
    bool withSubType = true;
    if (!file.FieldReadBegin("Properties70")) {
        if (!file.FieldReadBegin("Properties60")) return false;
        withSubType = false;
    }
    if (!file.FieldReadBlockBegin()) {
        file.FieldReadEnd();
        return true;
    }
    PropsReadBlock(file, status, object, "Property", 6, withSubType, acceptAttributeProperties);
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    return true;
}

// A missing container counts as failure here, whereas the FBX 7 overload returns true for it.
bool ReadProperties6(FbxReaderContext6& reader, FbxObject& object, bool acceptAttributeProperties)
{
    if (!reader.container) return false;
    return ReadProperties6(*reader.container, *reader.status, object, acceptAttributeProperties);
}

bool ReadProperties6(FbxReaderContext6& reader, FbxObject& object)
{
    // The record readers shared by FBX 6 and FBX 5 come here: an FBX 5 record carries the FBX 5 block.
    if (reader.version == 5) return ReadProperties5(reader, object);
    return ReadProperties6(reader, object, true);
}

// ---- FBX 5 ----

namespace {

// The basic types an FBX 5 "Properties" field is read for; the others read nothing.
bool PropsReadIn5(int32_t basic)
{
    switch (basic) {
    case kFbxBoolType:
    case kFbxInt32Type:
    case kFbxFloatType:
    case kFbxDoubleType:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
    case kFbxEnumType:
    case kFbxTextType:
    case kFbxTimeType:
    case kFbxDistanceType:
        return true;
    default:
        return false;
    }
}

// Finds the first node attribute connected to the object's root property. If that is the object
// itself the answer is null, which keeps ReadProperties5 from going through the same properties
// twice.
FbxObject* PropsFirstAttributeSource(FbxObject& object)
{
    const FbxObjectProperty& root = object.RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (dynamic_cast<FbxNodeAttribute*>(source)) return source == &object ? nullptr : source;
    }
    return nullptr;
}

} // namespace

// Works the other way round from the newer formats: it walks the properties the object already has
// and looks for a field named after each. Nothing is created, and fields that match no property
// are ignored.
bool ReadProperties5(FbxReaderContext6& reader, FbxObject& object)
{
    FbxFieldFile* file = reader.container;
    if (!file || !file->IsLegacyLayout()) return true;
    if (!file->FieldReadBegin("Properties")) return true;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return true;
    }
    // A block without a "Version" field counts as version 0 and is skipped like any other below
    // 100.
    if (file->FieldReadIntField("Version", 0) >= 100) {
        // The connected attribute is filled from the same block after the object, so a field whose
        // name exists on both is read for each of them.
        FbxObject* owners[2] = {&object, PropsFirstAttributeSource(object)};
        for (FbxObject* owner : owners) {
            if (!owner) continue;
            for (FbxObjectProperty p = owner->GetFirstProperty(); p.IsValid(); p = owner->GetNextProperty(p)) {
                if (p.GetFlag(kPropertyAnimatable)) continue;
                const FbxText name = p.GetName();
                if (!file->FieldReadBegin(name.GetChars())) continue;
                // A type that is not read in FBX 5 still has its field opened, so the closing call
                // below must run in either case.
                if (PropsReadIn5(p.GetBasicType())) PropsReadValue(*file, *reader.status, p, p.GetBasicType());
                file->FieldReadEnd();
            }
        }
    }
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return true;
}

// Creates one animatable, user-defined property for each "UserProperty" field whose type name is
// known. A field with an unknown type is closed again and the loop moves on to the next.
bool ReadUserProperties5(FbxReaderContext6& reader, FbxObject& object)
{
    FbxFieldFile* file = reader.container;
    if (!file || !file->IsLegacyLayout()) return true;
    while (file->FieldReadBegin("UserProperty")) {
        if (file->FieldReadBlockBegin()) {
            const std::string name = file->FieldReadTextField("Name", "UserProp");
            const std::string type = file->FieldReadTextField("Type", "");
            const std::string label = file->FieldReadTextField("Label", "");
            // The type becomes part of the property name: "Speed" of type "Number" is created as
            // "Speed (Number)". Only "Vector", in any letter case, keeps the bare name.
            const std::string fullName =
                    FbxCompareNoCase(type.c_str(), "Vector") == 0 ? name : name + " (" + type + ")";
            const FbxValueType* dataType = FbxManager::GetDataTypeFromName(type.c_str());
            FbxObjectProperty property;
            if (dataType)
                property = FbxObjectProperty::Create(&object, *dataType, fullName.c_str(), label.c_str(), true);
            if (property.IsValid()) {
                property.ModifyFlag(kPropertyUserDefined, true);
                property.ModifyFlag(kPropertyAnimatable, true);
                property.ModifyFlag(kPropertyCreatedByReader, true);
                FbxValueType propertyType;
                property.GetDataType(propertyType);
                const int32_t basic = property.GetBasicType();
                // Colours are recognised by data type before the basic types are tested; a colour
                // stored as three or four doubles would otherwise take the vector branch and miss
                // the clamping.
                if (propertyType == FbxDataTypeHandle(FbxDataTypeIndex::Color)
                    || propertyType == FbxDataTypeHandle(FbxDataTypeIndex::ColorAndAlpha)) {
                    if (file->FieldReadBegin("Value")) {
                        // Only three components are read and limited to 0 through 1, so 1.5
                        // becomes 1.0. Alpha stays at 1.0 for both colour types.
                        double rgba[4] = {0.0, 0.0, 0.0, 1.0};
                        for (int i = 0; i < 3; ++i) rgba[i] = std::clamp(file->FieldReadDouble(), 0.0, 1.0);
                        property.SetValue(rgba, kFbxDouble4Type, true);
                        file->FieldReadEnd();
                    }
                } else if (basic == kFbxBoolType) {
                    const bool v = file->FieldReadBoolField("Value", false);
                    property.SetValue(&v, kFbxBoolType, true);
                } else if (basic == kFbxInt32Type) {
                    const int32_t v = file->FieldReadIntField("Value", 0);
                    property.SetValue(&v, kFbxInt32Type, true);
                } else if (basic == kFbxFloatType || basic == kFbxDoubleType) {
                    const double v = file->FieldReadDoubleField("Value", 0.0);
                    // The type passed along describes the local buffer, not the property: a float
                    // property is also set from a double here.
                    property.SetValue(&v, kFbxDoubleType, true);
                } else if (basic == kFbxDouble3Type || basic == kFbxDouble4Type) {
                    if (file->FieldReadBegin("Value")) {
                        double v[3];
                        for (double& d : v) d = file->FieldReadDouble();
                        // Four-component properties are set from three values as well, so the type
                        // passed must be the three-double one; the buffer has no fourth element.
                        property.SetValue(v, kFbxDouble3Type, true);
                        file->FieldReadEnd();
                    }
                }
                // A missing "Min" or "Max" becomes an infinite bound, which leaves that side open.
                // This also runs for types that matched no branch above and so had no value read.
                property.SetLowerBound(file->FieldReadDoubleField("Min", -std::numeric_limits<double>::infinity()));
                property.SetUpperBound(file->FieldReadDoubleField("Max", std::numeric_limits<double>::infinity()));
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    return true;
}

} // namespace Tessarine::fbx
