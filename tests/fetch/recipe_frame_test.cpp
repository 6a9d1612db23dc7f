// The frame every text query runs in, driven by recipes written as plain data, as
// a rule file would write them: each cut is a step of data, no function.
#include "fake_web.h"
#include "fetch/recipe_frame.h"
#include "refusing_port.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

// Wraps a UTF-16 literal as a fixed piece of recipe text, as a rule file would give it.
TextPiece lit(const char16_t *text) {
    return literalPiece(QString::fromUtf16(text));
}

// A Remove step that deletes every occurrence of the text after its inputs are spliced in; the
// step's count field is left at its default.
CutStep removeAll(RecipeText text) {
    return {CutKind::Remove, std::move(text)};
}

// A recipe with the texts the cases tell apart: "none" for no match, "error" for a
// failing pattern object.
Recipe recipe(RecipeText pattern, std::vector<CutStep> cut, int item = 0) {
    // Uses Match picking with a zero-based item index (0 is the first match), and sets "none" and
    // "error" so the cases can tell no match apart from a failing pattern.
    Recipe r;
    r.charset = QStringLiteral("utf-8");
    r.pattern = std::move(pattern);
    r.pick = {PickKind::Match, item, {}};
    r.cut = std::move(cut);
    r.noMatchText = QStringLiteral("none");
    r.errorText = QStringLiteral("error");
    return r;
}

// Uses Position picking: the result is the 1-based place of the first entry that contains the
// site, after bold tags around the trimmed keyword are removed, with case-sensitive matching.
Recipe positions(const char16_t *entryPattern) {
    Recipe r = recipe({lit(entryPattern)}, {});
    r.pick = {PickKind::Position, 0, {inputPiece(RecipeInput::Site)}};
    r.unwrap = {QStringLiteral("<b>"),
                QStringLiteral("</b>"),
                {inputPiece(RecipeInput::Keyword, InputForm::Trimmed)}};
    r.ignoreCase = false;
    return r;
}

// kTag finds one <i>…</i> element, and kUntag strips its tags so only the inner text remains.
const RecipeText kTag = {lit(u"<i>[^<]*</i>")};
const std::vector<CutStep> kUntag = {removeAll({lit(u"<i>")}), removeAll({lit(u"</i>")})};

// A match index past the last is the error text; only the match ignores case; KeepLast counts
// characters, so a surrogate pair counts as one; KeepOnly ",0123456789" turns "1,2x34" into
// "1,234", and the following removal drops the comma.
TEST(RecipeFrame, EveryCutIsData) {
    const struct {
        const char *name;
        Recipe recipe;
        RecipeInputs inputs;
        const char16_t *page;
        const char16_t *value;
    } cases[] = {
        {"the first match, literals removed", recipe(kTag, kUntag), {}, u"<i>a</i><i>b</i>", u"a"},
        {"the n-th match", recipe(kTag, kUntag, 2), {}, u"<i>a</i><i>b</i><i>c</i>", u"c"},
        {"a match beyond the last is the error",
         recipe(kTag, kUntag, 2),
         {},
         u"<i>a</i><i>b</i>",
         u"error"},
        {"no match", recipe(kTag, kUntag), {}, u"<p>a</p>", u"none"},
        {"an invalid pattern", recipe({lit(u"([")}, {}), {}, u"([", u"error"},
        {"the match ignores case, the removal does not",
         recipe(kTag, kUntag),
         {},
         u"<I>a</I>",
         u"<I>a</I>"},
        {"the last character",
         recipe({lit(u">[^<]+</a>")}, {removeAll({lit(u"</a>")}), {CutKind::KeepLast, {}, 1}}),
         {},
         u"<a>10</a>",
         u"0"},
        {"the last character of a surrogate pair",
         recipe({lit(u">[^<]+</a>")}, {removeAll({lit(u"</a>")}), {CutKind::KeepLast, {}, 1}}),
         {},
         u"<a>x\U0001F600</a>",
         u"\U0001F600"},
        {"the last two characters",
         recipe({lit(u">[^<]+</a>")}, {removeAll({lit(u"</a>")}), {CutKind::KeepLast, {}, 2}}),
         {},
         u"<a>1x\U0001F600</a>",
         u"x\U0001F600"},
        {"only the kept characters, then the separators removed",
         recipe({lit(u"共[^条]+条")},
                {{CutKind::KeepOnly, {lit(u",0123456789")}, 1}, removeAll({lit(u",")})}),
         {},
         u"共 1,2x34 条",
         u"1234"},
        {"trimmed",
         recipe(kTag, {kUntag[0], kUntag[1], {CutKind::Trim, {}, 1}}),
         {},
         u"<i>\n 42\t</i>",
         u"42"},
        {"the site spliced unescaped: its dot matches any character",
         recipe({lit(u"<h>"), inputPiece(RecipeInput::Site), lit(u"</h>[0-9]+")},
                {removeAll({lit(u"<h>"), inputPiece(RecipeInput::Site), lit(u"</h>")})}),
         {QStringLiteral("a.b"), {}},
         u"<h>axb</h>7 <h>a.b</h>8",
         u"<h>axb</h>7"},
        {"the site without its www.",
         recipe(
             {lit(u"<h>"), inputPiece(RecipeInput::Site, InputForm::WithoutWww), lit(u"</h>\\d")},
             {removeAll({lit(u"<h>"), inputPiece(RecipeInput::Site, InputForm::WithoutWww),
                         lit(u"</h>")})}),
         {QStringLiteral("www.shop.cn"), {}},
         u"<h>www.shop.cn</h>1 <h>shop.cn</h>2",
         u"2"},
        {"an empty removal removes nothing",
         recipe(kTag, {removeAll({})}),
         {},
         u"<i>a</i>",
         u"<i>a</i>"},
    };
    // Each page is passed with no network fetch; textOnPage applies pattern, pick and cuts to it
    // directly.
    for (const auto &c : cases) {
        const QString page = QString::fromUtf16(c.page);
        EXPECT_EQ(textOnPage(c.recipe, page, c.inputs), QString::fromUtf16(c.value)) << c.name;
    }
}

