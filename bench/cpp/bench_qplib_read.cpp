// Times the QPLIB reader alone on one file: prints the best of a few runs in seconds, so that the
// Python bench can set the whole load against it.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dataset/qplib/reader.hpp"

int main(int argc, char** argv) {
    using namespace quenlith::dataset;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        auto file = open_qplib_file(argv[1]);
        if (!file.ok()) {
            std::fprintf(stderr, "%s\n", file.error().message().c_str());
            return 1;
        }
        auto parsed = qplib_parse(std::move(file).value());
        if (!parsed.ok()) {
            std::fprintf(stderr, "%s\n", parsed.error().message().c_str());
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    std::printf("%.6f\n", best);
    return 0;
}
