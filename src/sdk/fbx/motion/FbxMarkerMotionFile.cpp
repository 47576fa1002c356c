/*
 * Gives the abstract marker file interface its out-of-line, defaulted virtual destructor.
 */
#include "sdk/fbx/motion/FbxMarkerMotionFile.h"

namespace Tessarine::fbx {

FbxMarkerMotionFile::~FbxMarkerMotionFile() = default;

} // namespace Tessarine::fbx
