#pragma once

#include <QString>
#include <optional>

namespace tolvera::cli {

// A site or keyword as typed: blanks (space, tab, line ends, form feed) at either
// end go, as a shell quote or a copied line brings them along.
QString withoutEdgeBlanks(const QString &text);

// The first control character (C0, DEL or C1) in the text, if any: a site or keyword
// holding one would be asked of the engines and printed as it stands.
std::optional<char16_t> firstControl(const QString &text);

// A control character named for a message, "U+001B": printed as itself it would act
// on the terminal that shows the message.
QString controlName(char16_t control);

} // namespace tolvera::cli
