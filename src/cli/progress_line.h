#pragma once

#include <QString>

namespace tolvera::cli {

// The progress bar on standard error: one line, drawn over itself. Only for a
// person watching a terminal; a pipe, a file or a timer's journal gets nothing.
class ProgressLine {
public:
    // Whether standard error is a terminal worth drawing on.
    static bool wanted(bool quiet);

    // "[██████░░░░] 123/456 项  网站 3/50 shop.example.com", cut to the terminal's width.
    void draw(int done, int all, int siteNumber, int sites, const QString &site);
    // Takes the line away, so that what follows starts on a clean one.
    void clear();

private:
    bool drawn_ = false;
};

// The line as drawn, without the terminal's control sequences, `columns` wide at most.
QString progressText(int done, int all, int siteNumber, int sites, const QString &site,
                     int columns);

} // namespace tolvera::cli
