#pragma once
// The registry entries of the DXF reader and writer: extension "dxf", description "AutoCAD DXF (*.dxf)"; their
// options' group.

#include "sdk/fbx/core/FbxObjectProperty.h"

namespace Tessarine::fbx {

class FbxExporter;
class FbxFileReader;
class FbxFileWriter;
class FbxFormatRegistry;
class FbxImporter;
class FbxIOSettings;
class FbxManager;

// A DXF reader reporting into the importer's status (its own without an importer); null without a manager.
FbxFileReader* CreateDxfReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
// A DXF writer reporting into the exporter's status; null without a manager. Defined with the writer.
FbxFileWriter* CreateDxfWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);

// One entry each, in the registry's reader and writer tables.
bool RegisterDxfReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);
bool RegisterDxfWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount);

// The group "<direction>|AdvOptGrp|Dxf" of the settings (direction "Import" or "Export"), made when missing;
// invalid when the settings lack "<direction>|AdvOptGrp".
FbxObjectProperty DxfOptionGroup(FbxIOSettings& settings, const char* direction);

} // namespace Tessarine::fbx
