// The dataset classes' shared members: constructor (cache set-up), load, available_names,
// instance_statistics.
#include "python/dataset/collection.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "dataset/data_dir.hpp"
#include "dataset/instance_name.hpp"
#include "dataset/statistics.hpp"
#include "dataset/transfers_at_exit.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/interpreter_lock.hpp"

namespace quenlith::py {
namespace {
using dataset::Collection;

const std::string& folder_of(PyObject* self) { return value_of<std::string>(self); }

InstanceLoader loaders[2] = {};

// "<qualified name>: <str()>" of the pending exception (raised by a signal handler during a download,
// or while a table is built), which is then released.
std::string take_exception_text() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    Ref type_ref(type), value_ref(value), tb_ref(tb);
    std::string text = "Exception";
    if (type) {
        Ref qualname(PyObject_GetAttrString(type, "__qualname__"));
        const char* c = qualname && PyUnicode_Check(qualname.get()) ? PyUnicode_AsUTF8(qualname.get()) : nullptr;
        if (c) text = c;
        PyErr_Clear();
    }
    Ref str(value ? PyObject_Str(value) : nullptr);
    const char* c = str ? PyUnicode_AsUTF8(str.get()) : nullptr;
    PyErr_Clear();
    return text + ": " + (c ? c : "<exception str() failed>");
}

// A signal handler's exception stops the download. KeyboardInterrupt, MemoryError and the like stay
// pending, to be raised as themselves; an ordinary one is reported inside the setup failure.
std::optional<std::string> check_signals() {
    if (PyErr_CheckSignals() == 0) return std::nullopt;
    if (pending_is_fatal()) return std::string();
    return take_exception_text();
}

// Whether progress is shown: only when asked and standard output is a terminal.
bool show_progress(PyObject* verbose, bool& out) {
    out = false;
    if (verbose != Py_True) return true;
    Ref sys(PyImport_ImportModule("sys"));
    if (!sys) return false;
    Ref stdout_obj(PyObject_GetAttrString(sys.get(), "stdout"));
    if (!stdout_obj) return false;
    Ref isatty(PyObject_GetAttrString(stdout_obj.get(), "isatty"));
    if (!isatty) return false;
    Ref result(PyObject_CallNoArgs(isatty.get()));
    if (!result) return false;
    if (!PyBool_Check(result.get())) {
        raise_downcast(result.get(), "PyBool");
        return false;
    }
    out = result.get() == Py_True;
    return true;
}

template <Collection C>
PyObject* collection_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* name = C == Collection::Miplib ? "Miplib" : "Qplib";
    PyObject* a[1];
    if (!parse_tuple_dict(name, {opt("verbose")}, args, kwargs, a)) return nullptr;
    PyObject* verbose = a[0] ? a[0] : Py_True;
    if (!PyBool_Check(verbose)) {
        raise_downcast(verbose, "PyBool");
        prefix_argument_error("verbose");
        return nullptr;
    }
    // The download lets the interpreter lock go while it waits on the network, and takes it back to
    // check for signals: only where their handlers run, elsewhere that check does nothing.
    InterpreterLock lock;
    // Asking standard output whether it is a terminal may let the lock go as well: from here on, the
    // end of the process waits for this thread. Once the end has begun, a thread other than the one
    // that ends it is not counted, and keeps the lock throughout: it shows no progress (the question is
    // not asked), a folder already made is found as always, and a download fails at once.
    dataset::TransferInFlight set_up;
    dataset::CallerLock caller_lock;
    if (set_up.admitted()) caller_lock = {[&] { lock.release(); }, [&] { lock.acquire(); }};
    bool progress = false;
    if (set_up.admitted() && !show_progress(verbose, progress)) return nullptr;
    dataset::InterruptCheck interrupted;
    if (runs_signal_handlers()) interrupted = &check_signals;
    auto folder = dataset::setup_collection(C, progress, interrupted, caller_lock);
    if (!folder.ok()) return raise_error(folder.error());
    return wrap_value<std::string>(C == Collection::Miplib ? ClassId::Miplib : ClassId::Qplib,
                                   std::move(folder).value());
}

template <Collection C>
PyObject* collection_load(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("load", {req("name")}, args, nargs, kwnames, a)) return nullptr;
    std::string name;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    // A name never opens a file outside the collection's folder.
    if (auto reason = dataset::unsafe_name_reason(name)) return raise_error(model::value_error(*reason));
    std::string file = dataset::join_path(folder_of(self), name + dataset::collection_info(C).suffix);
    return loaders[static_cast<int>(C)](file);
}

template <Collection C>
PyObject* get_available_names(PyObject* self, void*) {
    auto names = dataset::list_instance_names(folder_of(self), dataset::collection_info(C).suffix);
    if (!names.ok()) return raise_error(names.error());
    Ref list(PyList_New(0));
    if (!list) return nullptr;
    for (const std::string& n : names.value()) {
        // File names need not be UTF-8: invalid sequences become U+FFFD.
        Ref item(PyUnicode_DecodeUTF8(n.data(), static_cast<Py_ssize_t>(n.size()), "replace"));
        if (!item || PyList_Append(list.get(), item.get()) < 0) return nullptr;
    }
    return list.release();
}

// A failure while building the table's Python objects is raised as ValueError "<type>: <text>".
PyObject* statistics_failure() { return raise_error(model::value_error(take_exception_text())); }

