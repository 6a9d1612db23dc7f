#pragma once

#include "fetch/finding.h"
#include "fetch/gethtml.h"
#include "linkaudit/link_table.h"

#include <QString>
#include <QStringList>

namespace tolvera {

// The address as the harvest compares it: trimmed, lower-cased, every space removed.
QString ownAddress(const QString &address);

// Fetches the home page "http://" + ownAddress(address) and appends to the table,
// numbered from 1, every host it links to over plain http that is not the site
// itself, not excluded and not in the table yet; a row is marked nofollow when
// every link to its host says rel nofollow, sponsored or ugc. Returns the table's
// row count after harvesting, or "0" when the page holds no link or anything
// failed (rows appended before a failure stay). Blocks for one fetch; any thread.
QString getqty1(LinkTable &table, const QString &address);

// getqty1 with what lies behind a "0": the home page's failure when it did not
// arrive, no match when it arrived without a link to harvest; and the page's
// address. For a caller that tells its user why an audit found nothing.
Finding harvestHomePage(LinkTable &table, const QString &address);

// The home page a harvest reads: "http://" + ownAddress(address), utf-8 unless it
// declares otherwise.
FetchedPage fetchHomePage(const QString &address);
QString homePageAddress(const QString &address);

// The same harvest over a home page text that has arrived (getHTML's text), no fetch;
// `own` is the site's ownAddress().
QString harvestPage(LinkTable &table, const QString &page, const QString &own);

} // namespace tolvera
