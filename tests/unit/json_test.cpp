/*
 * Checks the JSON reader and the quoting helpers. parse builds a Value tree of objects, arrays,
 * numbers, strings, booleans and null, and refuses malformed or cut text and nesting that is too
 * deep. quote and quoteList produce literals that parse back to their input, except where that
 * input is not valid UTF-8.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

TEST(Json, ParsesTheAnswersOfTheView) {
    // The escapes include a surrogate pair, which decodes into one four-byte UTF-8 character.
    const auto v = json::parse(R"( {"ok":true,"n":-12.75,"s":"a\"b\\c\/\n\u00e8\ud83d\ude00","a":[1,[2],{}],"z":null} )");
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->kind, json::Value::Kind::Object);
    EXPECT_TRUE(v->get("ok")->boolean);
    // toInt drops the fraction toward zero, so -12.75 gives -12.
    EXPECT_EQ(v->get("n")->toInt(0), -12);
    EXPECT_EQ(v->get("s")->string, "a\"b\\c/\n\xC3\xA8\xF0\x9F\x98\x80");
    EXPECT_EQ(v->get("a")->items.size(), 3u);
    EXPECT_EQ(v->get("a")->items[1].items[0].toInt(0), 2);
    EXPECT_EQ(v->get("z")->kind, json::Value::Kind::Null);
    EXPECT_EQ(v->get("missing"), nullptr);
    // A value that is not a number gives back the fallback.
    EXPECT_EQ(v->get("s")->toInt(7), 7);
    // Numbers outside the int range are clamped to its limits.
    EXPECT_EQ(json::parse("1e12")->toInt(0), 2147483647);
    EXPECT_EQ(json::parse("-1e12")->toInt(0), -2147483647 - 1);
    // A lone high surrogate becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
    EXPECT_EQ(json::parse("\"\\ud800x\"")->string, "\xEF\xBF\xBDx");
}

TEST(Json, RefusesMalformedTextWithoutReadingPastIt) {
    const char* bad[] = {"", " ", "{", "[1,", "[1 2]", "{\"a\" 1}", "{\"a\":}", "\"abc", "\"\\x\"",
                         "\"\\u12\"", "tru", "-", "1.", "1e", "01x", "[1]]", "\"a\nb\"", "{1:2}",
                         "nul"};
    for (const char* text : bad) EXPECT_FALSE(json::parse(text).has_value()) << text;
    // Nesting is limited: 100 levels are refused, while 60 are accepted.
    EXPECT_FALSE(json::parse(std::string(100, '[') + std::string(100, ']')).has_value());
    EXPECT_TRUE(json::parse(std::string(60, '[') + std::string(60, ']')).has_value());
    // Every prefix of a valid text is handled.
    const std::string valid = R"({"a":[1,"x\u00e8",true,null,{"b":-2.5e3}]})";
    // Every proper prefix, the empty one included, is refused.
    for (size_t n = 0; n < valid.size(); ++n) {
        const std::string prefix = valid.substr(0, n);
        EXPECT_FALSE(json::parse(prefix).has_value()) << prefix;
    }
}

TEST(Json, QuotesTextsForScripts) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"casa", "\"casa\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script>\n\r\t\x01\x7F", "\"</script>\\n\\r\\t\\u0001\\u007f\""},
        {"citt\xC3\xA0", "\"citt\xC3\xA0\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
        {"a\xFF", "\"a\xEF\xBF\xBD\""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(json::quote(input), expected);
        const auto back = json::parse(json::quote(input));
        ASSERT_TRUE(back.has_value());
        // The invalid byte comes back as U+FFFD, so that input cannot match its parsed form.
        if (input != "a\xFF") {
            EXPECT_EQ(back->string, input);
        }
    }
}

TEST(Json, QuotesListsOfTexts) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "[]"},
        {{""}, "[\"\"]"},
        {{"p1", "a\"b", "citt\xC3\xA0"}, "[\"p1\",\"a\\\"b\",\"citt\xC3\xA0\"]"},
    };
    for (const auto& [items, expected] : cases) {
        EXPECT_EQ(json::quoteList(items), expected);
        const auto back = json::parse(json::quoteList(items));
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(back->items[i].string, items[i]);
    }
}

}  // namespace
