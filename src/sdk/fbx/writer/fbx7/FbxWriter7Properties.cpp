// Property records ("P") and property templates of FBX 7 files, and the container options read before a write.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxTypeNames.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Tessarine::fbx {

namespace {

constexpr uint32_t kAnimatable = 2;
constexpr uint32_t kAnimated = 4;
constexpr uint32_t kUserDefined = 16;
constexpr uint32_t kHidden = 32;

// The digit of a four-bit L or M group: 1-9, a-e; 15 has none.
void AppendGroupLetter(std::string& flags, char letter, uint32_t group)
{
    if (group == 0) return;
    flags += letter;
    if (group < 10) {
        flags += static_cast<char>('0' + group);
    } else if (group < 15) {
        flags += static_cast<char>('a' + (group - 10));
    }
}

// A bound as the property's integer kind: NaN is 0, values outside the kind's range (infinities included) are held
// at its limits, others are truncated toward zero.
template <typename T>
T BoundAs(double value)
{
    if (std::isnan(value)) return T(0);
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= lowest) return std::numeric_limits<T>::lowest();
    if (value >= highest) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

void WriteBound(FbxFieldFile& file, int32_t basicType, double value)
{
    switch (basicType) {
    case 1:
        file.FieldWriteInt(BoundAs<int8_t>(value));
        break;
    case 2:
        file.FieldWriteInt(BoundAs<uint8_t>(value));
        break;
    case 3:
        file.FieldWriteShort(BoundAs<int16_t>(value));
        break;
    case 4:
        file.FieldWriteUShort(BoundAs<uint16_t>(value));
        break;
    case 5:
        file.FieldWriteUInt(BoundAs<uint32_t>(value));
        break;
    case 6:
        file.FieldWriteInt64(BoundAs<int64_t>(value));
        break;
    case 7:
        file.FieldWriteUInt64(BoundAs<uint64_t>(value));
        break;
    case 10:
        file.FieldWriteInt(BoundAs<int32_t>(value));
        break;
    default: // 8 and 12: doubles as they are
        file.FieldWriteDouble(value);
        break;
    }
}

// The property's value as a double (for bounds that the property does not have).
double ValueAsDouble(const FbxObjectProperty& property, int32_t basicType)
{
    switch (basicType) {
    case 1:
        return property.GetByte();
    case 2:
        return property.GetUByte();
    case 3:
        return property.GetShort();
    case 4:
        return property.GetUShort();
    case 5:
        return property.GetUInteger();
    case 6:
        return static_cast<double>(property.GetLongLong());
    case 7:
        return static_cast<double>(property.GetULongLong());
    case 8:
        return property.GetHalfFloat().ToFloat();
    case 10:
        return property.GetInt();
    default:
        return property.GetDouble();
    }
}

} // namespace

// The values of a property after its flag text, by basic type; the blob's bytes through a chunk source.
static void WritePropertyValues(FbxFieldFile& file, const FbxObjectProperty& property, int32_t basicType,
                                bool userDefined)
{
    switch (basicType) {
    case 1:
        file.FieldWriteInt(property.GetByte());
        break;
    case 2:
        file.FieldWriteInt(property.GetUByte());
        break;
    case 3:
        file.FieldWriteShort(property.GetShort());
        break;
    case 4:
        file.FieldWriteUShort(property.GetUShort());
        break;
    case 5:
        file.FieldWriteUInt(property.GetUInteger());
        break;
    case 6:
        file.FieldWriteInt64(property.GetLongLong());
        break;
    case 7:
        file.FieldWriteUInt64(property.GetULongLong());
        break;
    case 8:
        file.FieldWriteFloat(property.GetHalfFloat().ToFloat());
        break;
    case 9:
        file.FieldWriteInt(property.GetBool() ? 1 : 0);
        break;
    case 10:
        file.FieldWriteInt(property.GetInt());
        break;
    case 11:
        file.FieldWriteFloat(property.GetFloat());
        break;
    case 12:
        file.FieldWriteDouble(property.GetDouble());
        break;
    case 13: {
        double v[2] = {};
        property.GetVector2(v);
        file.FieldWriteDoubles(v, 2);
        break;
    }
    case 14: {
        double v[3] = {};
        property.GetDouble3(v);
        file.FieldWriteDoubles(v, 3);
        break;
    }
    case 15: {
        double v[4] = {};
        property.GetVector4(v);
        file.FieldWriteDoubles(v, 4);
        break;
    }
    case 16: {
        double m[16] = {};
        property.GetMatrix(m);
        for (int row = 0; row < 4; ++row) file.FieldWriteDoubles(m + row * 4, 4);
        break;
    }
    case 17:
    case -17: {
        file.FieldWriteInt(property.GetInt());
        if (userDefined) {
            std::string entries;
            const int count = property.GetEnumCount();
            for (int i = 0; i < count; ++i) {
                if (i > 0) entries += '~';
                const char* entry = property.GetEnumValue(i);
                entries += entry ? entry : "";
            }
            file.FieldWriteString(entries.c_str());
        }
        break;
    }
    case 18:
        file.FieldWriteString(property.GetString());
        break;
    case 19:
        file.FieldWriteTime(property.GetTime());
        break;
    case 21: {
        const FbxBlobValue blob = property.GetBlob();
        FbxBlobChunkSource source(blob.GetData(), blob.GetSize());
        file.FieldWriteInt(source.TotalSize());
        file.FieldWriteBlockBegin();
        if (source.TotalSize() > 0) {
            file.FieldWriteBegin("BinaryData");
            const int64_t limit = std::min<int64_t>(file.RawDataLimit(), std::numeric_limits<int32_t>::max());
            const void* data = nullptr;
            int32_t size = 0;
            while (source.NextChunk(data, size, static_cast<int32_t>(limit))) file.FieldWriteRawBytes(data, size);
            file.FieldWriteEnd();
        }
        file.FieldWriteBlockEnd();
        break;
    }
    case 22: {
        const FbxLengthValue length = property.GetDistance();
        file.FieldWriteFloat(length.Value());
        file.FieldWriteString(length.UnitName());
        break;
    }
    case 23: {
        const FbxDateTimeValue date = property.GetDateTime();
        char text[64] = {};
        date.ToChars(text, sizeof(text));
        file.FieldWriteString(text);
        break;
    }
    default: // 20 (references), 0 (events, compounds) and unknown codes: no value
        break;
    }
}

