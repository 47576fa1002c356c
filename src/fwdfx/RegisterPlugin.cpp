/*
 * Hands the engine's node types, importers and render device to a factory as callbacks. The
 * factory asks by request number and table index; texts and colours come straight from the
 * generated tables, while create requests look the row's class name up among the built classes and
 * fill the new object with the row's identity. Every answer travels as one integer, so the request
 * number alone tells the caller how to read it.
 */
#include "fwdfx/RegisterPlugin.h"

#include "core/renderer/BaseRenderDevice.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/video/DLibFaceTrackingHandler.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/effect/Effect.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

FXBase::Node* CreateRow(const NodeTypeRow& row)
{
    return CreateBuiltNode(row.m_className);
}

// The pointer is passed on without a copy, so the text must outlive the caller's use of it; here
// the texts come from the constant tables.
intptr_t Text(const char* text)
{
    return reinterpret_cast<intptr_t>(text);
}

} // namespace

void RegisterPlugin(FXBase::Factory* factory)
{
    if (!factory) return;
    factory->RegisterEffects(&DescribeEffect);
    factory->RegisterResourceImporters(&DescribeResourceImporter);
    factory->RegisterPropertyModifiers(&DescribePropertyModifier);
    factory->SetRenderDeviceCreator(&NewRenderDevice);
    InstallDLibFaceTracking();
}

intptr_t DescribeEffect(int32_t request, int32_t index)
{
    if (index < 0 || index >= kNumNodeTypes) return 0;
    const NodeTypeRow& row = kNodeTypeRows[index];
    switch (request) {
    case 0: return Text(row.m_classId);
    case 1: return Text(row.m_name);
    case 2: return Text(row.m_description);
    case 3: return Text(row.m_group);
    case 4: return row.m_colour;
    case 5: {
        FXBase::Node* node = CreateRow(row);
        // A class that is not built gives null, which fails this cast as well, so the answer
        // becomes 0. A node that is not an effect is returned without a descriptor.
        if (auto* effect = dynamic_cast<FXBase::Effect*>(node)) {
            FXBase::EffectDescriptor descriptor;
            descriptor.m_classId = row.m_classId;
            descriptor.m_name = row.m_name;
            descriptor.m_group = row.m_group;
            descriptor.m_description = row.m_description;
            descriptor.m_colour = row.m_colour;
            effect->SetDescriptor(descriptor);
        }
        // The integer holds the address as an FXBase::Node, so it must be read back as that type
        // and not as an effect.
        return reinterpret_cast<intptr_t>(node);
    }
    default: return 0;
    }
}

intptr_t DescribeResourceImporter(int32_t request, int32_t index)
{
    if (index < 0 || index >= kNumImporters) return 0;
    const ImporterRow& row = kImporterRows[index];
    switch (request) {
    case 0: return Text(row.m_classId);
    case 1: return Text(row.m_name);
    case 2: return Text(row.m_description);
    case 3: return Text(row.m_group);
    case 4: {
        FXBase::ResourceImporter* importer = CreateBuiltImporter(row.m_className);
        // The descriptor is set only when the importer's class is built; otherwise null goes back
        // as 0.
        if (importer) importer->SetDescriptor(row.m_classId, row.m_name, row.m_description, row.m_group);
        return reinterpret_cast<intptr_t>(importer);
    }
    default: return 0;
    }
}

intptr_t DescribePropertyModifier(int32_t /*request*/, int32_t /*index*/)
{
    return 0;
}

void* NewRenderDevice()
{
    // The cast to the base comes before the type is lost in void*; the receiver must cast back to
    // exactly Core::BaseRenderDevice.
    return static_cast<Core::BaseRenderDevice*>(new Fwd::RenderDevice());
}

} // namespace Tessarine::FwdFX
