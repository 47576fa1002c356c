#pragma once
// What the camera node types share: the camera properties every camera
// type declares (CameraPropertySet) and the family's template on the
// catalogue row (CameraTypeOf).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/cameras/CameraNode.h"

#include <cstdint>
#include <iterator>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kSetToCurrentView = "Set To Current View";

// The camera properties every camera type declares and how they are
// described.
class CameraPropertySet {
public:
    // Declares the sixteen properties in "Attributes", in order: the
    // animatable ones drive the envelopes of the same name of the camera
    // the type applies to (the given run-time node when it is a camera of
    // the kind, else the type's own), the others are copied into its fields.
    static void Register(FwdBaseNode& node, Scenegraph::CameraNode& camera,
                         uint32_t typeId = Scenegraph::CameraNode::kTypeId);
    // The wide-angle cameras' part of them: "Focal Plane Distance", "Focal
    // Range", "Focal Bluriness", "Near Clip", "Far Clip" and "Priority".
    static void RegisterFocusClipAndPriority(FwdBaseNode& node, Scenegraph::CameraNode& camera, uint32_t typeId);
    // "Zoom", then the focus, clip and priority properties, "Display Head
    // Index" and "Orthographic": the match-move camera's.
    static void RegisterMatchMoveSet(FwdBaseNode& node, Scenegraph::CameraNode& camera);
    // Ranges, the sixteen properties' widgets and enable rules, for any
    // type with these properties in "Attributes"; false for anything else.
    static bool Describe(FXBase::Effect& node, FXBase::PropertyRequest& request);
    // The camera to apply to: the given run-time node when it is a camera,
    // else the type's own.
    static Scenegraph::CameraNode& Target(FXBase::RuntimeNode* given, Scenegraph::CameraNode& own);
};

// The compiled effect a camera type hands its run-time camera ("Shader").
struct CameraShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

// What the wide-angle camera types keep for their apply step: the cube
// faces' size as the document gives it, and the "Shader".
struct WideAngleCameraValues {
    int32_t m_cubeFaceResolution = 1024;
    FXBase::Resource* m_shader = nullptr;
};

// Which part of the shared camera properties a camera type declares (see
// CameraPropertySet).
enum class CameraSet { kNone, kFull, kFocusClipAndPriority, kMatchMove };

// A camera node type declared by its tables (see NodeTypeOf). The new node
// takes the type's name (kNaming). Its properties come in this order: its
// kRows (and kMoreRows), the part of the shared camera properties its
// kCameraSet names (applied to a given camera of kCameraSetTypeId's kind,
// any camera by default), then its kLastRows. Its properties are described
// as the perspective camera's; the run-time camera is GetCamera().
template <class Self, class Runtime, class Owned = FXBase::NoOwner, class Base = FwdBaseNode>
class CameraTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    CameraTypeOf()
    {
        if constexpr (Set() == CameraSet::kFull) CameraPropertySet::Register(*this, this->m_node, SetTypeId());
        if constexpr (Set() == CameraSet::kFocusClipAndPriority)
            CameraPropertySet::RegisterFocusClipAndPriority(*this, this->m_node, SetTypeId());
        if constexpr (Set() == CameraSet::kMatchMove) CameraPropertySet::RegisterMatchMoveSet(*this, this->m_node);
        if constexpr (requires { Self::kLastRows; })
            FXBase::KeepRowTable<Runtime, Owned>(*this, Self::kLastRows, std::size(Self::kLastRows), &this->m_node,
                                                 static_cast<Owned*>(this), this->ApplyTypeId());
    }

    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        return CameraPropertySet::Describe(*this, request) || Base::DescribeProperty(request);
    }

    Runtime& GetCamera() { return this->m_node; }

    static constexpr CameraSet Set()
    {
        if constexpr (requires { Self::kCameraSet; }) return Self::kCameraSet;
        else return CameraSet::kNone;
    }
    static constexpr uint32_t SetTypeId()
    {
        if constexpr (requires { Self::kCameraSetTypeId; }) return Self::kCameraSetTypeId;
        else return Scenegraph::CameraNode::kTypeId;
    }
};

// The family's layers for the types declared beside their run-time class
// (DeclaredNodeType): a camera type on the modifier base, and the match-move
// camera's (the factory names its new nodes; its shared camera properties
// are the match-move set).
template <class Self, class Runtime, class...>
class ModifierCameraTypeOf : public CameraTypeOf<Self, Runtime, FXBase::NoOwner, FwdBaseModifier> {};

template <class Self, class Runtime, class...>
class MatchMoveCameraTypeOf : public CameraTypeOf<Self, Runtime> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr CameraSet kCameraSet = CameraSet::kMatchMove;
};

} // namespace Tessarine::FwdFX
