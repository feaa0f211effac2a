// Build tool: writes the program icon's pre-rendered images as C++ arrays of
// the pixels Qt keeps in memory (premultiplied ARGB, one 32-bit word each),
// so that the program shows its icon without loading Qt's image readers, and
// every image reader plugin with them, at start-up.
// Usage: taskmere-icon-pixels OUTPUT.cpp IMAGE.png...   (smallest first)
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

bool writeArrays(const QString &output, const QStringList &images)
{
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "taskmere-icon-pixels: %s: %s\n", qPrintable(output), qPrintable(file.errorString()));
        return false;
    }
    QTextStream out(&file);
    out << "// Generated at build time by taskmere-icon-pixels from src/resources/icons; do not edit.\n"
           "#include \"ui/controls/ProgramIconPixels.h\"\n\n"
           "namespace {\n";
    QStringList entries;
    QList<int> sides;
    for (const QString &path : images) {
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "taskmere-icon-pixels: %s: not a square image Qt can read\n", qPrintable(path));
            return false;
        }
        const QString name = QStringLiteral("pixels%1").arg(image.width());
        out << "\n// " << QFileInfo(path).fileName() << "\nconst quint32 " << name << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out << (x % 8 == 0 ? "\n    " : " ") << QStringLiteral("0x%1,").arg(row[x], 8, 16, QLatin1Char('0'));
        }
        out << "\n};\n";
        entries.append(QStringLiteral("{%1, %2}").arg(image.width()).arg(name));
        sides.append(image.width());
    }
    out << "\n} // namespace\n\n"
           "const std::array<ProgramIconImage, ProgramIconSizes.size()> ProgramIconImages{{"
        << entries.join(QStringLiteral(", ")) << "}};\n";
    for (qsizetype i = 0; i < sides.size(); ++i)
        out << "static_assert(ProgramIconSizes[" << i << "] == " << sides.at(i) << ");\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush()) {
        std::fprintf(stderr, "taskmere-icon-pixels: %s: %s\n", qPrintable(output), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: taskmere-icon-pixels OUTPUT.cpp IMAGE.png...\n");
        return 2;
    }
    QStringList images;
    for (int i = 2; i < argc; ++i)
        images.append(QString::fromLocal8Bit(argv[i]));
    return writeArrays(QString::fromLocal8Bit(argv[1]), images) ? 0 : 1;
}