// The second entry gives "2"; entries without the site give "0"; no entry at all gives the
// no-match text; "Shop.cn" against "shop.cn" gives "0", so the site is matched as typed.
TEST(RecipeFrame, PositionsOfTheFirstEntryThatShowsTheSite) {
    const Recipe entries = positions(u"<e>[^<]+</e>");
    const struct {
        const char *name;
        QString site;
        QString keyword;
        const char16_t *page;
        const char16_t *value;
    } cases[] = {
        {"the second entry", "shop.cn", "kw", u"<e>a.cn</e><e>shop.cn</e><e>shop.cn</e>", u"2"},
        {"entries without the site", "shop.cn", "kw", u"<e>a.cn</e><e>b.cn</e>", u"0"},
        {"no entry at all", "shop.cn", "kw", u"<p>shop.cn</p>", u"none"},
        {"the keyword's bold tags go, trimmed keyword", "shop.cn", " kw\t",
         u"<e>a <b>kw</b></e><e>shop.cn <b>kw</b></e>", u"2"},
        {"an empty keyword unwraps nothing", "shop.cn", "", u"<e>shop.cn<b></b></e>", u"none"},
        {"the match keeps letter case", "shop.cn", "kw", u"<E>shop.cn</E>", u"none"},
        {"the site as typed", "Shop.cn", "kw", u"<e>shop.cn</e>", u"0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textOnPage(entries, QString::fromUtf16(c.page), {c.site, c.keyword}),
                  QString::fromUtf16(c.value))
            << c.name;
}

// findOnPage also returns a failure: a missed match on a 403 page reports that status, a missed
// match on a 200 page reports NoMatch, and a broken pattern reports PatternError.
TEST(RecipeFrame, NoMatchCarriesThePagesCauseAndAFailingPatternItsOwn) {
    const Recipe r = recipe(kTag, kUntag);
    const Finding blocked = findOnPage(r, {QStringLiteral("<p>captcha</p>"), {}, 403}, {});
    EXPECT_EQ(blocked.text, "none");
    EXPECT_EQ(blocked.failure.kind, FailureKind::HttpStatus);
    EXPECT_EQ(blocked.failure.status, 403);

    const Finding missing = findOnPage(r, {QStringLiteral("<p>a</p>"), {}, 200}, {});
    EXPECT_EQ(missing.failure.kind, FailureKind::NoMatch);

    const Finding found = findOnPage(r, {QStringLiteral("<i>0</i>"), {}, 200}, {});
    EXPECT_EQ(found.text, "0");
    EXPECT_FALSE(found.failure.failed());

    const Finding broken = findOnPage(recipe({lit(u"([")}, {}), {QStringLiteral("x"), {}, 200}, {});
    EXPECT_EQ(broken.text, "error");
    EXPECT_EQ(broken.failure.kind, FailureKind::PatternError);
}

// WithoutWww keeps letter case; PercentGbk percent-encodes every GBK byte of the untrimmed
// keyword, spaces and ASCII included, while Trimmed splices the keyword trimmed and unencoded.
TEST(RecipeFrame, InputFormsInAnAddress) {
    const RecipeText address = {
        lit(u"/s?a="), inputPiece(RecipeInput::Site),
        lit(u"&b="),   inputPiece(RecipeInput::Site, InputForm::WithoutWww),
        lit(u"&k="),   inputPiece(RecipeInput::Keyword, InputForm::PercentGbk),
        lit(u"&t="),   inputPiece(RecipeInput::Keyword, InputForm::Trimmed),
        lit(u"|")};
    EXPECT_EQ(spliced(address, {QStringLiteral("www.A.cn"), QStringLiteral(" 中a ")}),
              QStringLiteral("/s?a=www.A.cn&b=A.cn&k=%20%D6%D0%61%20&t=中a|"));
}

class RecipeFetch : public testpages::ServiceTest {};

// findWith appends the spliced address to the base, and targets() shows the path the fake web
// actually received.
TEST_F(RecipeFetch, TheAddressFollowsTheBaseAndIsKeptWithTheFinding) {
    web.route("/q", fakeweb::Reply{200, "<i>42</i>", "text/html; charset=utf-8"});
    Recipe r = recipe(kTag, kUntag);
    r.address = {lit(u"/q?site="), inputPiece(RecipeInput::Site)};

    const Finding found = findWith(r, {QStringLiteral("a.cn"), {}}, base());
    EXPECT_EQ(found.text, "42");
    EXPECT_FALSE(found.failure.failed());
    EXPECT_EQ(found.address, base() + "/q?site=a.cn");
    EXPECT_EQ(targets(), std::vector<std::string>{"/q?site=a.cn"});

    // Against a port that refuses the connection, the result is the no-match text with a Refused
    // failure, and the full address is still kept with the finding.
    const testsupport::RefusingPort refusing;
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(refusing.port());
    const Finding refused = findWith(r, {QStringLiteral("a.cn"), {}}, nowhere);
    EXPECT_EQ(refused.text, "none");
    EXPECT_EQ(refused.failure.kind, FailureKind::Refused);
    EXPECT_EQ(refused.address, nowhere + "/q?site=a.cn");
}

} // namespace
