#pragma once

#include <QString>

namespace tolvera::cli {

// How many columns a terminal gives the text: two for a wide character (Chinese,
// Japanese, Korean, full-width forms), none for a combining mark or a control
// character, one for everything else.
int displayWidth(const QString &text);

// The text followed by blanks up to `width` columns.
QString padded(const QString &text, int width);

// The start of the text that fits `width` columns, with "…" where it was cut.
QString fitted(const QString &text, int width);

} // namespace tolvera::cli
