/*
 * Checks the plist parser by feeding it XML text and reading the result back through PlistValue
 * accessors. Most cases pass a body through wrap(), which adds the standard header and root
 * element, and then compare types and converted values. Where logging matters, the parse runs
 * inside logged(), which returns just the lines written meanwhile. The tests fix two rules: a
 * document that parses is read leniently, with loose conversions and silent skipping of unknown
 * elements, while one that cannot be parsed gives null and a single warning. The last test reads
 * real files, so it changes the shared Files settings and puts them back.
 */
#include "engine/Plist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/Log.h"

using engine::Log;
using engine::parsePlist;
using engine::PlistValue;
using Type = engine::PlistValue::Type;

namespace {

// The body goes straight between the plist tags with no whitespace added, so wrap("") is a
// well-formed plist that holds no value at all.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

/// Log lines written while fn runs.
template <class Fn>
std::vector<engine::LogLine> logged(Fn fn) {
    Log::setEcho(false);
    // The index is taken before fn runs, so lines already in the log from earlier tests are left
    // out of the result.
    const auto from = Log::nextIndex();
    fn();
    // Echo ends up on, whatever it was before the call, so a nested call would turn it on for the
    // rest of the outer one.
    Log::setEcho(true);
    return Log::since(from);
}

TEST(PlistTest, ReadsEveryElementKindNestedAndInAnyKeyOrder) {
    // The line breaks and indentation between elements are part of the text, so the parser also
    // has to pass over whitespace between tags.
    const std::string xml = wrap(R"(
<dict>
  <key>zeta</key><array>
      <integer>1</integer><real>2.5</real><string>three</string><true/><false/>
      <array/><dict/><mystery>skipped</mystery>
  </array>
  <key>alpha &amp; omega</key><string>  padded &lt;text&gt; </string>
  <key>cdata</key><string><![CDATA[a<b>]]> and more</string>
  <key>blank</key><string> </string>
  <key>when</key><date>2026-12-23T06:50:12Z</date>
  <key>bytes</key><data>
      aGVs
      bG8=
  </data>
  <key>nested</key><dict><key>inner</key><dict><key>deep</key><integer>-42</integer></dict></dict>
  <key>unknown</key><widget>ignored</widget>
  <key>dup</key><integer>1</integer>
  <key>dup</key><integer>2</integer>
  <key>dangling</key>
</dict>)");
    std::vector<engine::LogLine> lines;
    PlistValue v;
    lines = logged([&] { v = parsePlist(xml, "all.plist"); });
    // The unknown elements, the repeated key and the key without a value are all tolerated
    // silently; a log line here would mean one of them counts as an error.
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(v.type(), Type::Dict);

    const auto& z = v["zeta"].asArray();
    // The array has eight child elements, but mystery is dropped without leaving a null in its
    // place, so seven remain and the indexes below have no gap.
    ASSERT_EQ(z.size(), 7u);
    EXPECT_EQ(z[0].type(), Type::Integer);
    EXPECT_EQ(z[0].asInt(), 1);
    EXPECT_DOUBLE_EQ(z[1].asDouble(), 2.5);
    EXPECT_EQ(z[2].asString(), "three");
    EXPECT_TRUE(z[3].asBool());
    EXPECT_EQ(z[4].type(), Type::Bool);
    EXPECT_FALSE(z[4].asBool());
    EXPECT_EQ(z[5].type(), Type::Array);
    EXPECT_EQ(z[6].type(), Type::Dict);

    // Entities are decoded in keys as well as in values, and the spaces around the text of a
    // string are kept.
    EXPECT_EQ(v["alpha & omega"].asString(), "  padded <text> ");
    // A CDATA section and the plain text after it are joined into one string, and the angle
    // brackets inside the section are not taken as markup.
    EXPECT_EQ(v["cdata"].asString(), "a<b> and more");
    EXPECT_EQ(v["blank"].asString(), " ");
    EXPECT_EQ(v["when"].type(), Type::Date);
    EXPECT_EQ(v["when"].asString(), "2026-12-23T06:50:12Z");
    // The base64 text is split over two indented lines; whitespace has to be ignored for aGVs and
    // bG8= to decode together as hello.
    const auto& bytes = v["bytes"].asData();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_EQ(v["nested"]["inner"]["deep"].asInt(), -42);
    // The later of two equal keys wins.
    EXPECT_EQ(v["dup"].asInt(), 2);
    // A key whose value is an unknown element is dropped along with it, so has() is false instead
    // of true with a null value.
    EXPECT_FALSE(v.has("unknown"));
    EXPECT_FALSE(v.has("dangling"));
    // Lookups can be chained without checks: a missing key gives null, a key looked up on null or
    // on an array gives null again, and asArray() on a string gives an empty array.
    EXPECT_TRUE(v["missing"].isNull());
    EXPECT_TRUE(v["missing"]["deeper"].isNull());
    EXPECT_TRUE(v["zeta"]["not a dict"].isNull());
    EXPECT_TRUE(v["alpha & omega"].asArray().empty());
}

TEST(PlistTest, NumbersAreLoose) {
    // One element and what both number accessors must return for it, whatever type the element
    // itself has.
    struct Case {
        const char* element;
        std::int64_t asInt;
        double asDouble;
    };
    // Fractions are cut towards zero, so 2.75 reads as 2 and -2.75 as -2. Text that is not a
    // number reads as 0, and reals beyond the 64-bit range stop at its nearest end instead of
    // overflowing.
    const Case cases[] = {
        {"<integer>3</integer>", 3, 3.0},
        {"<integer>3.0</integer>", 3, 3.0},
        {"<integer>2.75</integer>", 2, 2.75},
        {"<real>2</real>", 2, 2.0},
        {"<real>-2.75</real>", -2, -2.75},
        {"<real>1e3</real>", 1000, 1000.0},
        {"<integer> -7 </integer>", -7, -7.0},
        {"<integer>+5</integer>", 5, 5.0},
        {"<integer></integer>", 0, 0.0},
        {"<integer/>", 0, 0.0},
        {"<real></real>", 0, 0.0},
        {"<integer>abc</integer>", 0, 0.0},
        {"<string>12</string>", 12, 12.0},
        {"<string>1.5</string>", 1, 1.5},
        {"<string></string>", 0, 0.0},
        {"<true/>", 1, 1.0},
        {"<integer>9223372036854775807</integer>", INT64_MAX, 9223372036854775807.0},
        {"<real>1e300</real>", INT64_MAX, 1e300},
        {"<real>-1e300</real>", INT64_MIN, -1e300},
    };
    for (const Case& c : cases) {
        const PlistValue v = parsePlist(wrap(c.element), "numbers.plist");
        // Several rows expect 0, so a failed parse is ruled out first; otherwise it could be
        // mistaken for a value that reads as zero.
        ASSERT_FALSE(v.isNull()) << c.element;
        EXPECT_EQ(v.asInt(), c.asInt) << c.element;
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << c.element;
    }
    // NaN has no integer counterpart and converting it directly is undefined in C++, so it has to
    // be caught and read as 0.
    EXPECT_EQ(parsePlist(wrap("<real>nan</real>"), "nan.plist").asInt(), 0);
    EXPECT_EQ(parsePlist(wrap("<integer>-4</integer>"), "s.plist").asString(), "-4");
    EXPECT_EQ(parsePlist(wrap("<real>0.5</real>"), "s.plist").asString(), "0.5");
}

TEST(PlistTest, BoolsReadFromNumbersAndWords) {
    // Numbers are true when not zero, so 2 counts as true. Strings are true for known words or 1,
    // in capitals too as YES shows, and an unknown word such as maybe is false, as is a container.
    const std::pair<const char*, bool> cases[] = {
        {"<true/>", true},
        {"<false/>", false},
        {"<integer>2</integer>", true},
        {"<real>0</real>", false},
        {"<string>true</string>", true},
        {"<string>YES</string>", true},
        {"<string>1</string>", true},
        {"<string>false</string>", false},
        {"<string>0</string>", false},
        {"<string>maybe</string>", false},
        {"<array/>", false},
    };
    for (const auto& [element, expected] : cases)
        EXPECT_EQ(parsePlist(wrap(element), "bools.plist").asBool(), expected) << element;
}

TEST(PlistTest, MalformedDocumentsGiveNullAndOneLogLineNamingTheSource) {
    // The 5000 opening and closing tags balance, so this is well-formed XML and only its depth can
    // get it rejected.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    const std::string full =
        wrap("<dict><key>frames</key><dict><key>a</key><string>b</string></dict></dict>");
    // The texts with NUL bytes are given an explicit length, because a std::string built from a
    // plain literal would stop at the first NUL. The bare dict is well-formed XML too, but is
    // refused because its root is not plist.
    const std::pair<std::string, std::string> cases[] = {
        {"truncated", full.substr(0, full.size() / 2)},
        {"wrong-root", "<html><body>not a plist</body></html>"},
        {"bare-dict-root", "<dict><key>a</key><integer>1</integer></dict>"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"empty", ""},
        {"whitespace", "  \n\t "},
        {"no-value", wrap("")},
        {"only-unknown", wrap("<widget/>")},
        {"mismatched", wrap("<dict><key>a</key><string>x</dict></string>")},
        {"too-deep", wrap(deep)},
        {"nul-inside", std::string("<plist><string>a\0b", 19) + "</string></plist>"},
    };
    for (const auto& c : cases) {
        const std::string& name = c.first;
        const std::string& text = c.second;
        // Starts as a non-null value, so the null check below proves that the parser returned null
        // and not that v was left untouched.
        PlistValue v = PlistValue::integer(1);
        const auto lines = logged([&] { v = parsePlist(text, name + ".plist"); });
        EXPECT_TRUE(v.isNull()) << name;
        // Stops the test on a wrong count, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].priority, engine::LogPriority::Warn);
        EXPECT_NE(lines[0].text.find(name + ".plist"), std::string::npos) << lines[0].text;
    }
}

TEST(PlistTest, EmptyElementsReadAsZeroOrEmpty) {
    const PlistValue v = parsePlist(
        wrap("<dict><key>i</key><integer/><key>r</key><real/><key>s</key><string/>"
             "<key>d</key><data/><key>a</key><array/><key>k</key><dict/><key></key><true/></dict>"),
        "empty.plist");
    ASSERT_EQ(v.type(), Type::Dict);
    // An empty number element keeps its type and reads as 0; it does not turn into null.
    EXPECT_EQ(v["i"].type(), Type::Integer);
    EXPECT_EQ(v["i"].asInt(), 0);
    EXPECT_EQ(v["r"].asDouble(), 0.0);
    EXPECT_EQ(v["s"].type(), Type::String);
    EXPECT_EQ(v["s"].asString(), "");
    EXPECT_TRUE(v["d"].asData().empty());
    EXPECT_TRUE(v["a"].asArray().empty());
    EXPECT_TRUE(v["k"].asDict().empty());
    // An empty key is a real key and can be looked up like any other.
    EXPECT_TRUE(v[""].asBool());
}

TEST(PlistTest, FilesAreFoundThroughTheSearchFoldersAndMissingOnesLogOnce) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / ("io-plist-" + std::to_string(getpid()));
    fs::create_directories(dir / "particle");
    // The stream is a temporary, so it is closed and flushed at the end of the statement, before
    // the file is read.
    std::ofstream(dir / "particle" / "burst.plist")
        << wrap("<dict><key>maxParticles</key><real>30</real></dict>");
    std::ofstream(dir / "broken.plist") << "<plist><dict>";
    // Files is one object shared by the whole process and this test has no fixture to reset it, so
    // a full copy is kept and assigned back at the end.
    const engine::Files saved = engine::Files::instance();
    engine::Files::instance().setAssetRoot(dir.string());
    engine::Files::instance().setSearchPaths({"particle"});

    // The bare name is enough because particle is a search folder under the asset root.
    EXPECT_EQ(engine::readPlistFile("burst.plist")["maxParticles"].asInt(), 30);
    PlistValue missing, broken;
    auto lines = logged([&] { missing = engine::readPlistFile("nothing-here.plist"); });
    EXPECT_TRUE(missing.isNull());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("nothing-here.plist"), std::string::npos);
    lines = logged([&] { broken = engine::readPlistFile("broken.plist"); });
    EXPECT_TRUE(broken.isNull());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("broken.plist"), std::string::npos);

    engine::Files::instance() = saved;
    fs::remove_all(dir);
}

}  // namespace
