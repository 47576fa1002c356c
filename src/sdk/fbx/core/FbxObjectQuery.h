// Queries over connections: small, immutable, reference-counted criteria that
// answer whether one connection entry (a property handle) matches. The query
// objects are also the connection filters the property tables and endpoints
// cache their filtered views by, so a module-wide factory hands out the very
// same object for the same criteria.
#pragma once

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxPropertyTable.h"

#include <cstdint>

namespace Tessarine::fbx {

// Base query: matches every property. Its connection-filter face is the
// FbxConnectionFilter base: Retain/Release count references, Accepts asks
// Matches of the endpoint's property, IsSame compares kinds, then IsEqual.
class FbxQueryBase : public FbxConnectionFilter {
public:
    static constexpr int kKind = 0x14000000;

    static FbxQueryBase* Create();

    int GetKind() const override { return kKind; }
    virtual bool Matches(const FbxPropertyRef& property) const;
    virtual bool IsEqual(const FbxQueryBase* other) const;

    void AddRef() { ++refCount_; }
    // Drops one reference; at zero the query is destroyed and freed.
    void ReleaseRef();
    int32_t GetRefCount() const { return refCount_; }

    FbxConnectionFilter* Retain() override;
    void Release() override { ReleaseRef(); }
    bool Accepts(FbxConnectionEndpoint* endpoint) override;
    bool IsSame(FbxConnectionFilter* other) override;

protected:
    FbxQueryBase() = default;
    ~FbxQueryBase() override = default;
    // Allocates and constructs a query on the SDK heap; null when memory runs out.
    template <typename T, typename... Args>
    static T* Make(Args... args);

private:
    int32_t refCount_ = 1;
};

// And (0) or Or (1) of two queries; the right one is asked only when the left
// does not decide.
class FbxQueryOperator final : public FbxQueryBase {
public:
    static constexpr int kKind = 0x14000001;
    enum Operator : int32_t { kAnd = 0, kOr = 1 };

    static FbxQueryOperator* Create(FbxQueryBase* left, Operator op, FbxQueryBase* right);
    int GetKind() const override { return kKind; }
    bool Matches(const FbxPropertyRef& property) const override;
    bool IsEqual(const FbxQueryBase* other) const override;

    FbxQueryOperator(FbxQueryBase* left, Operator op, FbxQueryBase* right);
    ~FbxQueryOperator() override;

private:
    FbxQueryBase* left_;
    FbxQueryBase* right_;
    Operator operator_;
};

class FbxQueryNot final : public FbxQueryBase {
public:
    static constexpr int kKind = 0x14000002;

    static FbxQueryNot* Create(FbxQueryBase* operand);
    int GetKind() const override { return kKind; }
    bool Matches(const FbxPropertyRef& property) const override;
    bool IsEqual(const FbxQueryBase* other) const override;

    explicit FbxQueryNot(FbxQueryBase* operand);
    ~FbxQueryNot() override;

private:
    FbxQueryBase* operand_;
};

// Root properties of objects of the class or of a class derived from it.
class FbxQueryClassId final : public FbxQueryBase {
public:
    static constexpr int kKind = 0x14000003;

    static FbxQueryClassId* Create(const FbxClassHandle& classId);
    int GetKind() const override { return kKind; }
    bool Matches(const FbxPropertyRef& property) const override;
    bool IsEqual(const FbxQueryBase* other) const override;

    explicit FbxQueryClassId(const FbxClassHandle& classId) : classId_(classId) {}
    const FbxClassHandle& GetClassId() const { return classId_; }

private:
    FbxClassHandle classId_;
};

// Root properties of objects of exactly the class (their runtime class).
class FbxQueryExactClassId final : public FbxQueryBase {
public:
    static constexpr int kKind = 0x14000004;

    static FbxQueryExactClassId* Create(const FbxClassHandle& classId);
    int GetKind() const override { return kKind; }
    bool Matches(const FbxPropertyRef& property) const override;
    bool IsEqual(const FbxQueryBase* other) const override;

