#pragma once
// The registry entries of the motion formats: readers and writers of ASF, AMC, BVH, HTR, TRC, C3D, AOA and MCD,
// created for the format index the registry gives. Each reader reports into the importer's status (its own without
// an importer), each writer into the exporter's.

namespace Tessarine::fbx {

class FbxExporter;
class FbxFileReader;
class FbxFileWriter;
class FbxImporter;
class FbxIOSettings;
class FbxManager;

FbxFileReader* CreateAsfReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileReader* CreateAmcReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileReader* CreateBvhReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileReader* CreateHtrReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileWriter* CreateAsfWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
FbxFileWriter* CreateAmcWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
FbxFileWriter* CreateBvhWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
FbxFileWriter* CreateHtrWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);

// --- optical ---
// Defined with the marker readers and writers.
FbxFileReader* CreateTrcReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileReader* CreateAoaReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileReader* CreateMcdReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileWriter* CreateTrcWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
FbxFileWriter* CreateAoaWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
FbxFileWriter* CreateMcdWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
// --- end optical ---

// --- c3d ---
FbxFileReader* CreateC3dReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileWriter* CreateC3dWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
// --- end c3d ---

} // namespace Tessarine::fbx
