#pragma once
// The shared face of the two dataset classes: one object owns its collection's folder path.
#include <string>

#include "dataset/collection.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

// The texts in which the two classes differ.
struct CollectionTexts {
    const char* title;          // docstring line 1
    const char* size_warning;   // line 4
    const char* folder;         // line 8
    const char* construct;      // line 24
    const char* show_names;     // line 26
    const char* names_example;  // line 27
    const char* stats_example;  // line 31
    const char* stats_value;    // line 32
    const char* load_comment;   // line 34
    const char* load_example;   // line 35
    const char* load_doc;       // docstring of `load`
};

// Reads one instance file into the tuple (Problem, instance-data dict); nullptr with an exception set.
using InstanceLoader = PyObject* (*)(const std::string& path);

// The class definition of `Miplib` or `Qplib`, whose `load` reads files with `loader`.
ClassDef make_collection_class(dataset::Collection c, const char* name, const CollectionTexts& texts,
                               InstanceLoader loader);

}  // namespace quenlith::py
