#pragma once
// What the FBX 7 and FBX 6 forms of the model, attribute, pose, constraint, character, camera and light records
// share: the field texts of shading and culling modes, the "TypeFlags" field, the property selection of the
// property blocks, the pivot refresh of a node around its "Model" record, the character and camera bodies (same
// fields in both forms) and the list of an object's direct sources of one class.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

class FbxCamera;
class FbxCameraStereo;
class FbxCameraSwitcher;
class FbxCharacter;
class FbxFieldFile;
class FbxIOSettings;
class FbxManager;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxSelectionNode;
class FbxSelectionSet;


namespace FbxWriteModels {

// The property flag of properties that are left out of files, with their connections.
inline constexpr uint32_t kNotSavedFlag = 64;
// The member-lock (0x0780) and member-mute (0x7800) bits a "P" record carries.
inline constexpr uint32_t kLockMuteMask = 0x7F80;

// "Shading" letter of a shading mode: 1 'W', 2 'F', 3 'Y', 4 'T', 5 'U'; 0 for the modes that write no field.
char ShadingLetter(int32_t mode);
// "Culling" text: "CullingOff" (0 and any unknown mode), "CullingOnCCW" (1), "CullingOnCW" (2).
const char* CullingText(int32_t mode);

// One field "TypeFlags" holding the texts of the list, in order.
void WriteTypeFlagsField(FbxFieldFile& file, const FbxStringList& flags);
// The node's own type flags as one "TypeFlags" field.
void WriteNodeTypeFlags(FbxFieldFile& file, const FbxNode& node);

// Whether the instance source holds a property of the same name with an equal value (such a property is not
// written for the instance). Any same-named source property is compared, not only the first.
bool SameAsInstanceSource(const FbxObjectProperty& property, const FbxObject* source);

// The direct sources of the object that are of the class (or a derived one), in source order.
std::vector<FbxObject*> SourcesOfClass(const FbxObject* object, const FbxClassHandle& classId);

// Copies a node's pivot settings and transform limits into its properties for the time one record is written
// (so that the property block carries them) and puts every property it changed back, value and inheritance, when
// it goes out of scope: a write leaves the caller's nodes as they were. The node's instance source is refreshed
// the same way first, so that an instance is compared with its source's refreshed values.
class PivotPropertyRefresh {
public:
    // depth counts the instance sources already refreshed below the first node (the chain is bounded).
    explicit PivotPropertyRefresh(FbxNode* node, int depth = 0);
    ~PivotPropertyRefresh();
    PivotPropertyRefresh(const PivotPropertyRefresh&) = delete;
    PivotPropertyRefresh& operator=(const PivotPropertyRefresh&) = delete;

private:
    struct Saved {
        FbxObjectProperty property;
        int32_t basicType;
        bool inherited;
        double value[4];
    };
    std::unique_ptr<PivotPropertyRefresh> mSource;
    std::vector<Saved> mSaved;
};

// The fields of a selection node after its property block: "Node" ("Model::" and the name of the referenced
// object, or of the selection node itself without one), "IsTheNodeInSet" and the non-empty index lists.
void WriteSelectionNodeFields(FbxFieldFile& file, const FbxSelectionNode& node);
// The fields of a selection set after its property block: "NbMembers", then a "Member" per selection node
// ("SelectionNode::" and its name) and per direct member ("Model::" and its name, whatever its class).
void WriteSelectionSetFields(FbxFieldFile& file, const FbxSelectionSet& set);

// The characterization fields of a character: "CHARACTERIZE", "LOCK_XFORM", "LOCK_PICK", the five single links
// and the eleven groups. The FBX 7 form writes the three fixed values true, false, false; the FBX 6 form the
// character's own properties and leaves out group members of version 2016500 and later. Links count when their
// node belongs to the scene or their template name is not empty.
void WriteCharacterFields(FbxFieldFile& file, FbxCharacter& character, const FbxScene* scene, bool fbx6);

// The embedded FBX 5 form of a character pose's scene, written by a temporary exporter (given the writer's options)
// into the open "PoseScene" block of the container. The nested write's result (false when it failed).
bool WriteNestedPoseScene(FbxManager& manager, FbxIOSettings* options, FbxScene* poseScene, FbxFieldFile& file);

// The camera body: false, with nothing written, when no node carries the camera.
bool WriteCameraFields(FbxFieldFile& file, const FbxCamera& camera);
// The stereo camera body; the embedded precomp file only when embed is set. False, with nothing written, when no
// node carries the stereo camera.
bool WriteStereoCameraFields(FbxFieldFile& file, const FbxCameraStereo& camera, bool embed);
void WriteCameraSwitcherFields(FbxFieldFile& file, const FbxCameraSwitcher& switcher);
void WriteLightFields(FbxFieldFile& file);

} // namespace FbxWriteModels

} // namespace Tessarine::fbx
