// Weak stand-ins for the content readers of object records whose readers live in other source files of the
// library. Each reads the record's property block only (and answers true, also without one), so the object exists with its property values. A strong
// definition of the same function anywhere in the library replaces its stand-in at link time.
//
// This file sits in a folder of its own so that it comes after every reader source in the library's archive: the
// linker then meets the strong definitions first.
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

namespace Tessarine::fbx {

#define TESS_FBX_PENDING_READER7(Name)                                                                                 \
    [[gnu::weak]] bool Name(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)                  \
    {                                                                                                                  \
        ReadPlainProperties7(reader, object);                                                                          \
        return true;                                                                                                   \
    }
#define TESS_FBX_PENDING_READER6(Name)                                                                                 \
    [[gnu::weak]] bool Name(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)                      \
    {                                                                                                                  \
        ReadPlainProperties6(reader, object);                                                                          \
        return true;                                                                                                   \
    }

TESS_FBX_PENDING_READER7(ReadNode7)
TESS_FBX_PENDING_READER6(ReadNode6)
TESS_FBX_PENDING_READER7(ReadNodeAttribute7)
TESS_FBX_PENDING_READER6(ReadNodeAttribute6)
TESS_FBX_PENDING_READER7(ReadGenericNode7)
TESS_FBX_PENDING_READER6(ReadGenericNode6)
TESS_FBX_PENDING_READER6(ReadGlobalSettings6)
TESS_FBX_PENDING_READER7(ReadCharacterPose7)
TESS_FBX_PENDING_READER6(ReadCharacterPose6)
TESS_FBX_PENDING_READER7(ReadPose7)
TESS_FBX_PENDING_READER6(ReadPose6)
TESS_FBX_PENDING_READER7(ReadMesh7)
TESS_FBX_PENDING_READER6(ReadMesh6)
TESS_FBX_PENDING_READER7(ReadGeometrySurface7)
TESS_FBX_PENDING_READER6(ReadGeometrySurface6)
TESS_FBX_PENDING_READER6(ReadSubDiv6)
TESS_FBX_PENDING_READER7(ReadShape7)
TESS_FBX_PENDING_READER7(ReadDeformer7)
TESS_FBX_PENDING_READER6(ReadDeformer6)
TESS_FBX_PENDING_READER7(ReadConstraint7)
TESS_FBX_PENDING_READER6(ReadConstraint6)
TESS_FBX_PENDING_READER7(ReadMaterial7)
TESS_FBX_PENDING_READER6(ReadMaterial6)
TESS_FBX_PENDING_READER7(ReadTexture7)
TESS_FBX_PENDING_READER6(ReadTexture6)
TESS_FBX_PENDING_READER7(ReadVideo7)
TESS_FBX_PENDING_READER6(ReadVideo6)
TESS_FBX_PENDING_READER7(ReadContainer7)
TESS_FBX_PENDING_READER6(ReadContainer6)
TESS_FBX_PENDING_READER7(ReadImplementation7)
TESS_FBX_PENDING_READER6(ReadImplementation6)
TESS_FBX_PENDING_READER7(ReadCharacter7)
TESS_FBX_PENDING_READER6(ReadCharacter6)
TESS_FBX_PENDING_READER7(ReadSmallRecord7)
TESS_FBX_PENDING_READER6(ReadSmallRecord6)
TESS_FBX_PENDING_READER7(ReadThumbnail7)
TESS_FBX_PENDING_READER6(ReadThumbnail6)
TESS_FBX_PENDING_READER6(ReadNode5)
TESS_FBX_PENDING_READER6(ReadMaterial5)
TESS_FBX_PENDING_READER6(ReadTexture5)
TESS_FBX_PENDING_READER6(ReadVideo5)
TESS_FBX_PENDING_READER6(ReadDeformer5)
TESS_FBX_PENDING_READER6(ReadConstraint5)
TESS_FBX_PENDING_READER6(ReadCharacter5)
TESS_FBX_PENDING_READER6(ReadCharacterPose5)
TESS_FBX_PENDING_READER6(ReadPose5)

#undef TESS_FBX_PENDING_READER7
#undef TESS_FBX_PENDING_READER6

// No attribute reader yet: no object, the record is skipped.
[[gnu::weak]] FbxObject* CreateNodeAttribute7(FbxFileReader7Private&, const FbxObjectRecord&) { return nullptr; }
[[gnu::weak]] FbxObject* CreateNodeAttribute6(FbxReaderContext6&, const FbxObjectRecord&) { return nullptr; }
// No material reader yet: no object, the record is skipped.
[[gnu::weak]] FbxObject* CreateMaterial7(FbxFileReader7Private&, const FbxObjectRecord&) { return nullptr; }
[[gnu::weak]] FbxObject* CreateMaterial6(FbxReaderContext6&, const FbxObjectRecord&) { return nullptr; }
// No FBX 6 scene-information reader yet: none.
[[gnu::weak]] FbxObject* ReadSceneInfoRecord6(FbxReaderContext6&, const FbxObjectRecord&) { return nullptr; }
// No FBX 6 property reader yet: the block is left unread.
[[gnu::weak]] bool ReadProperties6(FbxReaderContext6&, FbxObject&) { return true; }

} // namespace Tessarine::fbx
