// Property records ("P") and property templates of FBX 7 files, and the container options read before a write.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

void FbxFileWriter7Impl::WritePropertyRecord(const FbxObjectProperty&) {}
void FbxFileWriter7Impl::WritePropertyTemplate(const FbxClassHandle&) {}
void FbxFileWriter7Impl::ApplyArrayCompressionOptions() {}
void FbxFileWriter7Impl::ApplyPassword() {}

} // namespace Tessarine::fbx
