#pragma once
// The import options of the FBX readers. Settings objects do not carry them from the start: a reader completes the
// settings the importer hands it, and an application that wants to set them before opening calls
// FillFbxReaderSettings itself.

namespace Tessarine::fbx {

class FbxIOSettings;

// Adds the group "Import|AdvOptGrp|FileFormat|Fbx" with the options the FBX readers read and the counts their header
// pre-reads write; an existing group is completed, options already there are kept.
void FillFbxReaderSettings(FbxIOSettings& settings);

} // namespace Tessarine::fbx