    explicit FbxQueryExactClassId(const FbxClassHandle& classId) : classId_(classId) {}
    const FbxClassHandle& GetClassId() const { return classId_; }

private:
    FbxClassHandle classId_;
};

// Properties that are not the root of a table (null table or index not 0).
class FbxQueryIsProperty final : public FbxQueryBase {
public:
    static constexpr int kKind = 0x14000005;

    static FbxQueryIsProperty* Create();
    int GetKind() const override { return kKind; }
    bool Matches(const FbxPropertyRef& property) const override;
    bool IsEqual(const FbxQueryBase* other) const override;

    FbxQueryIsProperty() = default;
};

// The handle callers hold: one pointer to a query object, or null. Copies
// add a reference, destruction drops one.
class FbxObjectQuery {
public:
    FbxObjectQuery() = default;
    FbxObjectQuery(const FbxObjectQuery& other);
    FbxObjectQuery& operator=(const FbxObjectQuery& other);
    ~FbxObjectQuery();

    FbxQueryBase* Get() const { return query_; }
    // The query as the tables' connection filter (null for an empty handle).
    FbxConnectionFilter* GetFilter() const { return query_; }
    // Null the pointer, or store one, without touching reference counts.
    void Reset() { query_ = nullptr; }
    void Attach(FbxQueryBase* query) { query_ = query; }
    bool IsEmpty() const { return query_ == nullptr; }
    // False for an empty handle.
    bool Matches(const FbxPropertyRef& property) const { return query_ && query_->Matches(property); }

    // Builders: each writes into out a handle holding one reference to the
    // cached query and answers out (left null when memory runs out).
    static FbxObjectQuery& ObjectType(FbxObjectQuery& out, const FbxClassHandle& classId);
    static FbxObjectQuery& ObjectTypeStrict(FbxObjectQuery& out, const FbxClassHandle& classId);
    static FbxObjectQuery& IsProperty(FbxObjectQuery& out);
    static FbxObjectQuery& And(const FbxObjectQuery& left, FbxObjectQuery& out, const FbxObjectQuery& right);
    static FbxObjectQuery& Or(const FbxObjectQuery& left, FbxObjectQuery& out, const FbxObjectQuery& right);
    static FbxObjectQuery& Not(const FbxObjectQuery& operand, FbxObjectQuery& out);

    // The same, answering the handle.
    static FbxObjectQuery ObjectType(const FbxClassHandle& classId);
    static FbxObjectQuery ObjectTypeStrict(const FbxClassHandle& classId);
    static FbxObjectQuery IsProperty();
    static FbxObjectQuery And(const FbxObjectQuery& left, const FbxObjectQuery& right);
    static FbxObjectQuery Or(const FbxObjectQuery& left, const FbxObjectQuery& right);
    static FbxObjectQuery Not(const FbxObjectQuery& operand);

private:
    FbxQueryBase* query_ = nullptr;
};

// The process-wide cache of queries, created by the first query built and
// destroyed when the last manager goes (DestroyInstance). Queries that
// handles still hold survive its destruction.
class FbxQueryFactory {
public:
    static FbxQueryFactory* Get();
    // True when the factory exists (for the manager and tests).
    static bool Exists();
    static void DestroyInstance();

    void GetClassIdQuery(FbxObjectQuery& out, const FbxClassHandle& classId);
    void GetExactClassIdQuery(FbxObjectQuery& out, const FbxClassHandle& classId);
    void GetIsPropertyQuery(FbxObjectQuery& out);
    void GetAndQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right);
    void GetOrQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right);
    void GetNotQuery(FbxObjectQuery& out, FbxQueryBase* operand);

    FbxQueryFactory(const FbxQueryFactory&) = delete;
    FbxQueryFactory& operator=(const FbxQueryFactory&) = delete;

private:
    struct Maps;
    FbxQueryFactory() = default;
    ~FbxQueryFactory();
    void GetOperatorQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right, int32_t op);

    Maps* maps_ = nullptr;
};

} // namespace Tessarine::fbx
