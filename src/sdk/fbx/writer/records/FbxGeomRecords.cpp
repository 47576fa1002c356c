// Number lists, warnings and tokens shared by the geometry, layer element and deformer records.

#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include <cstdarg>
#include <cstdio>

#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFieldFile.h"

namespace Tessarine::fbx {

// Takes the first run of digits and ignores what surrounds it: "FBX201400_2" gives 201400. Null
// text gives 0.
int32_t FbxGeomVersionNumber(const char* versionText)
{
    if (versionText == nullptr) return 0;
    int64_t value = 0;
    bool any = false;
    for (const char* c = versionText; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            any = true;
            value = value * 10 + (*c - '0');
            // Checked after each digit, so neither the 64-bit value nor the final 32-bit cast can
            // overflow. Values up to 99999999 pass; a larger one counts as no version.
            if (value > 99999999) return 0;
        } else if (any) {
            break;
        }
    }
    return any ? static_cast<int32_t>(value) : 0;
}

// The mode is used directly as the table index, so the order of the strings must follow the mode
// codes. "ByVertice" is the spelling used in FBX files and must stay as it is.
const char* FbxMappingToken(int32_t mode)
{
    static const char* const kTokens[] = {"NoMappingInformation", "ByVertice", "ByPolygonVertex",
                                          "ByPolygon",            "ByEdge",    "AllSame"};
    return mode >= 0 && mode <= 5 ? kTokens[mode] : kTokens[0];
}

const char* FbxReferenceToken(int32_t mode)
{
    static const char* const kTokens[] = {"Direct", "Index", "IndexToDirect"};
    return mode >= 0 && mode <= 2 ? kTokens[mode] : kTokens[0];
}

// The file is held by reference and has to outlive this writer. Null version text is stored as an
// empty string.
FbxGeomRecordWriter::FbxGeomRecordWriter(FbxFieldFile& file, FbxManager* manager, bool fbx6, int32_t fileVersion,
                                         const char* versionText)
    : mFile(file), mManager(manager), mFbx6(fbx6), mFileVersion(fileVersion),
      mVersionText(versionText != nullptr ? versionText : "")
{
}

// The warning is counted even when there is no manager or emitter to receive it. Text beyond 511
// characters is cut off.
void FbxGeomRecordWriter::Warn(const char* format, ...)
{
    ++mWarnings;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FbxMessageEmitter* emitter = mManager != nullptr ? mManager->GetMessageEmitter() : nullptr;
    if (emitter != nullptr) emitter->Emit(FbxLogMsg::CreateWarning(text));
}

// The fbx6Always flag matters only in the FBX 6 form: an empty list with the flag set gives a
// field without values there, while the FBX 7 form writes no field at all.
void FbxGeomRecordWriter::IntList(const char* name, const std::vector<int32_t>& values, bool fbx6Always)
{
    const int count = static_cast<int>(values.size());
    if (!mFbx6) {
        if (count == 0) return;
        mFile.FieldWriteBegin(name);
        mFile.FieldWriteIntArray(count, values.data());
        mFile.FieldWriteEnd();
        return;
    }
    if (count == 0 && !fbx6Always) return;
    mFile.FieldWriteBegin(name);
    for (int32_t v : values) mFile.FieldWriteInt(v);
    mFile.FieldWriteEnd();
}

// Follows the same rules for empty lists as IntList.
void FbxGeomRecordWriter::DoubleList(const char* name, const std::vector<double>& values, bool fbx6Always)
{
    const int count = static_cast<int>(values.size());
    if (!mFbx6) {
        if (count == 0) return;
        mFile.FieldWriteBegin(name);
        mFile.FieldWriteDoubleArray(count, values.data());
        mFile.FieldWriteEnd();
        return;
    }
    if (count == 0 && !fbx6Always) return;
    mFile.FieldWriteBegin(name);
    for (double v : values) mFile.FieldWriteDouble(v);
    mFile.FieldWriteEnd();
}

void FbxGeomRecordWriter::BoolList(const char* name, const std::vector<bool>& values, bool fbx6Always)
{
    const int count = static_cast<int>(values.size());
    if (!mFbx6) {
        if (count == 0) return;
        // A std::vector<bool> packs its values as bits and has no data() to pass on, so they are
        // first spread out to one byte each, holding 0 or 1.
        std::vector<uint8_t> bytes(values.begin(), values.end());
        mFile.FieldWriteBegin(name);
        mFile.FieldWriteBoolArray(count, reinterpret_cast<const bool*>(bytes.data()));
        mFile.FieldWriteEnd();
        return;
    }
    if (count == 0 && !fbx6Always) return;
    mFile.FieldWriteBegin(name);
    for (bool v : values) mFile.FieldWriteBool(v);
    mFile.FieldWriteEnd();
}

// Keeps the values in single precision in both forms instead of widening them for DoubleList.
void FbxGeomRecordWriter::FloatList(const char* name, const std::vector<float>& values, bool fbx6Always)
{
    const int count = static_cast<int>(values.size());
    if (!mFbx6) {
        if (count == 0) return;
        mFile.FieldWriteBegin(name);
        mFile.FieldWriteFloatArray(count, values.data());
        mFile.FieldWriteEnd();
        return;
    }
    if (count == 0 && !fbx6Always) return;
    mFile.FieldWriteBegin(name);
    for (float v : values) mFile.FieldWriteFloat(v);
    mFile.FieldWriteEnd();
}

// Writes 16 values in the order in which the matrix stores them, as one array for FBX 7 or sixteen
// single values for FBX 6. The size is fixed, so there is no empty case.
void FbxGeomRecordWriter::Matrix(const char* name, const FbxAffineMatrix& matrix)
{
    const double* m = matrix.GetDataConst();
    mFile.FieldWriteBegin(name);
    if (mFbx6) {
        for (int i = 0; i < 16; ++i) mFile.FieldWriteDouble(m[i]);
    } else {
        mFile.FieldWriteDoubleArray(16, m);
    }
    mFile.FieldWriteEnd();
}

} // namespace Tessarine::fbx
