/*
 * Draws a one-line progress bar on standard error. progressText builds a 20-cell bar, the count,
 * the site number when there are several sites, and the site, cut to the terminal's width. draw
 * rewrites the line in place with a carriage return and erase-line, and clear erases it only when
 * something was drawn.
 */
#include "cli/progress_line.h"

#include "cli/terminal_text.h"
#include "cli/text_width.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tolvera::cli {

namespace {

constexpr int kBarWidth = 20;

// Asks the terminal behind standard error for its width, and falls back to 80 columns when it
// can't tell.
int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void writeToTerminal(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool ProgressLine::wanted(bool quiet) {
    return !quiet && isatty(STDERR_FILENO) == 1;
}

QString progressText(int done, int all, int siteNumber, int sites, const QString &site,
                     int columns) {
    // Integer division rounds down: 123 done of 456 fills 123*20/456 = 5 cells. clamp keeps a done
    // above all, or below zero, inside the bar, and an all of 0 gives an empty bar instead of a
    // division by zero.
    const int filled = all > 0 ? std::clamp(done * kBarWidth / all, 0, kBarWidth) : 0;
    QString text = QLatin1Char('[') + QString(filled, QChar(0x2588)) +
                   QString(kBarWidth - filled, QChar(0x2591)) +
                   QStringLiteral("] %1/%2 项").arg(done).arg(all);
    if (sites > 1)
        text += QStringLiteral("  网站 %1/%2").arg(siteNumber).arg(sites);
    if (!site.isEmpty())
        text += QLatin1Char(' ') + terminalSafe(site);
    return fitted(text, std::max(columns - 1, 10)); // the last column would wrap the line
}

void ProgressLine::draw(int done, int all, int siteNumber, int sites, const QString &site) {
    const QString text = progressText(done, all, siteNumber, sites, site, terminalColumns());
    writeToTerminal("\r\x1b[K" + text.toUtf8());
    drawn_ = true;
}

void ProgressLine::clear() {
    if (drawn_)
        writeToTerminal("\r\x1b[K");
    drawn_ = false;
}

} // namespace tolvera::cli
