// TEMPORARY: placeholders for the format operations and creation calls that are defined with the format files.
// Each block belongs to the helper that owns the format; it deletes its block here when it defines the real ones.
// A placeholder fails (false, null), so a reader or writer of a missing format reports a clear error.

#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

namespace Tessarine::fbx {

// --- asf ---
FbxMotionTextFile* CreateAsfFile(FbxIOSettings*) { return nullptr; }
FbxMotionTextFile* CreateAmcFile(FbxIOSettings*) { return nullptr; }
FbxAsfSkeleton* CreateAsfSkeleton() { return nullptr; }
void DestroyAsfSkeleton(FbxAsfSkeleton*) {}
const char* AsfSkeletonName(const FbxAsfSkeleton&) { return ""; }
bool ReadAsfSkeleton(FbxMotionTextFile&, FbxAsfSkeleton&, bool, bool, bool) { return false; }
FbxNode* BuildAsfNodes(FbxAsfSkeleton&, FbxScene&, const char*, bool, bool, bool) { return nullptr; }
bool ReadAmcHeader(FbxMotionTextFile&) { return false; }
bool ReadAmcMotion(FbxMotionTextFile&, FbxScene&, FbxAsfSkeleton&, bool, bool) { return false; }
void MergeAsfNodes(FbxAsfSkeleton&, FbxScene&, FbxNode&, const char*, bool, bool, bool) {}
bool WriteAsfScene(FbxFileWriterAsf&, FbxMotionTextFile&, FbxScene&) { return false; }
bool WriteAmcScene(FbxFileWriterAmc&, FbxMotionTextFile&, FbxScene&) { return false; }
// --- end asf ---

// --- bvhhtr ---
FbxMotionTextFile* CreateBvhFile(FbxIOSettings*) { return nullptr; }
FbxMotionTextFile* CreateHtrFile(FbxIOSettings*) { return nullptr; }
bool ReadBvhHeader(FbxMotionTextFile&) { return false; }
bool ReadBvhHierarchy(FbxMotionTextFile&) { return false; }
bool BuildBvhNodes(FbxMotionTextFile&, FbxManager&, FbxScene&, FbxNode&, const char*) { return false; }
bool ReadBvhMotion(FbxMotionTextFile&) { return false; }
bool ReadHtrHeader(FbxMotionTextFile&) { return false; }
bool ParseHtr(FbxMotionTextFile&) { return false; }
bool BuildHtrSkeleton(FbxMotionTextFile&, FbxManager&, FbxScene&, FbxNode&, const char*) { return false; }
bool ReadHtrMotion(FbxMotionTextFile&, FbxNode&) { return false; }
bool CreateHtrRestPose(FbxMotionTextFile&, FbxManager&, FbxScene&, const char*) { return false; }
bool WriteBvhScene(FbxFileWriterBvh&, FbxMotionTextFile&, FbxScene&) { return false; }
bool WriteHtrScene(FbxFileWriterHtr&, FbxMotionTextFile&, FbxScene&) { return false; }
// --- end bvhhtr ---

// --- optical ---
// --- end optical ---

// --- c3d ---
// --- end c3d ---

} // namespace Tessarine::fbx
