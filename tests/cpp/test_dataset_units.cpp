// The dataset layer's small texts and rules, which the Python tests reach only through a download:
// byte sizes, the progress text, Content-Length parsing, entry paths, names and error texts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.hpp"
#include "dataset/digest.hpp"
#include "dataset/download.hpp"
#include "dataset/download_progress.hpp"
#include "dataset/extract.hpp"
#include "dataset/instance_name.hpp"
#include "dataset/statistics.hpp"

using namespace quenlith::dataset;

// The value is divided by 1024 per unit step and truncated, with no space before the unit: 1536
// gives 1KB and 1048575 gives 1023KB. UINT64_MAX is just under 16 times 2^60, so it shows as 15EB.
QL_TEST(dataset_format_byte_size) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0B"},           {1023, "1023B"},      {1024, "1KB"},          {1536, "1KB"},
        {1048575, "1023KB"}, {1048576, "1MB"},     {52428800, "50MB"},     {std::uint64_t{1} << 40, "1TB"},
        {std::uint64_t{1} << 50, "1PB"},           {UINT64_MAX, "15EB"},
    };
    for (const Case& c : cases) QL_CHECK_EQ(format_byte_size(c.bytes), std::string(c.text));
}

// Sizes are right-aligned to a width of at least five. The percentage is downloaded over total
// times 100 with one decimal, for example 1572864 / 52428800 = 3.0%. The division is in floating
// point, so 0/0 prints NaN, 5/0 prints inf, and values above 100% are printed as they are.
QL_TEST(dataset_progress_text) {
    struct Case {
        std::uint64_t downloaded, total;
        const char* text;
    };
    const Case cases[] = {
        {1572864, 52428800, "  1MB /  50MB (3.0%)"},
        {0, 0, "   0B /    0B (NaN%)"},
        {1048575, 1048575, "1023KB / 1023KB (100.0%)"},
        {300, 200, " 300B /  200B (150.0%)"},
        {5, 0, "   5B /    0B (inf%)"},
    };
    for (const Case& c : cases) QL_CHECK_EQ((DownloadProgress{c.downloaded, c.total}.text()), std::string(c.text));
}

// A single leading '+' is allowed, followed by decimal digits over the full u64 range. Empty text
// or a bare '+' gives Empty, any other character gives InvalidDigit, and values above UINT64_MAX
// give PosOverflow. The last case shows a bad character wins over overflow even when the digits
// before it already overflow.
QL_TEST(dataset_parse_content_length) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t value;
        IntParseError failure;
    };
    const Case cases[] = {
        {"0", true, 0, {}},
        {"+5", true, 5, {}},
        {"18446744073709551615", true, UINT64_MAX, {}},
        {"18446744073709551616", false, 0, IntParseError::PosOverflow},
        {"99999999999999999999999", false, 0, IntParseError::PosOverflow},
        {"", false, 0, IntParseError::Empty},
        {"+", false, 0, IntParseError::Empty},
        {"-1", false, 0, IntParseError::InvalidDigit},
        {"12 kB", false, 0, IntParseError::InvalidDigit},
        {"++1", false, 0, IntParseError::InvalidDigit},
        {"99999999999999999999x", false, 0, IntParseError::InvalidDigit},
    };
    for (const Case& c : cases) {
        auto r = parse_content_length(c.text);
        QL_CHECK_EQ(r.ok(), c.ok);
        // The value or error is compared only when ok matched the expectation, since a mismatch on
        // ok has already been reported.
        if (r.ok() && c.ok) QL_CHECK_EQ(r.value(), c.value);
        if (!r.ok() && !c.ok) QL_CHECK(r.error() == c.failure);
    }
}

