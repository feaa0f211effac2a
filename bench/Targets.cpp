/*
 * Formatters that turn a figure into the text of the tables and target lines, plus printTarget,
 * which prints one target's verdict using one of them.
 */
#include "Targets.h"

#include <cmath>
#include <cstdio>

QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 3 : 1);
}

QString milliseconds(double value)
{
    return ms(value) + QStringLiteral(" ms");
}

QString msPerSecond(double value)
{
    return ms(value) + QStringLiteral(" ms/s");
}

QString ratio(double value)
{
    // For 0.004, log10 gives -2.4, which floors to -3, so 4 decimals print "0.0040x". Zero,
    // negative and non-finite values keep 2 decimals.
    const int decimals = std::isfinite(value) && value > 0 && value < 0.1 ? 1 - int(std::floor(std::log10(value))) : 2;
    return QString::number(value, 'f', decimals) + QLatin1Char('x');
}

QString percent(double value)
{
    return QString::number(value * 100, 'f', 3) + QLatin1Char('%');
}

bool printTarget(const char *name, double value, double limit, Format format)
{
    // A figure that came out as NaN fails too.
    const bool holds = value <= limit;
    std::printf("target %s: %s (limit %s) %s\n", name, qPrintable(format(value)), qPrintable(format(limit)), holds ? "ok" : "FAIL");
    return holds;
}
