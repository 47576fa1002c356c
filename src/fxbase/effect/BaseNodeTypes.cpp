/*
 * Serves a fixed catalogue of node and importer types through callbacks that a factory is given at
 * registration. A callback takes a request number and an index, finds the row in a constant table
 * and packs its answer into one intptr_t, be it a text pointer, a colour or a new object; 0 stands
 * for no answer. For a create request the row's creator runs first, and the new object then
 * receives the row's texts as its descriptor before it is handed out. The tables never change, so
 * the text and colour answers depend on the two arguments alone.
 */
#include "fxbase/effect/BaseNodeTypes.h"

#include "fxbase/application/DummyResourceImporter.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/LoadSound.h"
#include "fxbase/application/NodeGeneratedResourceImporter.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/DummyEffect.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/effect/LayerInstanceNode.h"

// Node types, one include per line. Structuring nodes (group, layer
// instance, placeholder):

// Built-in node types (sound, text and feed, input, modifiers, comment,
// time flow, state machines):
#include "fxbase/effect/AccelerometerNode.h"
#include "fxbase/effect/AccumulatorModifierNode.h"
#include "fxbase/effect/CaptureSound.h"
#include "fxbase/effect/ClockTimeModifierNode.h"
#include "fxbase/effect/CombinerModifierNode.h"
#include "fxbase/effect/CommentNode.h"
#include "fxbase/effect/ConditionModifierNode.h"
#include "fxbase/effect/ContinuousModifierNode.h"
#include "fxbase/effect/DelayModifierNode.h"
#include "fxbase/effect/ExecuteChildrenNode.h"
#include "fxbase/effect/ExtractorModifierNode.h"
#include "fxbase/effect/GradientRemapModifierNode.h"
#include "fxbase/effect/InputSelectorModifierNode.h"
#include "fxbase/effect/InputSensorModifierNode.h"
#include "fxbase/effect/JumpToTimeNode.h"
#include "fxbase/effect/LimiterModifierNode.h"
#include "fxbase/effect/LoopTimeNode.h"
#include "fxbase/effect/MousePickerNode.h"
#include "fxbase/effect/PlaySoundA.h"
#include "fxbase/effect/QuantiseModifierNode.h"
#include "fxbase/effect/RSSFeedNode.h"
#include "fxbase/effect/RSSTextSelectorNode.h"
#include "fxbase/effect/RangeRemapModifierNode.h"
#include "fxbase/effect/SelectChildNode.h"
#include "fxbase/effect/SplineFollowerNode.h"
#include "fxbase/effect/StateMachineEventNode.h"
#include "fxbase/effect/StateMachineNode.h"
#include "fxbase/effect/StateMachineStateNode.h"
#include "fxbase/effect/TableModifierNode.h"
#include "fxbase/effect/TimeCounterStringNode.h"
#include "fxbase/effect/TimecodeStringNode.h"
#include "fxbase/effect/TriggerNode.h"
#include "fxbase/effect/TwitterSearchNode.h"
#include "fxbase/effect/ValueStringNode.h"

