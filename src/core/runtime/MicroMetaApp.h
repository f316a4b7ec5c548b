// The import of MicroMetaApp hardware descriptions: what the generated import of a class
// calls for the root, the stand and each component.
#pragma once

#include "core/runtime/Runtime.h"

namespace Merivant {
namespace OVK {
namespace detail {
namespace mma {

bool isObject(const Json& j);
// The stand: the value under `key` when it is an object with a "Schema_ID" that is not null.
const Json* standOf(const Json& root, const char* key);
// The kind an item names: its "Schema_ID" text up to the last full stop (the whole text
// without one). A "Schema_ID" that is not a text is the JSON library's type error.
std::string kindOf(const Json& item);
// Each object with a "Schema_ID" among the items under `key` (the elements of an array, or
// the member values of an object in key order), with the kind it names.
void forEachComponent(const Json& root, const char* key, FnRef<void(const Json&, const std::string&)> f);
// `prefix` followed by the item's "ID", which must be a text.
std::string itemId(const Json& item, const char* prefix);

// A throw-away reading of an item by a class, whose failures end the import.
template <class T>
void probe(const Json& item) {
    T o;
    Access::readJson(o, item, JCtx{false, 1});
}

// One device of class K: its identifier (of class Id, always checked) is made first, then the
// device reads the item without checks, takes the identifier through Setter's setID and is
// handed to `add`.
template <class Id, class K, class Setter, class Add>
void importItem(const Json& item, const char* prefix, bool validate, Add&& add) {
    auto id = std::make_shared<Id>();
    id->set(itemId(item, prefix), true);
    auto device = std::make_shared<K>();
    Access::readJson(*device, item, JCtx{false, 1});
    device->Setter::setID(id, validate);
    add(std::move(device));
}

}  // namespace mma
}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