template <Collection C>
PyObject* get_instance_statistics(PyObject*, void*) {
    auto rows = dataset::instance_statistics(C);
    if (!rows.ok()) return raise_error(rows.error());
    const auto& fields = dataset::statistics_field_names(C);
    Ref table(PyDict_New());
    if (!table) return statistics_failure();
    for (const dataset::Stat& row : rows.value()) {
        Ref inner(PyDict_New());
        if (!inner) return statistics_failure();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Ref value(PyLong_FromUnsignedLongLong(row.values[i]));
            if (!value || PyDict_SetItemString(inner.get(), fields[i], value.get()) < 0) return statistics_failure();
        }
        Ref key(new_str(row.name));
        if (!key || PyDict_SetItem(table.get(), key.get(), inner.get()) < 0) return statistics_failure();
    }
    return table.release();
}

#ifdef QUENLITH_TEST_HOOKS
// Test builds only: _set_archive_source(url, sha256_hex, ca_file, stall_seconds=60) points the class at
// another server, with `stall_seconds` as both the stall limit and the low-speed time; a url of None
// restores the class's own source.
template <Collection C>
PyObject* set_archive_source(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[4];
    if (!parse_fastcall("_set_archive_source", {req("url"), req("sha256"), req("ca_file"), opt("stall_seconds")},
                        args, nargs, kwnames, a))
        return nullptr;
    std::optional<std::string> url, hex, ca_file;
    std::uint64_t stall_seconds = dataset::kStallLimit.count();
    if (!convert_arg("url", [&] { return extract_optional_string(a[0], url); })) return nullptr;
    if (!convert_arg("sha256", [&] { return extract_optional_string(a[1], hex); })) return nullptr;
    if (!convert_arg("ca_file", [&] { return extract_optional_string(a[2], ca_file); })) return nullptr;
    if (a[3] && !convert_arg("stall_seconds", [&] { return extract_u64(a[3], stall_seconds); })) return nullptr;
    if (!url) {
        dataset::clear_archive_source_for_tests(C);
        return none();
    }
    std::optional<dataset::Sha256Digest> digest;
    if (hex) {
        auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        bool valid = hex->size() == 64;
        digest.emplace();
        for (std::size_t i = 0; valid && i < 32; ++i) {
            int hi = nibble((*hex)[2 * i]), lo = nibble((*hex)[2 * i + 1]);
            valid = hi >= 0 && lo >= 0;
            (*digest)[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        if (!valid) {
            PyErr_SetString(PyExc_ValueError, "a SHA-256 digest is 64 lower-case hexadecimal digits");
            return nullptr;
        }
    }
    auto window = std::chrono::seconds(std::min<std::uint64_t>(stall_seconds, 86400));
    dataset::set_archive_source_for_tests(
        C, dataset::ArchiveSource{*url, digest, ca_file.value_or(""), window, window});
    return none();
}
#endif

std::string class_doc(const CollectionTexts& t) {
    const char* lines[] = {
        t.title,
        "",
        "Warning: the whole dataset is downloaded and cached in your filesystem when",
        t.size_warning,
        "time it takes to download will likely be significant. We recommend first",
        "trying to use this class in a REPL to assure the dataset has been cached.",
        "",
        t.folder,
        "`{data_dir}` depends on your operating system:",
        "",
        "|Platform| {data_dir} location                    | Example/System Default                   |",
        "|:-------|:---------------------------------------|:-----------------------------------------|",
        "|Linux   |`$XDG_DATA_HOME` or `$HOME/.local/share`|`/home/alice/.local/share`                |",
        "|macOS   |`$HOME/Library/Application Support`     |`/Users/Alice/Library/Application Support`|",
        "|Windows |`%AppData%                              |`C:\\Users\\Alice\\AppData\\Roaming`          |",
        "",
        "",
        "Examples",
        "---------",
        "```python",
        ">>> import quenlith.dataset",
        "",
        "Initialize the dataset. If not cached in your filesystem, this will take several minutes.",
        t.construct,
        "",
        t.show_names,
        t.names_example,
        "[...]",
        "",
        "Get basic statistics of a specific instance.",
        t.stats_example,
        t.stats_value,
        "",
        t.load_comment,
        t.load_example,
        "",
        "```",
    };
    std::string doc;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        if (i > 0) doc += '\n';
        doc += lines[i];
    }
    return doc;
}

template <Collection C>
ClassDef make_class(const char* name, const CollectionTexts& texts, InstanceLoader loader) {
    static const std::string doc = class_doc(texts);
    static const std::string load_doc = std::string("load($self, name)\n--\n\n") + texts.load_doc;
    loaders[static_cast<int>(C)] = loader;
    ClassDef d;
    d.name = name;
    d.module = "quenlith.dataset";
    d.doc = doc.c_str();
    d.text_signature = "(verbose=True)";
    set_value_layout<std::string>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&collection_new<C>)));
    d.fastcall_method("load", QL_ENTRY(&collection_load<C>), load_doc.c_str());
    d.getter("available_names", QL_ENTRY(&get_available_names<C>), "List of available problem names.");
    d.getter("instance_statistics", QL_ENTRY(&get_instance_statistics<C>),
             "Dict of name to problem size, i.e. number of binary/integer/real variable and number of "
             "equality/inequality constraints");
#ifdef QUENLITH_TEST_HOOKS
    auto hook = QL_ENTRY(&set_archive_source<C>);
    d.method(PyMethodDef{"_set_archive_source", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(hook)),
                         METH_FASTCALL | METH_KEYWORDS | METH_STATIC, nullptr});
#endif
    return d;
}

}  // namespace

ClassDef make_collection_class(Collection c, const char* name, const CollectionTexts& texts,
                               InstanceLoader loader) {
    return c == Collection::Miplib ? make_class<Collection::Miplib>(name, texts, loader)
                                   : make_class<Collection::Qplib>(name, texts, loader);
}

}  // namespace quenlith::py
