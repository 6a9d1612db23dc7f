// The built-in recipes are values: a copy with other data (as a rule file would
// give) asks the same way, at the endpoint its name stands for.
#include "fake_web.h"
#include "queries/count_queries.h"
#include "queries/getter_recipes.h"
#include "queries/recipe_asking.h"
#include "queries/result_texts.h"
#include "records/figure_id.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

class RecipeAsking : public testpages::ServiceTest {};

// The built-in row's own pattern reads "约1,234篇" as 1234, and the copy's pattern reads "共有 5,678
// 个结果" as 5678. Both come from the same reply, so only the pattern makes them differ.
TEST_F(RecipeAsking, ACountRowWithAnotherPatternAsksTheSameAddress) {
    pointAt({EP_BAIDU});
    web.route("/s", fakeweb::Reply{200, "<p>找到相关网页约1,234篇</p><p>共有 5,678 个结果</p>",
                                   "text/html; charset=utf-8"});
    Recipe changed = countRecipe(CQ_BAIDU_SITE);
    // Only the pattern is replaced, so the copy keeps the built-in row's endpoint and address.
    changed.pattern = {literalPiece(QStringLiteral("共有([\\s\\S]+?)个结果"))};

    const Finding original = ask(countRecipe(CQ_BAIDU_SITE), {QStringLiteral("a.cn"), {}});
    const Finding found = ask(changed, {QStringLiteral("a.cn"), {}});
    EXPECT_EQ(original.text, "1234");
    EXPECT_EQ(found.text, "5678");
    EXPECT_EQ(found.address, countAddress(CQ_BAIDU_SITE, "a.cn"));
    EXPECT_EQ(runCount(CQ_BAIDU_SITE, "a.cn"), "1234"); // the built-in row is untouched
}

// The endpoint is named by the text of its constant's name, as a rule file would write it.
TEST_F(RecipeAsking, AGetterMovedToAnotherEndpointByName) {
    pointAt({EP_SOGOU});
    web.route("/getpr.asp", fakeweb::Reply{200, "<a>7</a>", "text/html; charset=utf-8"});
    Recipe moved = getterRecipe(Getter::PageRank);
    moved.endpoint = QStringLiteral("EP_SOGOU");
    EXPECT_EQ(ask(moved, {QStringLiteral("a.cn"), {}}).text, "7");
    // Exactly one request went out: the site sits in queryurl, with show=1 added.
    EXPECT_EQ(targets(), std::vector<std::string>{"/getpr.asp?queryurl=a.cn&show=1"});
}

// An endpoint name that matches nothing gives the PageRank error text and a BadAddress failure. No
// address is built and no request is sent.
TEST_F(RecipeAsking, AnUnknownEndpointNameAsksNothing) {
    Recipe unknown = getterRecipe(Getter::PageRank);
    unknown.endpoint = QStringLiteral("EP_NOWHERE");
    const Finding found = ask(unknown, {QStringLiteral("a.cn"), {}});
    EXPECT_EQ(found.text, QString::fromUtf16(kPageRankError));
    EXPECT_EQ(found.failure.kind, FailureKind::BadAddress);
    EXPECT_TRUE(askedAddress(unknown, {QStringLiteral("a.cn"), {}}).isEmpty());
    EXPECT_TRUE(targets().empty());
}

// A rule names the recipe it replaces by the figure's key.
TEST(GetterRecipes, KeyedByTheFiguresTheyGive) {
    // Each getter index from 0 to kGetterCount-1 is checked, so a getter whose key is no figure's
    // key fails here.
    for (int i = 0; i < kGetterCount; ++i) {
        const QString key = QString::fromLatin1(getterKey(static_cast<Getter>(i)));
        // A key may be found in either the Site or the AuditRow scope; the test passes if either
        // lookup finds it.
        EXPECT_TRUE(figureByKey(FigureScope::Site, key) || figureByKey(FigureScope::AuditRow, key))
            << key.toStdString();
    }
}

} // namespace
