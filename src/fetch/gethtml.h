#pragma once

#include "fetch/failure.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tolvera {

// What getHTML delivers instead of page text after any failure, whatever its cause.
inline constexpr char16_t kFetchFailure[] = u"网络超时";

// A page as a query receives it: its text (the failure marker when it never
// arrived or could not be decoded), why it did not arrive, and the answer's status.
struct FetchedPage {
    QString text;
    Failure failure; // a transfer or decoding failure; text is then kFetchFailure
    long status = 0; // the HTTP status of the answer that arrived

    // What a pattern finding nothing on this page means.
    Failure missing() const { return failure.failed() ? failure : missingValue(status); }
};

// getHTML with what lies behind its text. Never throws.
FetchedPage fetchPage(const QString &address, const QString &fallbackCharset);

// A file as it arrived, its bytes neither decoded nor lowered: for robots.txt,
// which is UTF-8 whatever a server declares and whose rules are read in octets.
struct FetchedFile {
    QByteArray body;
    Failure failure; // a transfer failure; body is then empty
    long status = 0; // the HTTP status of the answer that arrived
};

// The same request as getHTML's, the answer kept as bytes. Never throws.
FetchedFile fetchFile(const QString &address);

// Fetches one page with a GET and returns its text, decoded by the character set
// that the response header or the page declares (else fallbackCharset, else
// gb2312), with A-Z lowered. Never throws; every failure gives kFetchFailure.
QString getHTML(const QString &address, const QString &fallbackCharset);

// The page text of a response that has arrived: the same decision and decoding as
// getHTML, without the fetch. Nothing when the decoder rejects the character set.
std::optional<QString> pageText(const QByteArray &contentType, const QByteArray &body,
                                const QString &fallbackCharset);

// The same decision and decoding, with the letters left as the page has them: for
// showing a page, where pageText's lower case is only what the patterns need.
std::optional<QString> decodedPage(const QByteArray &contentType, const QByteArray &body,
                                   const QString &fallbackCharset);

} // namespace tolvera
