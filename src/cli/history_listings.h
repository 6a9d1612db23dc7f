#pragma once

#include "cli/command_line.h"
#include "history/history_store.h"

#include <QByteArray>
#include <vector>

namespace tolvera::cli {

// `history --list`: a line a site of the store, with its number of runs and when
// the newest started; the table and the CSV make every text safe for a terminal.
QByteArray siteListOutput(const std::vector<StoredSite> &sites, Format format);

// `history --keys`: every key `history --figure` takes, with its caption, the kind
// of run that records it and, for a count, the query that asks for it (Baidu's
// back links are CQ_BAIDU_DOMAIN, its "domain:" query).
QByteArray figureKeysOutput(Format format);

} // namespace tolvera::cli
