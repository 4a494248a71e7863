// The MPS reader and instance data alone, without Python: for each file given, the best of `runs`
// reads as "<path> <seconds> <decompressed bytes> <non-zeros>" (one line per file). Built by
// `make bench` for bench_mps.py.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dataset/mps/instance_data.hpp"
#include "dataset/mps/reader.hpp"

using namespace quenlith::dataset::mps;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s runs file...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    for (int f = 2; f < argc; ++f) {
        double best = 1e300;
        std::size_t bytes = 0, nnz = 0;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const int fd = ::open(argv[f], O_RDONLY);
            if (fd < 0) {
                std::perror(argv[f]);
                return 1;
            }
            LineInput input(fd);
            MpsReadResult read = parse_mps(input, argv[f]);
            if (!read.ok()) {
                std::fprintf(stderr, "%s: %s\n", argv[f], display(read.error()).c_str());
                return 1;
            }
            const MpsInstanceData data = build_mps_instance_data(read.value());
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (t < best) best = t;
            bytes = input.bytes();
            nnz = data.binary.coefficients.size() + data.integer.coefficients.size() + data.real.coefficients.size();
        }
        std::printf("%s %.6f %zu %zu\n", argv[f], best, bytes, nnz);
    }
    return 0;
}
