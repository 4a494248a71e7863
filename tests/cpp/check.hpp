/*
 * Keeps a process-wide list of named test cases, filled during static initialisation, and reports
 * failed checks by file, line and the text of the failed expression. QL_TEST declares a static
 * function and defines a static Registrar that pushes the function's name and body into cases().
 * The macro then ends on the function's own header, so the braces that follow it form the test
 * body.
 */
#pragma once
// A very small test harness for the pure C++ model: each test file registers its cases with
// QL_TEST(name) and checks with QL_CHECK(cond); test_main.cpp runs them all.
#include <functional>
#include <string>
#include <vector>

namespace quenlith::test {

struct Case {
    const char* name;
    std::function<void()> body;
};

// A function, not a global variable, so that registrars in every test file can reach the list
// while static objects are still being set up.
std::vector<Case>& cases();
void report_failure(const char* file, int line, const std::string& what);

struct Registrar {
    Registrar(const char* name, std::function<void()> body) { cases().push_back({name, std::move(body)}); }
};

}  // namespace quenlith::test

#define QL_TEST_CONCAT_INNER(a, b) a##b
// The two levels let arguments such as NAME be expanded before ## pastes them together.
#define QL_TEST_CONCAT(a, b) QL_TEST_CONCAT_INNER(a, b)
#define QL_TEST(NAME)                                                                               \
    static void NAME();                                                                             \
    static ::quenlith::test::Registrar QL_TEST_CONCAT(ql_test_registrar_, NAME)(#NAME, &NAME);      \
    static void NAME()
// The do/while(0) wrapper makes the macro a single statement, so it stays safe inside an unbraced
// if/else.
#define QL_CHECK(COND)                                                                              \
    do {                                                                                            \
        if (!(COND)) ::quenlith::test::report_failure(__FILE__, __LINE__, #COND);                   \
    } while (0)
#define QL_CHECK_EQ(A, B)                                                                           \
    do {                                                                                            \
        if (!((A) == (B)))                                                                          \
            ::quenlith::test::report_failure(__FILE__, __LINE__, std::string(#A " == " #B));        \
    } while (0)
