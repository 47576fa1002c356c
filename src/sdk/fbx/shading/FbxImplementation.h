#pragma once

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

namespace Tessarine::fbx {

class FbxBindingOperator;
class FbxBindingTable;

// How a material is realised for one shading language and render API: binding tables and binding operators
// (sources of its root property, in connection order) and named constants below "Constants".
class FbxImplementation : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxImplementation);

    ~FbxImplementation() override;
    void InitPropertyValues(bool force) override;

    // The "Constants" property; invalid when absent.
    FbxObjectProperty GetConstants() const;

    // A new binding table named "<target name> <n>" (n from a program-wide counter that starts at 1), made in
    // the implementation's document when it has one, with "TargetName" and "TargetType" set, connected as a
    // source; null when it cannot be made.
    FbxBindingTable* AddNewTable(const char* targetName, const char* targetType);
    // A new binding operator named "<target name> <n>" (a counter of its own), always made through the
    // manager, with "TargetName" and "FunctionName" set, connected as a source; null when it cannot be made.
    FbxBindingOperator* AddNewBindingOperator(const char* targetName, const char* functionName);

    // The table whose "TargetName" equals "RootBindingName".
    FbxBindingTable* GetRootTable();
    const FbxBindingTable* GetRootTable() const;
    int GetTableCount() const;
    // Null outside 0 .. count - 1.
    FbxBindingTable* GetTable(int index);
    const FbxBindingTable* GetTable(int index) const;
    // The first table, in source order, whose "TargetName" ("TargetType") equals the text (case-sensitive).
    FbxBindingTable* GetTableByTargetName(const char* name);
    const FbxBindingTable* GetTableByTargetName(const char* name) const;
    FbxBindingTable* GetTableByTargetType(const char* type);
    const FbxBindingTable* GetTableByTargetType(const char* type) const;
    int GetBindingOperatorCount() const;
    // The first operator, in source order, whose "TargetName" equals the text.
    FbxBindingOperator* GetOperatorByTargetName(const char* name) const;

    FbxTextProperty Language;
    FbxTextProperty LanguageVersion;
    FbxTextProperty RenderAPI;
    FbxTextProperty RenderAPIVersion;
    FbxTextProperty RootBindingName;

protected:
    friend class FbxObject;
    FbxImplementation(FbxManager* manager, const char* name);

    // The next number of the table (operator) names; each call takes one, from any thread.
    static int32_t TakeTableNumber();
    static int32_t TakeOperatorNumber();

private:
    // Kept for the file readers; nothing here reads or writes it.
    FbxText mReserved;
};

} // namespace Tessarine::fbx
