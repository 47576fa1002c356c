#pragma once
// The creation routine of the format registry's FBX entry: picks the reader for the major version of the file the
// importer opens (by name, file object or stream).

namespace Tessarine::fbx {

class FbxFileReader;
class FbxImporter;
class FbxManager;
class FbxText;

// A reader for the importer's input: major version below 6 the FBX 5 reader, 6 the FBX 6 reader, 7 the FBX 7
// reader; null for any other version, without a manager or without an importer. The input is probed and left where
// the reader's own open will find it.
FbxFileReader* CreateFbxReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);

// The path a reader opens for a file name: a relative name joined to the current folder; engine paths ("C:\\...")
// and disk paths ("/...") as they are.
FbxText FbxReaderFullPath(const char* fileName);

// The major version of a file as the readers see it (0 when it cannot be opened).
int ProbeFbxMajorVersion(FbxManager& manager, FbxImporter& importer);

} // namespace Tessarine::fbx
