#include "document/FindFolding.h"

#include <QChar>
#include <algorithm>

namespace FindFolding {

QString fold(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            bare.append(c);
    }
    // Qt folds one character to one; the sharp s is the one fold to two
    // letters that German words need (capital ẞ folds to ß first).
    return bare.toCaseFolded().replace(QChar(0x00DF), QLatin1String("ss"));
}

void appendFolded(std::string &folded, std::string_view utf8)
{
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        folded += fold(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toStdString();
        return;
    }
    const std::size_t start = folded.size();
    folded.resize(start + utf8.size());
    std::transform(utf8.begin(), utf8.end(), folded.begin() + std::ptrdiff_t(start),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
}

} // namespace FindFolding
