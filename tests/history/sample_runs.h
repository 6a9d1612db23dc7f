/*
 * Each builder starts a record with startRecord, fills its figures (or, for audits, its rows'
 * cells) from fetched and failed values whose arrival times are fixed offsets from the start time,
 * sets progress and closes the record with endRecord. The numbers come from the row index and the
 * start date, so the same arguments always give the same record. figureLines counts what a built
 * record should leave behind as figure lines in the store.
 */
#pragma once

// Runs as the tabs fill them, for the history's tests, its writer child and its
// benchmark: every figure with its text, value, address and arrival, some failed
// as real services fail.
#include "linkaudit/audit_run.h"
#include "queries/count_queries.h"
#include "records/run_record.h"

#include <QDateTime>
#include <QString>

namespace samples {

using namespace tolvera;

// Sets hasText even when the text is empty; the number stays empty when std::nullopt is passed.
inline FigureValue fetched(const QString &text, std::optional<double> number,
                           const QString &address, const QDateTime &arrived) {
    FigureValue value;
    value.text = text;
    value.hasText = true;
    value.number = number;
    value.address = address;
    value.arrived = arrived;
    return value;
}

// Built on fetched, so a failed value still carries its text, address and arrival, with no number,
// and adds the failure cause.
inline FigureValue failed(const QString &text, Failure failure, const QString &address,
                          const QDateTime &arrived) {
    FigureValue value = fetched(text, std::nullopt, address, arrived);
    value.failure = std::move(failure);
    return value;
}

// A site overview of `site`: the 27 counts with their addresses and the other six
// figures. Yahoo answers 503 as it does, one Sogou page holds no count, one Youdao
// connection breaks.
inline RunRecord siteRun(const QString &site, const QDateTime &started) {
    RunRecord run = startRecord(RunKind::Site, site, QString(), started);
    // Each index from 0 to kCountQueryCount - 1 is cast to a CountQuery, one figure per count
    // query.
    for (int row = 0; row < kCountQueryCount; ++row) {
        const auto query = static_cast<CountQuery>(row);
        const QString address = countAddress(query, site);
        // Example: row 2 of a run started on 1 January arrives 400 + 37 * 2 = 474 ms after the
        // start, with count 1000 * 3 + 1 = 3001.
        const QDateTime arrived = started.addMSecs(400 + 37 * row);
        const long count = 1000L * (row + 1) + started.date().dayOfYear();
        FigureValue value = fetched(QString::number(count), double(count), address, arrived);
        // The failure replaces the fetched value but keeps that row's address and arrival, with
        // the text "0".
        if (query == CQ_YAHOO_SITE || query == CQ_YAHOO_LINK)
            value = failed(QStringLiteral("0"), {FailureKind::HttpStatus, 503}, address, arrived);
        else if (query == CQ_SOGOU_LINK)
            value = failed(QStringLiteral("0"), {FailureKind::NoMatch}, address, arrived);
        else if (query == CQ_YOUDAO_SITE_DAY)
            value = failed(QStringLiteral("0"),
                           {FailureKind::NetworkError, 0,
                            QStringLiteral("Recv failure: Connection reset by peer")},
                           address, arrived);
        run.figures[figureOf(query)] = value;
    }
    const QString home = QStringLiteral("http://") + site;
    run.figures[FigureId::Domain] = fetched(home, std::nullopt, QString(), started);
    // Non-ASCII text, quotes, a semicolon and SQL-like text in one title, which must be stored and
    // read back unchanged.
    run.figures[FigureId::Title] =
        fetched(QStringLiteral("示例商店 – “O'Reilly”; DROP TABLE runs;--"), std::nullopt,
                home + QStringLiteral("/"), started.addMSecs(900));
    FigureValue thumbnail;
    // A 2 by 1 picture with six bytes; the thumbnail never sets text or a number.
    thumbnail.picture = Picture{2, 1, QByteArray("\x10\x20\x30\x40\x50\x60", 6)};
    thumbnail.address = QStringLiteral("http://thumbs.example.net/shot?url=") + site;
    thumbnail.arrived = started.addMSecs(2500);
    run.figures[FigureId::Thumbnail] = thumbnail;
    run.figures[FigureId::WorldRank] =
        fetched(QStringLiteral("48213"), 48213,
                QStringLiteral("http://data.alexa.com/data?url=") + site, started.addMSecs(1300));
    run.figures[FigureId::PageRank] =
        fetched(QStringLiteral("4"), 4,
                QStringLiteral("http://toolbarqueries.example.com/tbr?q=info:") + site,
                started.addMSecs(1100));
    run.figures[FigureId::SogouRank] =
        failed(QStringLiteral("0"), {FailureKind::TimedOut},
               QStringLiteral("http://rank.ie.sogou.com/sogourank.php?ur=") + home,
               started.addMSecs(30000));
    run.progress = 100;
    // Ends at 31 s, after every figure has arrived.
    endRecord(run, RunEnd::Ended, started.addSecs(31));
    return run;
}

// A keyword ranking of `keyword` for `site`: found on Baidu, not on Google.
inline RunRecord keywordRun(const QString &site, const QString &keyword, const QDateTime &started) {
    RunRecord run = startRecord(RunKind::Keyword, site, keyword, started);
    run.figures[FigureId::BaiduPosition] =
        fetched(QStringLiteral("17"), 17, QStringLiteral("http://www.baidu.com/s?wd=") + keyword,
                started.addMSecs(800));
    run.figures[FigureId::GooglePosition] = failed(
        QStringLiteral("100名以外"), {FailureKind::NoMatch},
        QStringLiteral("http://www.google.com.hk/search?q=") + keyword, started.addMSecs(1200));
    run.progress = 100;
    endRecord(run, RunEnd::Ended, started.addSecs(2));
    return run;
}

// A friend-link audit of `site` with `rows` linked sites: most link back, some
// without weight, some refuse the PageRank query, the last few never started.
inline RunRecord auditRun(const QString &site, const QDateTime &started, int rows) {
    RunRecord run = startRecord(RunKind::Audit, site, QString(), started);
    // Sized before the loop so each row can be filled through a reference to it.
    run.rows.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        AuditRowRecord &row = run.rows[static_cast<std::size_t>(i)];
        const QString host = QStringLiteral("friend%1.example.org").arg(i);
        const QString home = QStringLiteral("http://") + host;
        const QDateTime arrived = started.addMSecs(50 + i);
        // Only runs of more than four rows get stopped rows, the last two: with 300 rows these are
        // rows 298 and 299, while a run of 4 rows has none.
        if (i >= rows - 2 && rows > 4) {
            // Stopped before its turn: a cause for every cell, no text.
            row.cells[FigureId::RowHost] = fetched(host, std::nullopt, QString(), arrived);
            FigureValue notStarted;
            notStarted.failure = {FailureKind::NotStarted};
            notStarted.arrived = arrived;
            row.cells[FigureId::RowGoogleCount] = notStarted;
            row.cells[FigureId::RowPageRank] = notStarted;
            continue;
        }
        row.cells[FigureId::RowHost] = fetched(host, std::nullopt, QString(), arrived);
        row.cells[FigureId::RowGoogleCount] =
            fetched(QString::number(120 + i), 120 + i,
                    QStringLiteral("http://www.google.com.hk/search?q=site:") + host, arrived);
        // Rows 3, 8, 13 and so on are refused; these leave row.pageRank unset.
        if (i % 5 == 3) {
            row.cells[FigureId::RowPageRank] =
                failed(QStringLiteral("0"), {FailureKind::Refused}, home, arrived);
        } else {
            row.cells[FigureId::RowPageRank] =
                fetched(QString::number(i % 8), i % 8, home, arrived);
            row.pageRank = i % 8;
        }
        row.cells[FigureId::RowBaiduCount] =
            fetched(QString::number(300 + i), 300 + i,
                    QStringLiteral("http://www.baidu.com/s?wd=site:") + host, arrived);
        row.cells[FigureId::RowBaiduSnapshot] =
            fetched(QStringLiteral("2024-3-%1").arg(1 + i % 28), std::nullopt,
                    QStringLiteral("http://www.baidu.com/s?wd=") + host, arrived);
        row.cells[FigureId::RowLinkCount] =
            fetched(QString::number(40 + i % 60), 40 + i % 60, home + QStringLiteral("/"), arrived);
        row.linkCount = 40 + i % 60;
        // Rows 1, 5, 9 and so on do not link back.
        row.linksBack = i % 4 != 1;
        FigureValue back = fetched(row.linksBack ? QStringLiteral("有") : QStringLiteral("无"),
                                   std::nullopt, home + QStringLiteral("/"), arrived);
        // An index divisible by 6 is even, so it never has i % 4 == 1 and always links back.
        // Example: row 6 gets nofollow only, row 12 gets nofollow plus kRobotsForbid. Rows 2, 8,
        // 14 and so on get an unreadable robots file.
        if (row.linksBack && i % 6 == 0)
            back.noWeight = kNofollowLink | (i % 12 == 0 ? kRobotsForbid : 0u);
        else if (row.linksBack && i % 6 == 2)
            back.failure = robotsUnreadable({FailureKind::HttpStatus, 503});
        row.cells[FigureId::RowLinkBack] = back;
        // Each weightless link back is counted for the run and gets a reason cell.
        if (back.noWeight != 0) {
            ++run.weightlessLinkBacks;
            row.cells[FigureId::RowNoWeightReason] =
                fetched(QStringLiteral("链接带有 nofollow"), std::nullopt, QString(), arrived);
        }
        // Set on every started row, whether or not it links back.
        row.ourLinksNofollow = i % 7 == 2;
    }
    const QString own = QStringLiteral("http://") + site;
    run.figures[FigureId::AuditLinks] =
        fetched(QString::number(rows), rows, QString(), started.addMSecs(40));
    run.figures[FigureId::OwnPageRank] = fetched(QStringLiteral("5"), 5, own, started.addMSecs(60));
    // A fixed figure, not derived from the rows' page ranks.
    run.figures[FigureId::AveragePageRank] =
        fetched(QStringLiteral("2.35"), 2.35, QString(), started.addSecs(20));
    run.figures[FigureId::OwnGoogleSite] = failed(
        QStringLiteral("0"), {FailureKind::HttpStatus, 429},
        QStringLiteral("http://www.google.com.hk/search?q=site:") + site, started.addMSecs(70));
    // Written after the loop, so it holds the final count of weightless link backs.
    run.figures[FigureId::WeightlessLinkBacks] =
        fetched(QString::number(run.weightlessLinkBacks), run.weightlessLinkBacks, QString(),
                started.addSecs(20));
    // A run with stopped rows ends as Stopped at 97 percent; a run of four rows or fewer ends as
    // Ended at 100.
    run.progress = rows > 4 ? 97 : 100;
    endRecord(run, rows > 4 ? RunEnd::Stopped : RunEnd::Ended, started.addSecs(21));
    return run;
}

// How many figure lines a run stores: its own and every row's cells.
inline std::size_t figureLines(const RunRecord &run) {
    // The run's own figures plus every row's cells, stopped rows included.
    std::size_t lines = run.figures.size();
    for (const AuditRowRecord &row : run.rows)
        lines += row.cells.size();
    return lines;
}

} // namespace samples