namespace Tessarine::FXBase {

namespace {

// Index = position in the callback. A row's last field names the node
// type's creator, CreateBaseNode<Type>, once the type exists.
const BaseNodeType kNodeTypes[kNumBaseNodeTypes] = {
    {kPlaySoundClassId, "Play Sound", "This effect plays a sound", "Sound", 0x808080, &CreateBaseNode<PlaySoundA>},
    {kCaptureSoundClassId, "Capture Sound", "This effect captures sound from wave in", "Sound", 0x808080, &CreateBaseNode<CaptureSound>},
    {"72365ABA-9AD9-4E26-8052-1F0C2579DF9B", "Twitter Search Node", "Twitter Search Node", "Test", 0x508AFF, &CreateBaseNode<TwitterSearchNode>},
    {"4FDBA6EA-0920-4038-BE1A-5F6F4444C0A4", "RSS Feed Node", "RSS Feed Node", "Interactive", 0x508AFF, &CreateBaseNode<RSSFeedNode>},
    {"93396413-1F86-4A35-9C69-C76091BE431B", "RSS Text Selector", "RSS Text Selector", "Interactive", 0x508AFF, &CreateBaseNode<RSSTextSelectorNode>},
    {"45552FDD-4891-457B-8E9E-9243A097828E", "Timecode As Text", "Timecode As Text", "Nodes", 0x508AFF, &CreateBaseNode<TimecodeStringNode>},
    {"FA2FC04F-3E82-4F90-8582-A6ED1D7CABD0", "Value As Text", "Value Text", "Nodes", 0x508AFF, &CreateBaseNode<ValueStringNode>},
    {"D18888BE-5D5C-4CE7-8FD8-F1812F48A77D", "Time Counter As Text", "Time Counter As Text", "Nodes", 0x508AFF, &CreateBaseNode<TimeCounterStringNode>},
    {"9DF47293-4F6B-4D78-9A8D-33F0787DEA4F", "Mouse Picker", "Mouse Picker", "Interactive", 0xFFFFAA, &CreateBaseNode<MousePickerNode>},
    {"CB54AE3F-5C5D-4936-A2E7-B43598B70269", "Accelerometer Node", "Accelerometer Node", "Test", 0xFFFFAA, &CreateBaseNode<AccelerometerNode>},
    {"28285A63-43B5-49FB-A69E-09F015FBBBB4", "Input Sensor Modifier", "Input Sensor Modifier Node", "Test", 0xFFFFAA, &CreateBaseNode<InputSensorModifierNode>},
    {"05FC0A8A-DE7F-4ADB-AA61-817220D07318", "Clock Time Modifier", "Clock Time Modifier Node", "Interactive", 0xFFFFAA, &CreateBaseNode<ClockTimeModifierNode>},
    {"C0EB7FE5-50A1-448C-BCD0-CADF7AF3115C", "Table Modifier", "Table Modifier Node", "Test", 0x00BBFF, &CreateBaseNode<TableModifierNode>},
    {"49610E20-A847-4BD1-A43C-32B0A78135C4", "Combiner", "Combiner Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<CombinerModifierNode>},
    {"8CF8DCDC-7EE0-48E9-A26D-E1E8001F3716", "Extractor", "Extractor Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<ExtractorModifierNode>},
    {"B4F7635F-1F16-45F7-A7ED-F58BC675EAE9", "Range Remap", "Range Remap Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<RangeRemapModifierNode>},
    {"FE71EDD2-C326-428E-8DA7-04DEEF5F4247", "Continuous Modifier", "Continuous Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<ContinuousModifierNode>},
    {"DFA790A4-DDF7-4C69-8937-D1BAF903ACD0", "Quantise Modifier", "Quantise Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<QuantiseModifierNode>},
    {"CAC36938-DAC4-4E72-896E-01A18DD4FBAF", "Condition Modifier", "Condition Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<ConditionModifierNode>},
    {"CD9620D4-BEE8-4AA5-BBA1-BE510FAE6E3B", "Gradient Remap Modifier", "Gradient Remap Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<GradientRemapModifierNode>},
    {"C164767B-3AAF-47D9-9C3C-C173938BEA9B", "Limiter Modifier", "Limiter Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<LimiterModifierNode>},
    {"3A83349B-32B2-414C-85DE-CAE55EBFEE70", "Input Selector Modifier", "Input Selector Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<InputSelectorModifierNode>},
    {"7068A18F-9E7B-42A9-A867-C60F5C8274FC", "Delay Value", "Delay Modifier Node", "Modifiers", 0x00BBFF, &CreateBaseNode<DelayModifierNode>},
    {"1B779B12-8EC3-4006-8A18-E0AC370A46B7", "Accumulator", "Accumulator", "Modifiers", 0x00BBFF, &CreateBaseNode<AccumulatorModifierNode>},
    {"287A8585-0B02-4F54-A763-4D64108AE53E", "Comment", "Comment", "Nodes", 0x707070, &CreateBaseNode<CommentNode>},
    {"682BB39F-4400-471D-BE5B-99CEE5FE19E6", "Spline Follower", "Spline Follower Node", "Nodes", 0x808080, &CreateBaseNode<SplineFollowerNode>},
    {"FBF6BA5F-AD89-4B7D-B3D4-77E40D9B212A", "Trigger", "Trigger", "Nodes", 0x808080, &CreateBaseNode<TriggerNode>},
    {"A231EC6B-B611-49F7-B7B1-50C1BE5B4136", "Loop Time", "Loop Time", "Logic", 0x808080, &CreateBaseNode<LoopTimeNode>},
    {"72AF187A-6029-4AB7-896E-85613D1ED220", "Jump To Time", "Jump To Time", "Logic", 0x808080, &CreateBaseNode<JumpToTimeNode>},
    {"D85A4447-70E1-4D94-8CBE-67DC9E610CB0", "Execute Child Nodes", "Execute Child Nodes", "Logic", 0x808080, &CreateBaseNode<ExecuteChildrenNode>},
    {"117DF7BC-8C3A-47FA-87C5-06A0FFBF9433", "Select Child Node", "Select Child Node", "Logic", 0x808080, &CreateBaseNode<SelectChildNode>},
    {"D903ECF4-FA66-4C47-8A46-02D194872A6A", "State Machine", "State Machine Node", "Logic", 0x808080, &CreateBaseNode<StateMachineNode>},
    {"EA0E8877-3F6B-425C-B9AF-CC326BDF1442", "State Machine State", "State Machine State Node", "Logic", 0x808080, &CreateBaseNode<StateMachineStateNode>},
    {"E0EA991B-9098-47A4-8B5D-58637B8AE052", "State Machine Event", "State Machine Event Node", "Logic", 0x808080, &CreateBaseNode<StateMachineEventNode>},
    {"C2B618C6-F0A9-45b8-A639-8AE4ABF093E3", "Layer Instance", "Layer Instance Node", "Test", 0xDCDCDC, &CreateBaseNode<LayerInstanceNode>},
    {"39B6FC7B-4FEA-45A7-834E-82F18C38F620", "Group", "Group of Nodes", "Test", 0xBBBBBB, &CreateBaseNode<GroupNode>},
    {XmlFormat::kDummyEffectClassId, "Unloaded Effect", "Unloaded Effect", "Test", 0x969696, &CreateBaseNode<DummyEffect>},
};

// Has no colour field, unlike BaseNodeType, which is why an importer is created by request 4 and a
// node by request 5.
struct BaseImporter {
    const char* m_classId;
    const char* m_name;
    const char* m_description;
    const char* m_group;
    ResourceImporter* (*m_create)();
};

// Returning the base class pointer gives every instantiation the same signature, so creators of
// different classes fit one column of the table. Nothing here keeps the new object; it belongs to
// whoever made the request.
template <class T> ResourceImporter* CreateImporter()
{
    return new T();
}

// The length comes from the header's constant. A fourth row without raising it does not compile,
// while raising it alone leaves a zero-filled row whose null creator request 4 would call. Every
// row therefore needs a creator.
const BaseImporter kImporters[kNumBaseImporters] = {
    {"423E2EAE-BCC0-463a-8D5B-E7D2C2399C7C", "Sound", "Loads a sound resource", "Sound", &CreateImporter<LoadSound>},
    {"3D650562-CBEF-4774-91F0-9CC1F6CA126D", "Node Generated Resource", "Node Generated Resource", "Internal",
     &CreateImporter<NodeGeneratedResourceImporter>},
    {"7B2AA553-8DAC-470E-98AB-F97C9801D1C8", "Dummy Resource", "Dummy Resource", "Internal",
     &CreateImporter<DummyResourceImporter>},
};

// The receiver casts the number back to a const char*. It points at the table's own text, which
// lasts as long as the program and must not be freed.
intptr_t Text(const char* text)
{
    return reinterpret_cast<intptr_t>(text);
}

} // namespace

// Both ends are tested, so -1 and 37 give null while 0 to 36 give a row. The pointer leads into
// the constant table and stays valid. If the count were raised without adding a row, the last
// index would still answer non-null, but with null texts and a null creator.
const BaseNodeType* GetBaseNodeType(int32_t index)
{
    return index >= 0 && index < kNumBaseNodeTypes ? &kNodeTypes[index] : nullptr;
}

// A null factory gives false before anything is registered, including the instance type, whose
// registration does not go through the factory.
bool RegisterBasePlugin(Factory* factory)
{
    if (!factory) return false;
    factory->RegisterEffects(&DescribeBaseEffect);
    factory->RegisterResourceImporters(&DescribeBaseResourceImporter);
    factory->RegisterPropertyModifiers(&DescribeBasePropertyModifier);
    Instance::Register();
    return true;
}

// The row is looked up before the request is examined, so a bad index answers 0 whatever the
// request. For index 0, request 3 gives the text "Sound" and request 4 gives 0x808080.
intptr_t DescribeBaseEffect(int32_t request, int32_t index)
{
    const BaseNodeType* row = GetBaseNodeType(index);
    if (!row) return 0;
    switch (request) {
    case 0: return Text(row->m_classId);
    case 1: return Text(row->m_name);
    case 2: return Text(row->m_description);
    case 3: return Text(row->m_group);
    // The colour travels as the number itself, not as a pointer to it. No row uses colour 0, so 0
    // can still be read as no answer; keep that true for new rows.
    case 4: return row->m_colour;
    // Each request makes another node; none is cached or shared between callers.
    case 5: {
        Node* node = row->m_create ? row->m_create() : nullptr;
        // Only an Effect can take a descriptor. The cast gives null both for another kind of node
        // and for a null node, so a row without a creator passes through here and answers 0.
        if (auto* effect = dynamic_cast<Effect*>(node)) {
            EffectDescriptor descriptor;
            descriptor.m_classId = row->m_classId;
            descriptor.m_name = row->m_name;
            descriptor.m_group = row->m_group;
            descriptor.m_description = row->m_description;
            descriptor.m_colour = row->m_colour;
            effect->SetDescriptor(descriptor);
        }
        // The number is made from the Node pointer, not from the Effect pointer. The receiver has
        // to cast it back to Node*, because a base class part may lie at a different address
        // within the object.
        return reinterpret_cast<intptr_t>(node);
    }
    default: return 0;
    }
}

// Follows the effect callback, with the same numbers for the four texts. For index 0, request 1
// gives "Sound" and request 4 a new LoadSound.
intptr_t DescribeBaseResourceImporter(int32_t request, int32_t index)
{
    // This test stands in for the null row of the effect callback: it has to come before the
    // reference below is bound, since an index of 3 would already lie outside the table.
    if (index < 0 || index >= kNumBaseImporters) return 0;
    const BaseImporter& row = kImporters[index];
    switch (request) {
    case 0: return Text(row.m_classId);
    case 1: return Text(row.m_name);
    case 2: return Text(row.m_description);
    case 3: return Text(row.m_group);
    case 4: {
        // The creator is called without a null test, unlike that of a node type.
        ResourceImporter* importer = row.m_create();
        if (importer) {
            ResourceImporterDescriptor descriptor;
            descriptor.m_classId = row.m_classId;
            descriptor.m_name = row.m_name;
            descriptor.m_description = row.m_description;
            descriptor.m_group = row.m_group;
            importer->SetDescriptor(descriptor);
        }
        // As with nodes, the number stands for the base class pointer and must be cast back to
        // ResourceImporter*.
        return reinterpret_cast<intptr_t>(importer);
    }
    default: return 0;
    }
}

// Even index 0 answers 0, so a caller that counts upwards until it gets no answer stops at once
// and sees an empty list.
intptr_t DescribeBasePropertyModifier(int32_t /*request*/, int32_t /*index*/)
{
    return 0;
}

} // namespace Tessarine::FXBase
