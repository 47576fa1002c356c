// TEMPORARY: placeholders for the format operations and creation calls that are defined with the format files.
// Each block belongs to the helper that owns the format; it deletes its block here when it defines the real ones.
// A placeholder fails (false, null), so a reader or writer of a missing format reports a clear error.

#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

namespace Tessarine::fbx {


// --- optical ---
FbxFileReader* CreateTrcReader(FbxManager*, FbxImporter*, int, int) { return nullptr; }
FbxFileReader* CreateAoaReader(FbxManager*, FbxImporter*, int, int) { return nullptr; }
FbxFileReader* CreateMcdReader(FbxManager*, FbxImporter*, int, int) { return nullptr; }
FbxFileWriter* CreateTrcWriter(FbxManager*, FbxExporter*, int, int) { return nullptr; }
FbxFileWriter* CreateAoaWriter(FbxManager*, FbxExporter*, int, int) { return nullptr; }
FbxFileWriter* CreateMcdWriter(FbxManager*, FbxExporter*, int, int) { return nullptr; }
// --- end optical ---

// --- c3d ---
FbxFileReader* CreateC3dReader(FbxManager*, FbxImporter*, int, int) { return nullptr; }
FbxFileWriter* CreateC3dWriter(FbxManager*, FbxExporter*, int, int) { return nullptr; }
// --- end c3d ---

} // namespace Tessarine::fbx
