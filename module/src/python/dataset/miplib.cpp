// The Python class quenlith.dataset.Miplib: the MIPLIB 2017 benchmark set.
#include "python/dataset/collection.hpp"
#include "python/dataset/load_mps.hpp"

namespace quenlith::py {
namespace {

// Fills, in field order, the lines of the shared class docstring in which Miplib differs from
// Qplib. The two adjacent literals of the statistics example join into one line, and the last text
// becomes the docstring of `load`.
constexpr CollectionTexts kTexts = {
    "Automatically load problems from the MIPLIB dataset.",
    "first used. It is quite large (~300MB download, ~600MB extracted), so the",
    "The dataset is stored at `{data_dir}/quenlith/dataset/miplib`, where",
    ">>> miplib = quenlith.dataset.Miplib()",
    "Show names of each available instance.",
    ">>> miplib.available_names  # doctest: +ELLIPSIS",
    ">>> miplib.instance_statistics[\"unitcal_7\"]",
    "{'variable': 25755, 'constraint': 48939, 'binary': 2856, 'integer': 0, 'continuous': 22899, "
    "'non_zero': 127595}",
    "Load \"revised-submissions/miplib2010_pg/instances/pg.mps.gz\" in benchmark.zip",
    ">>> problem, instance_data = miplib.load(\"pg\")",
    "Load a problem from the MIPLIB dataset.",
};

ClassDef make_miplib() {
    // Miplib.load reads each instance through the same chain as load_mps, after joining the name
    // and the collection's suffix to the cached folder.
    return make_collection_class(dataset::Collection::Miplib, "Miplib", kTexts, &load_mps_tuple);
}

}  // namespace
QL_REGISTER_CLASS(Miplib, make_miplib);
}  // namespace quenlith::py
