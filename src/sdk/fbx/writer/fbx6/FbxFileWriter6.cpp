#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"

namespace Tessarine::fbx {

// What the scene preparation changed (filled by the preparation, emptied by the restoration).
class FbxFbx6PrepState {};

FbxFileWriter6::FbxFileWriter6(FbxManager& manager, FbxExporter* exporter, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status), m_exporter(exporter)
{
    if (exporter) SetOptionsObject(exporter->OptionsObject());
}

FbxFileWriter6::~FbxFileWriter6()
{
    if (m_container) {
        m_container->Close();
        delete m_container;
        m_container = nullptr;
    }
}

bool FbxFileWriter6::OpenStream(FbxStream*, void*) { return false; }
bool FbxFileWriter6::OpenFile(const char*) { return false; }
bool FbxFileWriter6::CloseFile() { return false; }
bool FbxFileWriter6::HasOpenFile() const { return m_container != nullptr; }
void FbxFileWriter6::ApplyDefaultOptions() {}
bool FbxFileWriter6::WriteDocument(FbxObject*) { return false; }
bool FbxFileWriter6::PrepareScene(FbxObject*) { return true; }
bool FbxFileWriter6::RestoreScene(FbxObject*) { return true; }
bool FbxFileWriter6::WriteObjectProperties(FbxObject*) { return true; }

FbxFileWriter* CreateFbxWriter6(FbxManager* manager, FbxExporter* exporter, int creationType, int formatIndex)
{
    if (!manager) return nullptr;
    auto* writer = new FbxFileWriter6(*manager, exporter, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
    const int type = creationType % 3;
    writer->SetWriteMode(type == 1 ? FbxFileWriter6::ModeAscii
                                   : type == 2 ? FbxFileWriter6::ModeEncrypted : FbxFileWriter6::ModeBinary);
    return writer;
}

const char* const* FbxWriter6Versions()
{
    static const char* const versions[] = {"FBX201000", "FBX200900", "FBX200611", nullptr};
    return versions;
}

const char* const* FbxWriter6VersionLabels()
{
    static const char* const labels[] = {"FBX 2010", "FBX 2009", "FBX 2006", nullptr};
    return labels;
}

const char* const* FbxWriter6VersionNotes()
{
    static const char* const notes[] = {
        "Compatible with Vodoravo 2010 applications/FBX plug-ins and ZuzeroRoziduv 2009",
        "Compatible with Vodoravo 2009 applications/FBX plug-ins",
        "Compatible with Vodoravo 2006 FBX plug-ins and ZuzeroRoziduv 7.5, 7.0 and 6.0", nullptr};
    return notes;
}

void RegisterFbxWriter6(FbxFormatRegistry& registry)
{
    static const char* const descriptions[] = {"FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
                                               "FBX 6.0 encrypted (*.fbx)"};
    for (const char* description : descriptions) {
        const int index = registry.FindWriterByDescription(description);
        if (index >= 0) registry.SetWriterCreator(index, CreateFbxWriter6, FbxWriter6Versions());
    }
}

} // namespace Tessarine::fbx
