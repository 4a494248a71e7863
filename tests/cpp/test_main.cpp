// Runs every registered C++ model test; the exit status is 1 when any check failed, else 0.
#include <cstdio>
#include <exception>

#include "check.hpp"

namespace quenlith::test {

namespace {
int failures = 0;
const char* current = "";
}  // namespace

std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

void report_failure(const char* file, int line, const std::string& what) {
    ++failures;
    std::fprintf(stderr, "FAILED %s (%s:%d): %s\n", current, file, line, what.c_str());
}

}  // namespace quenlith::test

int main() {
    using namespace quenlith::test;
    int run = 0;
    for (const Case& c : cases()) {
        current = c.name;
        try {
            c.body();
        } catch (const std::exception& e) {
            report_failure("", 0, std::string("exception: ") + e.what());
        }
        ++run;
    }
    std::printf("%d C++ model tests, %d failed checks\n", run, failures);
    return failures > 0 ? 1 : 0;
}
