// The link table's host lookups against a plain scan. The input is a list of lines,
// each one operation on one table:
//   "?HOST"    looks HOST up
//   ">N HOST"  gives row N (modulo the row count) the host HOST
//   "!"        clears the table
//   "HOST"     appends HOST (duplicates too: the harvest never appends one, but the
//              table must still find the first)
// HOST is UTF-8; after a leading "~" it is raw UTF-16 (little-endian), so that lone
// surrogates, which no decoded page holds, reach the folding and the cut as well.

#include "fuzz_input.h"
#include "linkaudit/link_table.h"
#include "platform/charset.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {

using fuzzing::require;

constexpr int kMaxOperations = 256; // each lookup is checked by a scan of every row

const int kHttpWidth = tolvera::LinkTable::definitions()[tolvera::LF_HTTP].width;

QString hostOf(const QByteArray &bytes) {
    if (!bytes.startsWith('~'))
        return QString::fromUtf8(bytes);
    const QByteArray units = bytes.mid(1);
    QString host(units.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < host.size(); ++i)
        host[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(units[2 * i]) |
                                              static_cast<unsigned char>(units[2 * i + 1]) << 8));
    return host;
}

// What the table promises, the way it was first written: the first row whose host
// equals the cut probe ignoring case.
int firstRowByScan(const std::vector<QString> &hosts, const QString &probe) {
    const QString cut = tolvera::cutToBytes(probe, kHttpWidth);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        if (hosts[i].compare(cut, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The cut is the longest start of whole characters that fits the field.
void checkCut(const QString &host) {
    const QString cut = tolvera::cutToBytes(host, kHttpWidth);
    require(host.startsWith(cut), "a cut is a start of the text", host);
    require(tolvera::encodeGbk(cut).size() <= kHttpWidth, "a cut fits the field", host);
    if (cut.size() == host.size())
        return;
    const qsizetype next = host.at(cut.size()).isHighSurrogate() ? 2 : 1;
    require(tolvera::encodeGbk(host.left(cut.size() + next)).size() > kHttpWidth,
            "a cut keeps every character that fits", host);
}

void checkLookup(const tolvera::LinkTable &table, const std::vector<QString> &hosts,
                 const QString &probe) {
    require(table.findHttp(probe) == firstRowByScan(hosts, probe),
            "a lookup finds the first row with the host, ignoring case", probe);
    require(table.containsHttp(probe) == (table.findHttp(probe) >= 0),
            "containsHttp agrees with findHttp", probe);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::Input input(data, size);
    const QByteArray all = input.rest();
    const QList<QByteArray> lines = all.split('\n');

    tolvera::LinkTable table;
    std::vector<QString> hosts; // the stored hosts, row by row, as the table must keep them
    std::vector<QString> probes;
    for (int op = 0; op < std::min<qsizetype>(lines.size(), kMaxOperations); ++op) {
        const QByteArray &line = lines[op];
        if (line == "!") {
            table.clear();
            hosts.clear();
        } else if (line.startsWith('?')) {
            probes.push_back(hostOf(line.mid(1)));
            checkLookup(table, hosts, probes.back());
        } else if (line.startsWith('>') && !hosts.empty()) {
            const qsizetype space = line.indexOf(' ');
            const QByteArray number = line.mid(1, space < 0 ? -1 : space - 1);
            const QString host = hostOf(space < 0 ? QByteArray() : line.mid(space + 1));
            const auto row = static_cast<std::size_t>(number.toUInt() % hosts.size());
            const QString old = hosts[row];
            table.setText(static_cast<int>(row), tolvera::LF_HTTP, host);
            hosts[row] = tolvera::cutToBytes(host, kHttpWidth);
            checkLookup(table, hosts, old); // may pass to a later row, or to none
            checkLookup(table, hosts, host);
            probes.push_back(host);
        } else {
            const QString host = hostOf(line);
            checkCut(host);
            table.append(static_cast<qint32>(hosts.size()) + 1, host);
            hosts.push_back(tolvera::cutToBytes(host, kHttpWidth));
            require(table.containsHttp(host), "an appended host is found", host);
            checkLookup(table, hosts, host);
            probes.push_back(host);
        }
        require(table.count() == static_cast<int>(hosts.size()), "one row per append");
    }

    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const tolvera::LinkRow &row = table.row(static_cast<int>(i));
        require(row.seq == static_cast<qint32>(i) + 1, "rows stay in their order");
        require(row.text(tolvera::LF_HTTP) == hosts[i], "a row keeps its cut host", hosts[i]);
        checkLookup(table, hosts, hosts[i]);
    }
    // Every host ever seen, and the same in other letters, against the final table
    // and a copy of it.
    const tolvera::LinkTable copy = table;
    for (const QString &probe : probes) {
        for (const QString &variant : {probe, probe.toUpper(), probe.toLower()}) {
            checkLookup(table, hosts, variant);
            require(copy.findHttp(variant) == table.findHttp(variant), "a copy finds the same",
                    variant);
        }
    }
    return 0;
}
