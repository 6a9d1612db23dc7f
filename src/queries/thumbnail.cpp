#include "queries/thumbnail.h"

#include "platform/http_client.h"
#include "queries/recipe_asking.h"

namespace tolvera {

namespace {

// The thumbnail service is asked as a Delphi Indy client asks, not as the page
// fetcher does.
HttpRequest thumbnailRequest(const QString &domain, CookieJar &jar) {
    HttpRequest request;
    request.address = askedAddress(thumbnailRecipe(), {domain, {}});
    request.headers = {
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"Accept", "text/html, */*"},
        {"Content-Type", "text/html"},
    };
    request.maxRedirects = 0;
    request.cookies = &jar;
    return request;
}

bool successStatus(long status) {
    return status >= 200 && status < 300;
}

} // namespace

const Recipe &thumbnailRecipe() {
    // Never destroyed: a worker may still ask while the program exits.
    static const Recipe &recipe = *[] {
        auto *r = new Recipe;
        r->endpoint = QStringLiteral("EP_THUMBNAIL");
        r->address = {literalPiece(QStringLiteral("/webthumb.php?q=http://")),
                      inputPiece(RecipeInput::Site)};
        return r;
    }();
    return recipe;
}

std::optional<Picture> fetchThumbnail(const QString &domain) {
    return thumbnailFinding(domain).picture;
}

ThumbnailFinding thumbnailFinding(const QString &domain) {
    ThumbnailFinding found;
    try {
        // The service's cookies live as long as the program. Never destroyed: workers
        // are not joined, so one may still be asking while the program exits.
        static CookieJar &jar = *new CookieJar;
        const HttpRequest request = thumbnailRequest(domain, jar);
        found.address = request.address;
        const HttpResponse response = httpGet(request);
        if (!response.ok)
            found.failure = transferFailure(response);
        else if (!successStatus(response.status))
            found.failure = {FailureKind::HttpStatus, response.status};
        else if (!(found.picture = decodeJpeg(response.body)))
            found.failure = {FailureKind::NotAPicture};
    } catch (...) {
        found.picture.reset();
        found.failure = {FailureKind::NotAPicture};
    }
    return found;
}

} // namespace tolvera
