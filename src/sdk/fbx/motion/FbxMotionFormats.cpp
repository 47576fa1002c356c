/*
 * Turns a registry request for a skeleton motion format into a new reader or writer object. Each
 * public function picks one concrete class and passes its arguments to one of two templates, which
 * check the manager, choose the status object and allocate. No state is kept between calls, so
 * they may come in any order.
 */
#include "sdk/fbx/motion/FbxMotionFormats.h"

#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"

namespace Tessarine::fbx {

namespace {

// Reader must derive from FbxFileReader and take a manager reference, the format index and a
// status pointer. The object comes from plain new, so whoever receives the pointer has to see to
// its release.
template <typename Reader>
FbxFileReader* NewReader(FbxManager* manager, FbxImporter* importer, int formatIndex)
{
    if (!manager) return nullptr;
    // The manager is dereferenced here, hence the null test before it; a null importer is allowed
    // and becomes a null status pointer.
    return new Reader(*manager, formatIndex, importer ? &importer->GetStatus() : nullptr);
}

template <typename Writer>
FbxFileWriter* NewWriter(FbxManager* manager, FbxExporter* exporter, int formatIndex)
{
    if (!manager) return nullptr;
    return new Writer(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace

// The unnamed int is the header's subIndex, which has no effect on the object created.
FbxFileReader* CreateAsfReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    return NewReader<FbxFileReaderAsf>(manager, importer, formatIndex);
}

FbxFileReader* CreateAmcReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    return NewReader<FbxFileReaderAmc>(manager, importer, formatIndex);
}

FbxFileReader* CreateBvhReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    return NewReader<FbxFileReaderBvh>(manager, importer, formatIndex);
}

FbxFileReader* CreateHtrReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    return NewReader<FbxFileReaderHtr>(manager, importer, formatIndex);
}

FbxFileWriter* CreateAsfWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    return NewWriter<FbxFileWriterAsf>(manager, exporter, formatIndex);
}

FbxFileWriter* CreateAmcWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    return NewWriter<FbxFileWriterAmc>(manager, exporter, formatIndex);
}

FbxFileWriter* CreateBvhWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    return NewWriter<FbxFileWriterBvh>(manager, exporter, formatIndex);
}

FbxFileWriter* CreateHtrWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    return NewWriter<FbxFileWriterHtr>(manager, exporter, formatIndex);
}

} // namespace Tessarine::fbx
