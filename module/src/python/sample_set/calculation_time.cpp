/*
 * Builds the backend calculation-time report by running three small Python functions, held as
 * module text, over a metadata dict. Top-level entries whose "parent_id" is None are the root
 * spans. For each root, get_timedelta_by_span turns span records into durations in seconds with
 * their span and parent ids. aggregate then nests spans under their parents from that root, and
 * reformat collapses each leaf to its bare duration. The per-root results are merged into one
 * dict.
 */
#include "python/sample_set/calculation_time.hpp"

#include <vector>

#include "python/runtime/args.hpp"
#include "python/sample_set/embedded_code.hpp"

namespace quenlith::py {

namespace {

// Walks the dict recursively: a dict value holding "start_time" is a span record, with both
// timestamps parsed in the ISO form ending in Z, and any other dict value becomes a nested table;
// non-dict values are dropped.
constexpr const char* kSpanModule =
    "import datetime as dt\n"
    "\n"
    "def timedelta(start, end):\n"
    "    start = dt.datetime.strptime(start, \"%Y-%m-%dT%H:%M:%S.%fZ\")\n"
    "    end = dt.datetime.strptime(end, \"%Y-%m-%dT%H:%M:%S.%fZ\")\n"
    "    return (end - start).total_seconds()\n"
    "\n"
    "def get_timedelta_by_span(obj, res = None):\n"
    "    if res is None:\n"
    "        res = {}\n"
    "    for k, v in obj.items():\n"
    "        if isinstance(v, dict):\n"
    "            if \"start_time\" in v:\n"
    "                res[k] = {\n"
    "                    \"time\": timedelta(v[\"start_time\"], v[\"end_time\"]),\n"
    "                    \"span_id\": v[\"context\"][\"span_id\"],\n"
    "                    \"parent_id\": v[\"parent_id\"],\n"
    "                }\n"
    "            else:\n"
    "                res[k] = get_timedelta_by_span(v, {})\n"
    "    return res\n";

// Pops the root, then for each node collects the entries whose parent_id equals the node's id; a
// node with children drops its own time and holds them, a leaf keeps only its time. Example: root
// a (span 1, 0.5 s) with child b (parent 1, 0.2 s) gives {a: {b: {time: 0.2}}}.
constexpr const char* kAggregateModule =
    "def aggregate(obj, root_key, res = None):\n"
    "    if res is None:\n"
    "        root = obj.pop(root_key, None)\n"
    "        if root is None:\n"
    "            return {}\n"
    "        res = {root_key: {\"id\": root[\"span_id\"], \"time\": root[\"time\"]}}\n"
    "    for node in res.values():\n"
    "        children = {}\n"
    "        for k, v in obj.items():\n"
    "            if v.get(\"parent_id\", \"\") == node[\"id\"]:\n"
    "                children[k] = {\"id\": v[\"span_id\"], \"time\": v[\"time\"]}\n"
    "        if children:\n"
    "            del node[\"id\"]\n"
    "            del node[\"time\"]\n"
    "            node.update(aggregate(obj, root_key, children))\n"
    "        else:\n"
    "            del node[\"id\"]\n"
    "    return res\n";

// Replaces each dict holding "time" by that number, so the example above becomes {a: {b: 0.2}}.
constexpr const char* kReformatModule =
    "def reformat(obj):\n"
    "    for k, v in obj.items():\n"
    "        if isinstance(v, dict) and \"time\" in v:\n"
    "            obj[k] = v[\"time\"]\n"
    "        elif isinstance(v, dict):\n"
    "            obj[k] = reformat(v)\n"
    "    return obj\n";

// Calls the module text's function; its result must be a dict.
PyObject* call_dict(const char* source, const char* function, PyObject* const* args, std::size_t nargs) {
    Ref fn(embedded_function(source, function));
    if (!fn) return nullptr;
    Ref result(PyObject_Vectorcall(fn.get(), args, nargs, nullptr));
    if (!result) return nullptr;
    // A result that is not a dict raises the downcast error instead of being handed on.
    if (!PyDict_Check(result.get())) return raise_downcast(result.get(), "PyDict");
    return result.release();
}

}  // namespace

PyObject* backend_calculation_time(PyObject* metadata) {
    Ref report(PyDict_New());
    if (!report) return nullptr;
    // Roots: top-level dict values whose "parent_id" is None.
    std::vector<Ref> roots;
    Ref items(PyDict_Items(metadata));
    if (!items) return nullptr;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* key = PyTuple_GET_ITEM(PyList_GET_ITEM(items.get(), i), 0);
        PyObject* value = PyTuple_GET_ITEM(PyList_GET_ITEM(items.get(), i), 1);
        if (!PyDict_Check(value)) continue;
        Ref parent_name(PyUnicode_FromString("parent_id"));
        if (!parent_name) return nullptr;
        // An entry without "parent_id" is skipped, unless the lookup itself raised.
        PyObject* parent = PyDict_GetItemWithError(value, parent_name.get());
        if (!parent) {
            if (PyErr_Occurred()) return nullptr;
            continue;
        }
        if (parent != Py_None) continue;
        // Only a root's key must be a str; the keys of other entries are never checked here.
        if (!PyUnicode_Check(key)) return raise_downcast(key, "PyString");
        roots.push_back(Ref::borrow(key));
    }
    for (const Ref& root : roots) {
        PyObject* span_args[] = {metadata};
        // Each root gets a table built afresh from metadata, since aggregate pops the root out of
        // the table it is given.
        Ref table(call_dict(kSpanModule, "get_timedelta_by_span", span_args, 1));
        if (!table) return nullptr;
        Ref root_key(PyUnicode_FromObject(root.get()));
        if (!root_key) return nullptr;
        PyObject* aggregate_args[] = {table.get(), root_key.get()};
        Ref tree(call_dict(kAggregateModule, "aggregate", aggregate_args, 2));
        if (!tree) return nullptr;
        PyObject* reformat_args[] = {tree.get()};
        Ref entry(call_dict(kReformatModule, "reformat", reformat_args, 1));
        if (!entry) return nullptr;
        // Entries merge by root key, so a later root with an equal key replaces the earlier one.
        if (PyDict_Update(report.get(), entry.get()) < 0) return nullptr;
    }
    return report.release();
}

}  // namespace quenlith::py
