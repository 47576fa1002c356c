#pragma once
// The document model's own node-type catalogue (the base plug-in): 37 node
// types and 3 resource importers by class GUID, answered through the three
// descriptor callbacks of one factory. The application registers it first,
// before the engine's node types:
//
//     Factory* factory = new Factory();
//     RegisterBasePlugin(factory);
//     factoryManager->AddFactory(factory);
//
// Requests of the effect callback: 0 class GUID, 1 name, 2 description,
// 3 group, 4 colour, 5 a new node (one reference) carrying its descriptor.
// Of the importer callback: 0 to 3 the same texts, 4 a new importer. The
// property-modifier callback lists nothing. An index past the end answers
// null to every request.

#include <cstdint>

namespace Tessarine::FXBase {

class Factory;
class Node;

// Class GUIDs that other code compares against.
inline constexpr const char* kPlaySoundClassId = "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E";
inline constexpr const char* kCaptureSoundClassId = "E20618B8-9978-4a0b-8FA7-5CB4194EE463";
// The placeholder's ("Unloaded Effect") is XmlFormat::kDummyEffectClassId.

// One row of the table. create is null for a node type this build does not
// construct; such a type is listed but request 5 answers null for it.
struct BaseNodeType {
    const char* m_classId;
    const char* m_name;
    const char* m_description;
    const char* m_group;
    int32_t m_colour;
    Node* (*m_create)();
};

inline constexpr int32_t kNumBaseNodeTypes = 37;
inline constexpr int32_t kNumBaseImporters = 3;

// The row of an index, null past the end.
const BaseNodeType* GetBaseNodeType(int32_t index);

// The factory learns the effect, importer and modifier callbacks, in that
// order.
bool RegisterBasePlugin(Factory* factory);
intptr_t DescribeBaseEffect(int32_t request, int32_t index);
intptr_t DescribeBaseResourceImporter(int32_t request, int32_t index);
intptr_t DescribeBasePropertyModifier(int32_t request, int32_t index);

// A creator for the table: a new node of the type, one reference.
template <class T> Node* CreateBaseNode()
{
    return new T();
}

} // namespace Tessarine::FXBase
