#pragma once

#include "fetch/failure.h"
#include "fetch/recipe.h"
#include "platform/jpeg_decoder.h"

#include <QString>
#include <optional>

namespace tolvera {

// The thumbnail service's JPEG picture of a site's home page, or nothing for any
// failure (no connection, an error status, a redirect, a body that is not a whole
// JPEG). Blocks for one request under the page fetches' limits. Cookies the
// service sets are kept for the program's life and sent back on later calls; safe
// when calls run at once on several threads.
std::optional<Picture> fetchThumbnail(const QString &domain);

// The picture with why there is none, and the address it was asked at.
struct ThumbnailFinding {
    std::optional<Picture> picture;
    Failure failure;
    QString address;
};
ThumbnailFinding thumbnailFinding(const QString &domain);

// Where the picture is asked: the recipe's endpoint and address with the domain
// as its site. The answer is read whole as one JPEG, so the recipe's page steps
// (charset, pattern, cut) are not used.
const Recipe &thumbnailRecipe();

} // namespace tolvera
