// The Python class quenlith.dataset.Qplib: the QPLIB set of quadratic problems.
#include "python/dataset/collection.hpp"
#include "python/dataset/load_qplib.hpp"

namespace quenlith::py {
namespace {

// The fragments of text the shared collection class is built from, given by position in the order
// of the fields of CollectionTexts: a summary, notes on the download size and where the data is
// stored, and doctest examples of listing names, reading statistics and loading an instance.
constexpr CollectionTexts kTexts = {
    "Automatically load problems from the QPLIB dataset.",
    "first used. It is quite large (~700MB download, ~1.5GB extracted), so the",
    "The dataset is stored at `{data_dir}/quenlith/dataset/qplib`, where",
    ">>> qplib = quenlith.dataset.Qplib()",
    "Show the names of each available instance.",
    ">>> qplib.available_names  # doctest: +ELLIPSIS",
    ">>> qplib.instance_statistics[\"QPLIB_2205\"]",
    "{'variables': 2884, 'constraints': 2874, 'binary': 958, 'integer': 0, 'continuous': 1926, "
    "'non_zero': 13013}",
    "Load a problem instance from QPLIB.",
    ">>> problem, instance_data = qplib.load(\"QPLIB_1976\")",
    "Load a problem from the QPLIB dataset.",
};

// Builds the Python class through the generic collection builder, tagged with the Qplib collection
// and with load_qplib_as_in_file as the function that loads one instance.
ClassDef make_qplib() {
    return make_collection_class(dataset::Collection::Qplib, "Qplib", kTexts, &load_qplib_as_in_file);
}

}  // namespace
// Registers make_qplib under the Qplib class id, so the registry can build the class.
QL_REGISTER_CLASS(Qplib, make_qplib);
}  // namespace quenlith::py