void FbxWritePropertyRecord(FbxFieldFile& file, const FbxObjectProperty& property, const FbxPropertyRecordForm& form)
{
    if (!property.IsValid() || property.GetFlag(kPropertyNotSaved)) return;
    const uint32_t flags = property.GetFlags();
    const bool animatable = (flags & kAnimatable) != 0;
    const bool userDefined = (flags & kUserDefined) != 0;

    FbxValueType dataType;
    property.GetDataType(dataType);
    const int32_t basicType = dataType.GetType();
    const char* registered = dataType.GetName();

    file.FieldWriteBegin(form.recordName);
    file.FieldWriteString(property.GetHierarchicalName());

    std::string letters;
    const char* typeWord = registered;
    if (animatable) {
        letters += 'A';
        if (flags & kAnimated) letters += '+';
    } else {
        typeWord = GetLegacyTypeName(dataType);
    }
    file.FieldWriteString(typeWord);
    if (form.label) file.FieldWriteString(FbxCompareNoCase(registered, typeWord) == 0 ? "" : registered);

    if (userDefined) letters += 'U';
    if (flags & kHidden) letters += 'H';
    if (form.groupLetters) {
        AppendGroupLetter(letters, 'L', (flags >> 7) & 0xF);
        AppendGroupLetter(letters, 'M', (flags >> 11) & 0xF);
    }
    if (form.nodeAttributeMark) letters += 'N';
    file.FieldWriteString(letters.c_str());

    WritePropertyValues(file, property, basicType, userDefined);

    // Bounds of user-defined animatable numbers. A missing (or infinite) bound is written as the current value; the
    // property itself is left as it is.
    const bool numeric = (basicType >= 1 && basicType <= 8) || basicType == 10 || basicType == 12;
    if (numeric && animatable && userDefined) {
        const double value = ValueAsDouble(property, basicType);
        const bool hasLower = property.HasLowerBound() && !(std::isinf(property.GetLowerBound()) &&
                                                            property.GetLowerBound() < 0);
        const bool hasUpper = property.HasUpperBound() && !(std::isinf(property.GetUpperBound()) &&
                                                            property.GetUpperBound() > 0);
        WriteBound(file, basicType, hasLower ? property.GetLowerBound() : value);
        WriteBound(file, basicType, hasUpper ? property.GetUpperBound() : value);
    }
    file.FieldWriteEnd();
}

void FbxFileWriter7Impl::WritePropertyRecord(const FbxObjectProperty& property)
{
    if (fieldFile) FbxWritePropertyRecord(*fieldFile, property, FbxPropertyRecordForm{"P", true, true, false});
}

void FbxFileWriter7Impl::WritePropertyTemplate(const FbxClassHandle& classId)
{
    if (!fieldFile || !classId.IsValid()) return;
    FbxPropertyRef* rootRef = classId.GetTemplateRoot();
    if (!rootRef || !rootRef->GetTable()) return;
    const FbxObjectProperty root(rootRef->GetTable(), rootRef->GetIndex());
    if (!root.IsValid()) return;
    FbxObjectProperty first = root.GetFirstBelow();
    if (!first.IsValid() || first.GetFlag(kPropertyNotSaved)) return;

    FbxFieldFile& file = *fieldFile;
    file.FieldWriteBegin("PropertyTemplate");
    file.FieldWriteString(classId.GetName());
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("Properties70");
    file.FieldWriteBlockBegin();
    for (FbxObjectProperty p = first; p.IsValid(); p = root.GetNextBelow(p)) WritePropertyRecord(p);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter7Impl::ApplyArrayCompressionOptions()
{
    if (!fieldFile) return;
    fieldFile->SetCompressArrays(BoolOption("Export|AdvOptGrp|Fbx|Compress_Arrays", true));
    // zlib knows the levels 0 to 9; a negative minimum size compresses everything.
    fieldFile->SetCompressMinSize(std::max(0, IntOption("Export|AdvOptGrp|Fbx|Compress_Minsize", 1024)));
    fieldFile->SetCompressLevel(std::clamp(IntOption("Export|AdvOptGrp|Fbx|Compress_Level", 1), 0, 9));
}

void FbxFileWriter7Impl::ApplyPassword()
{
    if (!fieldFile || !BoolOption("Export|AdvOptGrp|Fbx|Password_Enable", true)) return;
    const FbxText password = TextOption("Export|AdvOptGrp|Fbx|Password", "");
    if (!password.IsEmpty()) fieldFile->SetPassword(password.GetChars());
}

} // namespace Tessarine::fbx
