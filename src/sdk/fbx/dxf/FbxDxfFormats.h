#pragma once
// The registry entries of the DXF reader and writer: extension "dxf", description "AutoCAD DXF (*.dxf)".

namespace Tessarine::fbx {

class FbxExporter;
class FbxFileReader;
class FbxFileWriter;
class FbxFormatRegistry;
class FbxImporter;
class FbxManager;

// A DXF reader reporting into the importer's status (its own without an importer); null without a manager.
FbxFileReader* CreateDxfReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
// A DXF writer reporting into the exporter's status; null without a manager. Defined with the writer.
FbxFileWriter* CreateDxfWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);

// One entry each, in the registry's reader and writer tables.
bool RegisterDxfReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);
bool RegisterDxfWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount);

} // namespace Tessarine::fbx
