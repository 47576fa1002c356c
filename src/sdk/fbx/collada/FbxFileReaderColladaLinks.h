#pragma once
// The calls the node, transform, camera and light builders of the COLLADA reader make into the reader's other
// builders (geometry and controllers, materials, animation binding), gathered in one place.
//
// TEMPORARY: until those builders are merged into this branch, each call here is a stand-in that builds nothing
// and binds nothing; each becomes a one-line forward to the reader's own operation of the same name.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/core/FbxStringList.h"

namespace Tessarine::fbx {

class FbxObjectProperty;

namespace ColladaLinks {

// TEMPORARY stand-in for FbxFileReaderCollada::BindPropertyAnimation: binds nothing.
inline bool BindPropertyAnimation(FbxFileReaderCollada&, FbxObjectProperty&, const char*, const char*)
{
    return false;
}

// TEMPORARY stand-in for FbxFileReaderCollada::BindMatrixAnimation: nothing to bind is no failure.
inline bool BindMatrixAnimation(FbxFileReaderCollada&, FbxNode*, const char*) { return true; }

// TEMPORARY stand-in for FbxFileReaderCollada::BindMaterials: no material symbols.
inline void BindMaterials(FbxFileReaderCollada&, FbxNode*, xmlNodePtr, FbxStringList& symbols) { symbols.Clear(); }

// TEMPORARY stand-in for FbxFileReaderCollada::BuildGeometry: nothing built.
inline FbxObject* BuildGeometry(FbxFileReaderCollada&, const char*, const FbxStringList&) { return nullptr; }

// TEMPORARY stand-in for FbxFileReaderCollada::BuildController: nothing built.
inline FbxObject* BuildController(FbxFileReaderCollada&, const char*, const FbxStringList&) { return nullptr; }

// TEMPORARY stand-in for FbxFileReaderCollada::BuildSkin: the skin is left out.
inline bool BuildSkin(FbxFileReaderCollada&, xmlNodePtr) { return true; }

} // namespace ColladaLinks

} // namespace Tessarine::fbx