// Each error kind maps to a fixed text, and an I/O error appends its errno in the form "(os error
// N)".
QL_TEST(dataset_invalid_content_length_texts) {
    QL_CHECK_EQ(DownloadError::invalid_content_length(IntParseError::Empty).text(),
                std::string("cannot parse integer from empty string"));
    QL_CHECK_EQ(DownloadError::invalid_content_length(IntParseError::InvalidDigit).text(),
                std::string("invalid digit found in string"));
    QL_CHECK_EQ(DownloadError::invalid_content_length(IntParseError::PosOverflow).text(),
                std::string("number too large to fit in target type"));
    QL_CHECK_EQ(DownloadError::of(DownloadError::Kind::DataDirNotFound).text(), std::string("Data directory not found"));
    QL_CHECK_EQ(DownloadError::interrupted("KeyboardInterrupt: ").text(), std::string("KeyboardInterrupt: "));
    QL_CHECK_EQ(DownloadError::io_error(IoError::from_errno(2)).text(),
                std::string("No such file or directory (os error 2)"));
    QL_CHECK_EQ(DownloadError::zip_error(ZipError{ZipError::Kind::FileNotFound, {}, {}}).text(),
                std::string("specified file not found in archive"));
}

// With a nonzero status the text is "url: status code N", plus a redirect note when
// redirected_from is set. With status 0 the non-empty url and the three trailing fields are joined
// with ": ", so an empty url with empty details leaves only the kind text.
QL_TEST(dataset_http_error_texts) {
    HttpError status{"https://h/b.zip", "", 404, "", "", ""};
    QL_CHECK_EQ(status.text(), std::string("https://h/b.zip: status code 404"));
    status.redirected_from = "https://h/a.zip";
    QL_CHECK_EQ(status.text(), std::string("https://h/b.zip: status code 404 (redirected from https://h/a.zip)"));
    HttpError transport{"https://h/a.zip", "", 0, "Connection Failed", "refused", "os error 111"};
    QL_CHECK_EQ(transport.text(), std::string("https://h/a.zip: Connection Failed: refused: os error 111"));
    HttpError bare{"", "", 0, "Bad URL", "", ""};
    QL_CHECK_EQ(bare.text(), std::string("Bad URL"));
}

// Parent steps, "." and empty components, and a leading slash are dropped, not resolved, and
// backslashes become slashes. The path ends at an embedded NUL, and ".." alone or an empty name
// yields an empty path.
QL_TEST(dataset_sanitized_entry_path) {
    struct Case {
        std::string name, path;
    };
    const std::vector<Case> cases = {
        {"a/b/x.qplib", "a/b/x.qplib"},
        {"../../x.qplib", "x.qplib"},
        {"/abs/x.qplib", "abs/x.qplib"},
        {"data\\sub\\x.qplib", "data/sub/x.qplib"},
        {"./a//./b/", "a/b"},
        {std::string("x.qplib\0.txt", 12), "x.qplib"},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) QL_CHECK_EQ(sanitized_entry_path(c.name), c.path);
}

// The empty name counts as safe, while any slash, backslash or "..", even inside "x..y", makes a
// name unsafe; a reason text is returned only in that case.
QL_TEST(dataset_unsafe_names) {
    const char* safe[] = {"pg", "QPLIB_0018", "neos-3046615-murg", "a.b", ""};
    for (const char* n : safe) QL_CHECK(!unsafe_name_reason(n));
    const std::string unsafe[] = {"../pg", "a/b", "/etc/passwd", "a\\b", "..", "x..y"};
    for (const std::string& n : unsafe) QL_CHECK(unsafe_name_reason(n).has_value());
    // The NUL is given with an explicit length of 3 because a plain literal would end at it.
    QL_CHECK_EQ(*unsafe_name_reason(std::string("p\0g", 3)), std::string("file name contained an unexpected NUL byte"));
}

// verify_sha256 returns nothing on a match and an error otherwise. Passing only the first two
// bytes, or flipping the last bit of the digest, must both give the error.
QL_TEST(dataset_sha256) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    const Sha256Digest expected = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                   0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                   0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    QL_CHECK(!verify_sha256(abc, expected));
    QL_CHECK(verify_sha256(std::span<const std::uint8_t>(abc, 2), expected).has_value());
    Sha256Digest changed = expected;
    changed[31] ^= 1;
    QL_CHECK_EQ(verify_sha256(abc, changed)->text(),
                std::string("The SHA256 digest of the downloaded file does not match the expected value"));
}

