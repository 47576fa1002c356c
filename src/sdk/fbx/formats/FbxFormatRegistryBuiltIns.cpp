// The formats the library reads and writes itself, registered by every new format table in a fixed order: the
// FBX reader first (the native reader), then DXF, OBJ, 3DS, COLLADA, Alembic, the motion formats and zip; the FBX 7
// writers (the first is the native writer), the FBX 6 writers, then DXF, OBJ, 3DS, COLLADA and the motion writers.
// The table itself knows no format; this is the one place above them all that names each.

#include "sdk/fbx/core/FbxFormatRegistry.h"

#include "sdk/fbx/3ds/FbxFileReader3ds.h"
#include "sdk/fbx/alembic/FbxFileReaderAlembic.h"
#include "sdk/fbx/collada/FbxColladaFormats.h"
#include "sdk/fbx/dxf/FbxDxfFormats.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/zip/FbxFileReaderZip.h"

namespace Tessarine::fbx {

namespace {

// ---- Built-in plug-ins: the FBX, COLLADA and motion readers create their readers; the other formats' entries
// carry their information only until their readers and writers exist. ----

#define TESS_FBX_READER_PLUGIN(Fn, ext, desc)                                                                          \
    void* Fn(int request, int)                                                                                         \
    {                                                                                                                  \
        static const char* const extensions[] = {ext, nullptr};                                                        \
        static const char* const descriptions[] = {desc, nullptr};                                                     \
        return FbxFormatInfoAnswer(request, extensions, descriptions);                                                 \
    }

void* FbxReaderInfo(int request, int)
{
    static const char* const extensions[] = {"fbx", nullptr};
    static const char* const descriptions[] = {"FBX (*.fbx)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions, true);
}

TESS_FBX_READER_PLUGIN(AbcReaderInfo, "abc", "Alembic ABC (*.abc)")
TESS_FBX_READER_PLUGIN(BvhReaderInfo, "bvh", "Biovision BVH (*.bvh)")
TESS_FBX_READER_PLUGIN(HtrReaderInfo, "htr", "Motion Analysis HTR (*.htr)")
TESS_FBX_READER_PLUGIN(TrcReaderInfo, "trc", "Motion Analysis TRC (*.trc)")
TESS_FBX_READER_PLUGIN(AsfReaderInfo, "asf", "Acclaim ASF (*.asf)")
TESS_FBX_READER_PLUGIN(AmcReaderInfo, "amc", "Acclaim AMC (*.amc)")
TESS_FBX_READER_PLUGIN(C3dReaderInfo, "c3d", "Vicon C3D (*.c3d)")
TESS_FBX_READER_PLUGIN(AoaReaderInfo, "aoa", "Adaptive Optics AOA (*.aoa)")
TESS_FBX_READER_PLUGIN(McdReaderInfo, "mcd", "Superfluo MCD (*.mcd)")
TESS_FBX_READER_PLUGIN(ZipReaderInfo, "zip", "(*.zip)")

// Writers of the other formats answer like readers: no versions.
TESS_FBX_READER_PLUGIN(BvhWriterInfo, "bvh", "Biovision BVH (*.bvh)")
TESS_FBX_READER_PLUGIN(HtrWriterInfo, "htr", "Motion Analysis HTR (*.htr)")
TESS_FBX_READER_PLUGIN(TrcWriterInfo, "trc", "Motion Analysis TRC (*.trc)")
TESS_FBX_READER_PLUGIN(AsfWriterInfo, "asf", "Acclaim ASF (*.asf)")
TESS_FBX_READER_PLUGIN(AmcWriterInfo, "amc", "Acclaim AMC (*.amc)")
TESS_FBX_READER_PLUGIN(C3dWriterInfo, "c3d", "Vicon C3D (*.c3d)")
TESS_FBX_READER_PLUGIN(AoaWriterInfo, "aoa", "Adaptive Optics AOA (*.aoa)")
TESS_FBX_READER_PLUGIN(McdWriterInfo, "mcd", "Superfluo MCD (*.mcd)")

#undef TESS_FBX_READER_PLUGIN

} // namespace

void FbxFormatRegistry::RegisterBuiltInFormats()
{
    mRegisteringBuiltIns = 1;
    int first = -1;
    int count = 0;
    if (RegisterReaders(CreateFbxReader, FbxReaderInfo, first, count, nullptr, false) && first >= 0)
        mNativeReader = first;
    RegisterDxfReader(*this, first, count);
    RegisterObjReader(*this, first, count);
    Register3dsReader(*this, first, count);
    RegisterColladaReader(*this, first, count);
    // The remaining formats in their fixed order; the zip reader then takes its entry's place. The motion formats
    // add their options to every new IO-settings tree.
    const FbxSettingsFillCallback motionImport = FillMotionImportOptions;
    const struct {
        FbxReaderCreateCallback create;
        FbxPluginInfoCallback info;
        FbxSettingsFillCallback fill;
    } otherReaders[] = {
            {CreateAlembicReader, AbcReaderInfo, nullptr},    {CreateBvhReader, BvhReaderInfo, motionImport},
            {CreateHtrReader, HtrReaderInfo, motionImport},   {CreateTrcReader, TrcReaderInfo, motionImport},
            {CreateAsfReader, AsfReaderInfo, motionImport},   {CreateAmcReader, AmcReaderInfo, motionImport},
            {CreateC3dReader, C3dReaderInfo, motionImport},   {CreateAoaReader, AoaReaderInfo, motionImport},
            {CreateMcdReader, McdReaderInfo, motionImport},   {nullptr, ZipReaderInfo, nullptr},
    };
    for (const auto& reader : otherReaders)
        RegisterReaders(reader.create, reader.info, first, count, reader.fill, false);
    RegisterZipReader(*this, first, count);
    // The FBX 7 writers, then the FBX 6 writers; the first FBX 7 entry is the native writer.
    if (RegisterFbxWriter7(*this, first, count) && first >= 0) mNativeWriter = first;
    RegisterFbxWriter6(*this, first, count);
    RegisterDxfWriter(*this, first, count);
    RegisterObjWriter(*this, first, count);
    Register3dsWriter(*this, first, count);
    RegisterColladaWriter(*this, first, count);
    const struct {
        FbxWriterCreateCallback create;
        FbxPluginInfoCallback info;
    } motionWriters[] = {
            {CreateBvhWriter, BvhWriterInfo}, {CreateHtrWriter, HtrWriterInfo}, {CreateTrcWriter, TrcWriterInfo},
            {CreateAsfWriter, AsfWriterInfo}, {CreateAmcWriter, AmcWriterInfo}, {CreateC3dWriter, C3dWriterInfo},
            {CreateAoaWriter, AoaWriterInfo}, {CreateMcdWriter, McdWriterInfo},
    };
    for (const auto& writer : motionWriters)
        RegisterWriters(writer.create, writer.info, first, count, FillMotionExportOptions, false);
    mRegisteringBuiltIns = 0;
}

} // namespace Tessarine::fbx
