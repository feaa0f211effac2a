#include "ui/controls/WindowLook.h"

#include "ui/controls/Contrast.h"
#include "ui/controls/Twips.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>
#include <QStyle>

namespace {

// Whether fontconfig has a font of the family. Qt lists its generic families
// too, which name no font, and lists a family found at several foundries as
// "Family [foundry]".
bool familyInstalled(const QString &family)
{
    static const QStringList listed = QFontDatabase::families();
    static const QStringList generic{QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace")};
    if (generic.contains(family, Qt::CaseInsensitive))
        return false;
    const QString atFoundry = family + QLatin1String(" [");
    return std::any_of(listed.cbegin(), listed.cend(), [&](const QString &name) {
        return name.compare(family, Qt::CaseInsensitive) == 0 || name.startsWith(atFoundry, Qt::CaseInsensitive);
    });
}

// Verdana and MS Sans Serif are seldom installed outside Windows. Asked for a
// family it does not have, Qt searches fontconfig for a stand-in for every
// new font made from it; naming the stand-in it settles on, DejaVu Sans,
// skips that search and looks the same.
QString installedFamily(const QString &family)
{
    static const QString standIn = QStringLiteral("DejaVu Sans");
    return familyInstalled(family) || !familyInstalled(standIn) ? family : standIn;
}

QFont designFont(const QString &family, double points, bool bold)
{
    QFont font(installedFamily(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Gives a window the desktop's palette, as Qt hands it to the application,
// with only the colours it leaves too faint to read made readable; again
// whenever Qt tells the window that the application's palette changed
// (Qt 6.4 tells only the application object, and open windows keep their
// colours until they are made anew).
class ReadablePaletteKeeper final : public QObject
{
public:
    explicit ReadablePaletteKeeper(QWidget &window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window
            && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        // Worked out from the application's palette, never from the
        // window's own, so nothing the window was given last time stays.
        const QPalette readable = Contrast::readablePalette(QApplication::palette(&m_window));
        if (readable != m_window.palette() || readable.resolveMask() != m_window.palette().resolveMask())
            m_window.setPalette(readable);
    }

    QWidget &m_window;
};

} // namespace

void applyProgramLook(QWidget &window)
{
    // Every window shows the application's icon, made once for them all.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(programIcon());
    new ReadablePaletteKeeper(window);
}

QIcon programIcon()
{
    // The icons live in a static library, which registers them only when asked.
    Q_INIT_RESOURCE(taskmere);
    QIcon icon;
    for (const int pixels : ProgramIconSizes)
        icon.addFile(QStringLiteral(":/icons/taskmere-%1.png").arg(pixels), QSize(pixels, pixels));
    return icon;
}

QIcon vectorProgramIcon()
{
    Q_INIT_RESOURCE(taskmere);
    return QIcon(QStringLiteral(":/icons/taskmere.svg"));
}

void applyFixedDialogLook(QDialog &dialog, const QString &caption, int clientWidthTwips, int clientHeightTwips)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    applyProgramLook(dialog);

    const double tpp = Twips::perPixel(&dialog);
    dialog.setFixedSize(Twips::toPixels(clientWidthTwips, tpp), Twips::toPixels(clientHeightTwips, tpp));
}

void useInstalledDefaultFamily()
{
    QFont font = QApplication::font();
    const QString family = installedFamily(font.family());
    if (family == font.family())
        return;
    font.setFamily(family);
    QApplication::setFont(font);
}

QFont verdanaFont(double points, bool bold)
{
    return designFont(QStringLiteral("Verdana"), points, bold);
}

QFont msSansSerifFont(double points, bool bold)
{
    return designFont(QStringLiteral("MS Sans Serif"), points, bold);
}

void placeControl(QWidget *control, double left, double top, double width, double height)
{
    control->setGeometry(Twips::rect(left, top, width, height, Twips::perPixel(control)));
}

void placeControl(QWidget *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(QLatin1String(name));
    placeControl(control, left, top, width, height);
}

void placeCentredOver(QWidget &window, const QWidget &over)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), over.geometry());
    if (const QScreen *screen = over.screen()) {
        const QRect available = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), available.left(), std::max(available.left(), available.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height())));
    }
    window.move(placed.topLeft());
}
