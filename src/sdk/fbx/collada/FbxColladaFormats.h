#pragma once
// The registry entries of the COLLADA reader and writer: extension "dae", description "Collada DAE (*.dae)".

namespace Tessarine::fbx {

class FbxExporter;
class FbxFileReader;
class FbxFileWriter;
class FbxFormatRegistry;
class FbxImporter;
class FbxManager;

// A COLLADA reader reporting into the importer's status (its own without an importer); null without a manager.
FbxFileReader* CreateColladaReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
// A COLLADA writer reporting into the exporter's status; null without a manager. Defined with the writer.
FbxFileWriter* CreateColladaWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);

// One entry each, in the registry's reader and writer tables.
bool RegisterColladaReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);
bool RegisterColladaWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount);

} // namespace Tessarine::fbx
