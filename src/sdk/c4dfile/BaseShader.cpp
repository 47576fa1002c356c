/*
 * Reads, writes, copies and clones shaders as trees: a shader's children sit in its RootShader
 * list, and a child may hold a list of its own. Reading offers a chunk to BaseList4D first, and
 * only ids it leaves reach the shader record and the child list. Writing goes in the same order:
 * the element, the record, then the children if there are any. Channels step through their chunks
 * but keep nothing they read.
 */
#include "sdk/c4dfile/BaseShader.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"
#include "platform/os/FileSystem.h"

#include <memory>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kShaderSource = "source\\c4d_shader";

} // namespace

// ---------------------------------------------------------------- RootShader

BaseList2D* RootShader::AllocElement(int32_t type)
{
    // ReadChildList casts the members it reads to BaseShader without a check, so this must go on
    // making BaseShader objects.
    if (type != kShaderMember) return nullptr;
    return new (std::nothrow) BaseShader;
}

// ---------------------------------------------------------------- BaseShader

BaseShader::BaseShader() : BaseList4D(kShaderBitmap)
{
    // Without memory for the list the shader has none.
    if (auto* children = new (std::nothrow) RootShader) SetChildren(children);
    m_data.SetFloat(1001068, 0.0);
    m_data.SetFloat(1001069, 0.0);
}

int32_t BaseShader::RecordLevel(int32_t type)
{
    if (type == 1012161) return 5;
    if (type == 1012166) return 6;
    return 0;
}

bool BaseShader::InsertChildLast(BaseShader* child)
{
    if (child == nullptr) return false;
    // The constructor leaves no list when memory runs out, so the allocation is tried again here.
    if (m_children == nullptr) {
        auto* children = new (std::nothrow) RootShader;
        if (children == nullptr) return false;
        SetChildren(children);
    }
    m_children->InsertLast(child);
    child->SetDocument(m_document);
    return true;
}

bool BaseShader::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList4D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    if (chunkId == kChunkShaderRecord) {
        int32_t type = 0;
        int32_t unused = 0;
        GeString name;
        // The type already held stays when this read fails; the name is read only to get past it.
        if (file->ReadInt32(type)) m_type = type;
        file->ReadInt32(unused);
        file->ReadString(name);
        file->SkipToChunkEnd();
        return true;
    }
    // A list that fails with an error pending on the file still answers true: the chunk counts as
    // taken and the file carries the error. False is left for a failure without one.
    if (chunkId == kChunkRootList) return ReadChildList(file) || file->GetError() != 0;
    return false;
}

bool BaseShader::ReadChildList(HyperFile* file)
{
    RootShader read;
    if (!read.ReadObject(file, false)) return false;
    // Remove unlinks the head, which brings the next member to GetFirst and in the end stops the
    // loop.
    while (BaseList2D* member = read.GetFirst()) {
        member->Remove();
        if (!InsertChildLast(static_cast<BaseShader*>(member))) {
            // Out of the temporary list and not taken by this shader, the member has no owner
            // left.
            delete member;
            return false;
        }
    }
    return true;
}

void BaseShader::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList4D::Write(file);
    file->WriteChunkStart(kChunkShaderRecord, RecordLevel(GetType()));
    file->WriteInt32(GetType());
    file->WriteInt32(0);
    file->WriteString(m_name);
    file->WriteChunkEnd();
    if (m_children == nullptr || m_children->IsEmpty()) return;
    file->WriteChunkStart(kChunkRootList, 0);
    for (BaseList2D* child = m_children->GetFirst(); child != nullptr; child = child->GetNext())
        file->WriteElementChunk(child, kShaderMember);
    file->WriteChunkEnd();
}

bool BaseShader::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    // The cast gives null for a null destination as well as for another class, so both are refused
    // before anything is changed.
    auto* shader = dynamic_cast<BaseShader*>(destination);
    if (shader == nullptr) return false;
    shader->m_type = GetType();
    return BaseList4D::CopyTo(destination, flags, table);
}

BaseList2D* BaseShader::Clone(int32_t flags, TransArray* table)
{
    // The early returns below free a half-built clone through this pointer; release hands a
    // finished one to the caller.
    std::unique_ptr<BaseShader> clone(new (std::nothrow) BaseShader);
    if (clone == nullptr || !CopyWithTranslation(clone.get(), flags, table)) return nullptr;
    if ((flags & kCopyNoChildShaders) != 0 || m_children == nullptr) return clone.release();
    for (BaseList2D* child = m_children->GetFirst(); child != nullptr; child = child->GetNext()) {
        BaseList2D* copy = child->Clone(flags, table);
        if (copy == nullptr) {
            C4D_REPORT_FAILURE(kShaderSource);
            return nullptr;
        }
        // The clone has no list when its constructor ran out of memory; the copy is then dropped
        // and cloning still succeeds.
        if (clone->m_children == nullptr) {
            delete copy;
            continue;
        }
        clone->m_children->InsertLast(copy);
        copy->SetDocument(clone->GetDocument());
    }
    return clone.release();
}

GeFilename BaseShader::GetBitmapFilename() const
{
    if (GetType() != kShaderBitmap) return GeFilename();
    return m_data.GetFilename(kShaderBitmapFilename, GeFilename());
}

std::string BaseShader::GetBitmapDiskPath() const
{
    const GeFilename name = GetBitmapFilename();
    if (!name.GetName().HasContent()) return std::string();
    char* text = name.GetName().GetCStringCopy(EncodingUtf8);
    if (text == nullptr) return std::string();
    std::string path(text);
    detail::ValueFree(text);
    return Platform::ResolvePath(path);
}

// ---------------------------------------------------------------- BaseChannel

bool BaseChannel::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr) return false;
    switch (chunkId) {
    case 5704: {
        // The legacy channel record: read to keep the stream in step and
        // dropped.
        GeVector vector;
        double real = 0.0;
        GeString text;
        int32_t value = 0;
        GeFilename name;
        file->ReadVector(vector);
        file->ReadReal(real);
        file->ReadString(text);
        file->ReadReal(real);
        file->ReadInt32(value);
        file->ReadInt32(value);
        file->ReadVector(vector);
        file->ReadReal(real);
        file->ReadReal(real);
        // The fields vary: a version 7500 record at level 1 has two bools and a file name here, a
        // version 7400 one at level 0 has neither.
        if (file->GetFileVersion() >= 7500) {
            file->ReadBool(value);
            file->ReadBool(value);
        }
        if (level > 0) file->ReadFilename(name);
        file->SkipToChunkEnd();
        return true;
    }
    case 5706:
    case 5707:
        // Taken, and skipped whole so that the reader stays in step.
        file->SkipToChunkEnd();
        return true;
    default: return false;
    }
}

void BaseChannel::Write(HyperFile* file)
{
    if (file == nullptr) return;
    file->WriteChunkStart(kChannelType, 0);
    file->WriteChunkEnd();
}

} // namespace Tessarine::c4dfile