// A row is either an object with the six field names in any order, where unknown keys are skipped,
// or an array of exactly six values in field order. When a top-level key repeats, the later row is
// the one kept. Errors carry a line and column, and duplicate fields, negative numbers and
// fractions are rejected.
QL_TEST(dataset_statistics_table_reading) {
    const std::array<const char*, 6>& fields = statistics_field_names(Collection::Miplib);
    struct Case {
        const char* json;
        const char* error;  // nullptr: reads
    };
    const Case cases[] = {
        {R"({"a":{"variable":3,"constraint":1,"binary":1,"integer":1,"continuous":1,"non_zero":9}})", nullptr},
        {R"({"a":{"non_zero":9,"extra":[1,{}],"continuous":1,"integer":1,"binary":1,"constraint":1,"variable":3}})",
         nullptr},
        {R"({"a":[3,1,1,1,1,9]})", nullptr},
        {R"({"a":[3,1,1,1,1,1],"a":[3,1,1,1,1,9]})", nullptr},
        {R"({"a":[3,1,1]})", "invalid length 3, expected struct Stat with 6 elements at line 1 column 12"},
        {R"({"a":{"variable":3,"constraint":1,"binary":1,"integer":1,"continuous":1}})",
         "missing field `non_zero` at line 1 column 72"},
        {R"({"a":{"variable":3,"variable":3}})", "duplicate field `variable` at line 1 column 30"},
        {R"({"a":{"variable":-3}})", "invalid value: integer `-3`, expected u64 at line 1 column 19"},
        {R"({"a":{"variable":1.5}})", "invalid type: floating point `1.5`, expected u64 at line 1 column 20"},
        {R"({"a":"x"})", "invalid type: string \"x\", expected struct Stat at line 1 column 8"},
    };
    for (const Case& c : cases) {
        auto r = read_statistics_table(c.json, fields);
        QL_CHECK_EQ(r.ok(), c.error == nullptr);
        if (r.ok() && !c.error) {
            QL_CHECK_EQ(r->size(), std::size_t{1});
            QL_CHECK_EQ((*r)[0].name, std::string("a"));
            QL_CHECK((*r)[0].values == (std::array<std::uint64_t, 6>{3, 1, 1, 1, 1, 9}));
        }
        if (!r.ok() && c.error) QL_CHECK_EQ(r.error().message, std::string(c.error));
    }
}

QL_TEST(dataset_embedded_tables_read) {
    auto miplib = instance_statistics(Collection::Miplib);
    auto qplib = instance_statistics(Collection::Qplib);
    QL_CHECK(miplib.ok() && qplib.ok());
    // These counts pin the number of rows in each collection's table.
    if (miplib.ok()) QL_CHECK_EQ(miplib->size(), std::size_t{240});
    if (qplib.ok()) QL_CHECK_EQ(qplib->size(), std::size_t{453});
}

// Extraction must create the missing a/b/qplib directories even when the archive has no entries,
// and it returns nothing on success.
QL_TEST(dataset_extraction_makes_missing_parents) {
    char base[] = "/tmp/quenlith-extract-XXXXXX";
    QL_CHECK(mkdtemp(base) != nullptr);
    // An archive with no entries: only its end record.
    const std::vector<std::uint8_t> empty = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string target = std::string(base) + "/a/b/qplib";
    QL_CHECK(!extract_archive(empty, target, ".qplib").has_value());
    struct stat st;
    QL_CHECK(::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // Directories are removed innermost first because rmdir removes only empty ones, and the empty
    // suffix removes the base directory itself.
    for (const char* path : {"/a/b/qplib", "/a/b", "/a", ""}) ::rmdir((std::string(base) + path).c_str());
}
