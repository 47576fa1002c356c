/*
 * Supplies the neutral answers of a format writer and the helpers that concrete writers share. The
 * base refuses streams, finds no skeleton root and objects to no node name. For plug-in
 * parameters, one method walks the manager's plug-ins and lets each fill a temporary object, and
 * another writes that object as a record, with the virtual WriteObjectProperties supplying the
 * body of its block.
 */
#include "sdk/fbx/io/FbxFileWriter.h"

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/core/FbxPluginLoader.h"

#include <cstring>

namespace Tessarine::fbx {

FbxFileWriter::FbxFileWriter(FbxManager& manager, int writerId, FbxErrorState* status)
    : mStatus(status ? status : &mOwnStatus), mManager(&manager), mWriterId(writerId)
{
}

FbxFileWriter::~FbxFileWriter() = default;

bool FbxFileWriter::OpenStream(FbxStream*, void*) { return false; }

bool FbxFileWriter::WriteObjectProperties(FbxObject*) { return true; }

FbxObject* FbxFileWriter::FindSkeletonRoot(FbxObject*) { return nullptr; }

bool FbxFileWriter::CheckNodeNames(FbxObject*, FbxText&) { return true; }

FbxIOSettings* FbxFileWriter::OptionsObject() const { return mOptions; }

void FbxFileWriter::SetOptionsObject(FbxIOSettings* settings) { mOptions = settings; }

void FbxFileWriter::SetProgressTracker(FbxProgressTracker*) {}

bool FbxFileWriter::AcceptsStreams() const { return false; }

bool FbxFileWriter::AppendNamesWithBlanks(const char* const* names, int count, FbxText& out)
{
    bool clean = true;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i];
        // Null names are skipped and do not count as a find. For "arm" and "left arm" only the
        // second is appended, and the answer is false. A name that occurs twice is appended twice.
        if (!name || !std::strpbrk(name, " \t\n")) continue;
        clean = false;
        out += "\n    ";
        out += name;
    }
    return clean;
}

void FbxFileWriter::NotifyPluginsBegin(FbxObject* scene) { FbxCallPlugins(*mManager, &FbxPlugin::WriteBegin, scene); }

void FbxFileWriter::NotifyPluginsEnd(FbxObject* scene) { FbxCallPlugins(*mManager, &FbxPlugin::WriteEnd, scene); }

int FbxFileWriter::WritePluginParameters(FbxFieldFile* container, bool flag)
{
    if (!container) return 0;
    FbxDynArray<FbxPlugin*> plugins;
    mManager->CollectPlugins(plugins);
    int written = 0;
    for (int i = 0; i < plugins.GetCount(); ++i) {
        if (!plugins[i]) continue;
        FbxText objectName(plugins[i]->Name());
        objectName += " Parameters";
        FbxObject* parameters = FbxObject::Create(mManager, objectName.GetChars());
        // A plug-in whose object cannot be created is passed over and left out of the count, so
        // the result can be lower than the number of plug-ins.
        if (!parameters) continue;
        plugins[i]->WriteParameters(parameters);
        WritePluginParameterRecord(*container, *plugins[i], parameters, flag);
        parameters->Destroy();
        ++written;
    }
    return written;
}

void FbxFileWriter::WritePluginParameterRecord(FbxFieldFile& container, const FbxPlugin& plugin, FbxObject* parameters,
                                               bool withId)
{
    container.FieldWriteBegin("PluginParameters");
    // The id, when wanted, comes before the object name, so the flag shifts the position of the
    // values that follow it in the record.
    if (withId && parameters) container.FieldWriteInt64(static_cast<int64_t>(parameters->GetUniqueId()));
    FbxText objectName("PluginParameters::");
    objectName += plugin.Name();
    container.FieldWriteObjectName(objectName.GetChars());
    container.FieldWriteString(plugin.Version());
    container.FieldWriteBlockBegin();
    // Runs between the block's begin and end so that the properties land inside the record. With
    // the base version, which writes nothing, the block stays empty.
    WriteObjectProperties(parameters);
    container.FieldWriteBlockEnd();
    container.FieldWriteEnd();
}

} // namespace Tessarine::fbx
