#pragma once
// FbxDocument: the collection a file reader fills and a writer walks as one file's worth of objects. Besides its
// members it owns a document-information object and the take records, names the active animation stack, keeps the
// off-load peripheral that unloads and reloads its members' bulk content, and answers which other documents its
// objects reference or are referenced by. Walks through sub-documents keep a visited set, so a loop of documents
// (a document that is, through others, its own member) ends.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/scene/FbxCollection.h"

namespace Tessarine::fbx {

class FbxDocumentInfo;

class FbxDocument : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxDocument);

    // Objects connected to it are the document's root members.
    FbxObjectProperty Roots;
    // Name of the current animation stack.
    FbxObjectProperty ActiveAnimStackName;

    // --- virtual operations ---
    // Same class only: the values, the peripheral, the active stack name, copies of the other's take records
    // (appended) and the document information.
    FbxObject& Copy(const FbxObject& other) override;
    void Compact() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;
    FbxOffloadPeripheral* GetPeripheral() const override;
    // Leaves the document that holds this one, then joins the given one (null: joins none).
    void SetDocument(FbxObject* document) override;
    // Refuses a second connection of an object that is already a member.
    bool ConnectNotify(const FbxConnectEvent& event) override;
    // Destroys the document information and disconnects every source.
    bool Clear() override;
    virtual bool IsRootMember(const FbxObject* object) const;
    // Pre-save clean-up of the file references of the document's file textures, nodes and binding tables. They
    // keep their file names as given (the writers make the relative names against the file being written), so
    // nothing needs bringing up to date here and the document is left as it is.
    void PrepareForSave() {}

    void SetPeripheral(FbxOffloadPeripheral* peripheral) { mPeripheral = peripheral; }
    int32_t GetRootMemberCount() const;
    int32_t GetRootMemberCount(const FbxObjectQuery& criteria) const;
    FbxObject* GetRootMember(int32_t index = 0) const;
    FbxObject* GetRootMember(const FbxObjectQuery& criteria, int32_t index = 0) const;

    // --- document information (owned; null after Clear until replaced) ---
    FbxDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    // Destroys the current information, then keeps the given one (null allowed), which leaves the manager's list:
    // the document alone destroys it.
    void ReplaceDocumentInfo(FbxDocumentInfo* info);

    // --- content off-loading: the number of members handled now ---
    using FbxObject::LoadContent;
    using FbxObject::UnloadContent;
    int32_t UnloadContent(FbxErrorState* error);
    int32_t LoadContent(FbxErrorState* error);

    // --- animation stacks and take records ---
    bool CreateAnimStack(const char* name, FbxErrorState* error = nullptr);
    bool RemoveAnimStack(const char* name);
    // Frees the texts already in the array, then appends one heap text (FbxTextNewHeapCopy) per stack name.
    void FillAnimStackNameArray(FbxDynArray<FbxText*>& names) const;
    bool HasAnimStackNamed(const char* name) const;
    FbxTakeRecord* FindTakeRecord(const char* name) const;
    // False (nothing stored) when no animation stack of the record's name exists.
    bool StoreTakeRecord(const FbxTakeRecord& record);
    int32_t GetTakeRecordCount() const { return mTakes.GetCount(); }
    FbxTakeRecord* GetTakeRecord(int32_t index) const;
    // Deletes every take record.
    void ClearTakeRecords();

    // --- references between documents: each empties its output, stores no duplicate, returns the count ---
    int32_t GetReferencedDocuments(FbxDynArray<FbxObject*>& out) const;
    int32_t GetReferencedObjects(const FbxDocument* document, FbxDynArray<FbxObject*>& out) const;
    int32_t GetReferencingDocuments(FbxDynArray<FbxObject*>& out) const;
    int32_t GetReferencingObjects(const FbxDocument* document, FbxDynArray<FbxObject*>& out) const;

    // --- paths ---
    // The names of the enclosing documents, outermost first, and the object's local name, joined by "::".
    static FbxText GetDocumentQualifiedName(const FbxObject* object);
    // Appends the object, its document, that one's document, ... up to the outermost (once each).
    static void GetDocumentChain(const FbxObject* object, FbxDynArray<FbxObject*>& out, bool clear = true);

    // --- media references, before writing ---
    void CreateVideosForFileReferences();
    void CreateVideoForObject(FbxObject* object, const char* fileName, const char* relativeName, const char* mediaName,
                              const char* fallbackName);
    void CreateVideoForProperty(const FbxObjectProperty& property, const char* fileName, const char* relativeName,
                                const char* mediaName, const char* fallbackName);

    FbxDocument(FbxManager* manager, const char* name);
    ~FbxDocument() override;

private:
    // Asks each member to unload or load its content through the peripheral; the count of members that did.
    int32_t MembersContentPass(int32_t (FbxObject::*pass)(), FbxErrorState* error);
    FbxDynArray<FbxTakeRecord*> mTakes;
    FbxOffloadPeripheral* mPeripheral = nullptr;
    FbxDocumentInfo* mDocumentInfo = nullptr;
};

// A new heap text holding a copy of the characters (null text: empty), and its release (null allowed).
FbxText* FbxTextNewHeapCopy(const char* text);
void FbxTextDeleteHeap(FbxText* text);

} // namespace Tessarine::fbx
