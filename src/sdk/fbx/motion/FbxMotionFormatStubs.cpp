// TEMPORARY: placeholders for the format operations and creation calls that are defined with the format files.
// Each block belongs to the helper that owns the format; it deletes its block here when it defines the real ones.
// A placeholder fails (false, null), so a reader or writer of a missing format reports a clear error.

#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

namespace Tessarine::fbx {


// --- optical ---
// --- end optical ---

// --- c3d ---
// --- end c3d ---

} // namespace Tessarine::fbx
