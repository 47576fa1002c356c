#pragma once
// The default option trees of the IO settings: the "Import" and "Export" entries below the root, with their groups
// and options (label, data type, default value and flags). The manager builds them into every new settings object
// (FbxManager::FillIOSettings); the readers and writers then add their own options below
// "Import|AdvOptGrp|FileFormat" and "Export|AdvOptGrp|FileFormat".

namespace Tessarine::fbx {

class FbxIOSettings;

// Builds the "Import" tree (import true) or the "Export" tree into the settings. An entry whose parent is missing
// is not made. Nothing is made when the settings already hold the tree's root entry.
void FbxFillDefaultOptionTree(FbxIOSettings& settings, bool import);

} // namespace Tessarine::fbx
