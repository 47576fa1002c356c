// Video posts and multipasses: their records, copies and the two lists.
#include "sdk/c4dfile/VideoPost.h"

#include "sdk/c4dfile/HyperFile.h"

#include <new>

namespace Tessarine::c4dfile
{

// The base class is offered the chunk first, and true means it was consumed. Only chunks it
// declines are matched against the two written by Write; anything else gives false.
bool BaseVideoPost::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    if (chunkId == kChunkVideoPostRecord) {
        // Takes the place of the constant 0 that Write puts between the plug-in id and the name.
        // Both it and the name are read only to keep the field order, so m_name is not set from
        // this record.
        int32_t ignored = 0;
        GeString name;
        file->ReadInt32(m_pluginId);
        file->ReadInt32(ignored);
        file->ReadString(name);
        // Moves past whatever the record holds beyond these three fields, so the next read starts
        // after this chunk.
        file->SkipToChunkEnd();
        return true;
    }
    if (chunkId == kChunkVideoPostSettings) {
        file->ReadContainer(m_settings, false);
        file->SkipToChunkEnd();
        return true;
    }
    return false;
}

void BaseVideoPost::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    // The field order here must stay in step with Read: plug-in id, 0, name.
    file->WriteChunkStart(kChunkVideoPostRecord, 0);
    file->WriteInt32(m_pluginId);
    file->WriteInt32(0);
    file->WriteString(m_name);
    file->WriteChunkEnd();
    file->WriteChunkStart(kChunkVideoPostSettings, 0);
    file->WriteContainer(m_settings);
    file->WriteChunkEnd();
}

// A destination of another class is refused before anything changes. The fields of this class are
// copied ahead of the base's, so when the base copy fails the destination may already hold the new
// id and settings.
bool BaseVideoPost::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* post = dynamic_cast<BaseVideoPost*>(destination);
    if (post == nullptr) return false;
    if (post != this) {
        post->m_pluginId = m_pluginId;
        m_settings.CopyTo(post->m_settings, flags, table);
    }
    return BaseList2D::CopyTo(destination, flags, table);
}

BaseList2D* BaseVideoPost::Clone(int32_t flags, TransArray* table)
{
    // The copy starts with plug-in id 0 and relies on the copying step for its real one. If that
    // step fails the copy is deleted, so callers get a complete element or null.
    auto* copy = new (std::nothrow) BaseVideoPost;
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

MultipassObject::MultipassObject() : BaseList4D(kTypeMultipass)
{
    // This goes into the container inherited from the base, not into m_settings, which has a chunk
    // of its own.
    m_data.SetInt32(1002, 1);
}

bool MultipassObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList4D::Read(file, chunkId, level)) return true;
    // The type number 300001048 doubles as the id of the settings chunk, so changing it would also
    // change which chunk is recognised.
    if (file == nullptr || chunkId != kTypeMultipass) return false;
    file->ReadContainer(m_settings, false);
    file->SkipToChunkEnd();
    return true;
}

void MultipassObject::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList4D::Write(file);
    file->WriteChunkStart(kTypeMultipass, 0);
    file->WriteContainer(m_settings);
    file->WriteChunkEnd();
}

bool MultipassObject::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* pass = dynamic_cast<MultipassObject*>(destination);
    if (pass == nullptr) return false;
    // Copying onto itself skips the settings but still runs the base copy.
    if (pass != this) m_settings.CopyTo(pass->m_settings, flags, table);
    return BaseList4D::CopyTo(destination, flags, table);
}

BaseList2D* MultipassObject::Clone(int32_t flags, TransArray* table)
{
    auto* copy = NewMultipassObject();
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

BaseVideoPost* NewBaseVideoPost(int32_t pluginId) { return new (std::nothrow) BaseVideoPost(pluginId); }

MultipassObject* NewMultipassObject() { return new (std::nothrow) MultipassObject; }

BaseList2D* RootVideoPost::AllocElement(int32_t type)
{
    // A post made here has plug-in id 0, and GetType returns 0, until its record chunk is read.
    // Other types give null, just as running out of memory does.
    return type == kTypeVideoPost ? new (std::nothrow) BaseVideoPost : nullptr;
}

BaseList2D* RootMultipass::AllocElement(int32_t type)
{
    return type == kTypeMultipass ? NewMultipassObject() : nullptr;
}

} // namespace Tessarine::c4dfile
