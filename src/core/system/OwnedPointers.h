#pragma once
// Arrays that own the objects their pointers point to.
//
// The document model, the scene graph and the device keep their owned
// children in arrays of plain pointers (DynamicArray<T*>, std::vector<T*>):
// the arrays' element types are part of the objects' layouts, which callers
// and the stored files' loaders index directly. Those owners free their
// children through DeleteOwned, the one place that walks such an array and
// deletes; reference-counted objects go through Ref<T> instead.

namespace Tessarine::Core {

// Deletes every object the array points to. The array keeps its (now
// dangling) pointers: clear or resize it afterwards if it lives on.
template <typename Array>
void DeleteOwned(Array& owned)
{
    for (auto* object : owned) delete object;
}

} // namespace Tessarine::Core
