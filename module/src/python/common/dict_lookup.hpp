#pragma once
// Dict arguments read by key: the check that an argument is a dict, and a plain lookup of a str key
// whose failure the caller decides about.
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A dict or dict-subclass instance ("... cannot be converted to 'PyDict'" otherwise).
bool check_dict(PyObject* obj);
// A plain lookup of a str key (a subclass's __missing__ is not called): a new reference, null when
// absent; `failed` when the lookup raised.
Ref dict_lookup(PyObject* dict, const char* key, bool& failed);

}  // namespace quenlith::py
