// The windows under the palette the desktop hands Qt, dark or light: they
// take its colours, every text they show stands out from what it is drawn
// on by at least 4.5:1, and the progress bar keeps the colours it means by.
//
// With TASKMERE_TEST_SHOTS naming a folder, each window's picture is kept
// there as it was checked.

#include "Palettes.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "ui/controls/Contrast.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/ProgramStyle.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One text a window shows, in the colour it is drawn in, on what it stands on.
struct TextOnGround
{
    QString what;
    QColor text;
    QColor ground;
    double ratio() const { return Contrast::ratio(text, ground); }
};

// The colour a widget that paints no ground of its own stands on: that of
// the nearest one that does, up to its window.
QColor groundOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isWindow() || w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

QString nameOf(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(40));
}

// Every text the window shows now, in both the active and the inactive
// window's colours, with the roles Fusion draws each kind of control in.
QList<TextOnGround> shownTexts(QWidget *window)
{
    QList<TextOnGround> texts;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QString state = group == QPalette::Active ? QStringLiteral(", active") : QStringLiteral(", inactive");
        const auto add = [&](const QWidget *w, const QString &text, QPalette::ColorRole textRole, const QColor &ground) {
            const QColor colour = Contrast::over(w->palette().color(group, textRole), ground);
            texts.append({nameOf(w, text) + state, colour, ground});
        };
        const auto own = [group](const QWidget *w, QPalette::ColorRole role) { return w->palette().color(group, role); };
        for (QWidget *w : std::as_const(widgets)) {
            if (!w->isVisibleTo(window) && w != window)
                continue;
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
                add(w, label->text(), w->foregroundRole(), groundOf(w));
            } else if (auto *button = qobject_cast<QPushButton *>(w)) {
                add(w, button->text(), QPalette::ButtonText, own(w, QPalette::Button));
            } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
                add(w, check->text(), w->foregroundRole(), groundOf(w));
            } else if (auto *frame = qobject_cast<QGroupBox *>(w); frame && !frame->title().isEmpty()) {
                add(w, frame->title(), QPalette::WindowText, groundOf(w));
            } else if (auto *box = qobject_cast<QLineEdit *>(w)) {
                add(w, box->text(), QPalette::Text, own(w, QPalette::Base));
                if (box->text().isEmpty() && !box->placeholderText().isEmpty())
                    add(w, box->placeholderText(), QPalette::PlaceholderText, own(w, QPalette::Base));
                add(w, QStringLiteral("selected text"), QPalette::HighlightedText, own(w, QPalette::Highlight));
            } else if (qobject_cast<QPlainTextEdit *>(w)) {
                add(w, QStringLiteral("notes"), QPalette::Text, own(w, QPalette::Base));
            } else if (qobject_cast<QHeaderView *>(w)) {
                add(w, QStringLiteral("column titles"), QPalette::ButtonText, own(w, QPalette::Button));
            } else if (qobject_cast<QAbstractItemView *>(w)) {
                add(w, QStringLiteral("rows"), QPalette::Text, own(w, QPalette::Base));
                add(w, QStringLiteral("selected rows"), QPalette::HighlightedText, own(w, QPalette::Highlight));
            } else if (qobject_cast<QMenuBar *>(w)) {
                // Fusion draws the menu titles in the button text colour on the window's.
                add(w, QStringLiteral("menu titles"), QPalette::ButtonText, own(w, QPalette::Window));
            }
        }
    }
    return texts;
}

QImage pictureOf(QWidget *window)
{
    const QImage picture = window->grab().toImage();
    const QString folder = qEnvironmentVariable("TASKMERE_TEST_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-"))
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return picture;
}

// "Ремонт": five tasks with texts outside ASCII, the second and fourth done.
QString writeRepairs()
{
    const QString path = ProjectFilePath(QStringLiteral("Ремонт"));
    TestSupport::writeFile(path, R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Ремонт" NextTaskID="6">
	<Task Description="Обои купить" Details="в магазине" Done="0" TaskID="1" />
	<Task Description="Beete umgraben — Grüße" Details="" Done="1" TaskID="2" />
	<Task Description="種をまく" Details="" Done="0" TaskID="3" />
	<Task Description="Ölwechsel" Details="" Done="1" TaskID="4" />
	<Task Description="تنظيف النوافذ" Details="" Done="0" TaskID="5" />
</TaskmereProject>
)");
    return path;
}

} // namespace

class TestPalettes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowsFollowThePalette_data();
    void windowsFollowThePalette();

private:
    // The window the row names, shown and active, in the state it names.
    QWidget *openWindow(const QString &kind);

    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void TestPalettes::initTestCase()
{
    // As the program starts under Fusion.
    QApplication::setStyle(new ProgramStyle);
}

void TestPalettes::init()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
}

void TestPalettes::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_folder.reset();
    QApplication::setPalette(QPalette());
    QCOMPARE(unanswered, QStringList());
}

QWidget *TestPalettes::openWindow(const QString &kind)
{
    if (kind == QLatin1String("welcome")) {
        writeRepairs();
        auto *welcome = new frmProjects;
        welcome->show();
        QApplication::setActiveWindow(welcome);
        return WindowSupport::waitUntilActive(welcome) ? welcome : nullptr;
    }
    frmProject *project = WindowSupport::openProjectWindow(writeRepairs());
    if (!project)
        return nullptr;
    if (kind.startsWith(QLatin1String("project"))) {
        // Two tasks chosen, the find box open on its hint.
        project->lstProjects->SelectRows(std::vector<int>{0, 2});
        QTest::keySequence(project, QKeySequence(Qt::CTRL | Qt::Key_F));
        if (kind.endsWith(QLatin1String("done hidden")))
            QTest::keySequence(project, QKeySequence(Qt::CTRL | Qt::Key_H));
        return project;
    }
    QDialog *dialog = nullptr;
    if (kind == QLatin1String("task details")) {
        auto *task = new frmTask(*project);
        task->TaskNodeID = 1;
        task->ShowTask(QStringLiteral("Обои купить"), QStringLiteral("в магазине\r\nGrüße"), 0);
        dialog = task;
    } else {
        dialog = new frmAbout(project);
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return WindowSupport::waitUntilActive(dialog) ? dialog : nullptr;
}

void TestPalettes::windowsFollowThePalette_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPalette>("palette");
    for (const char *kind : {"welcome", "project", "project, done hidden", "task details", "about"}) {
        QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << Palettes::darker();
        QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << Palettes::fusionLight();
    }
}

void TestPalettes::windowsFollowThePalette()
{
    QFETCH(QString, kind);
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QWidget *window = openWindow(kind);
    QVERIFY(window);
    const QImage picture = pictureOf(window);

    // The window's own ground is the palette's, painted as such.
    QCOMPARE(window->palette().color(QPalette::Window), palette.color(QPalette::Window));
    QCOMPARE(picture.pixelColor(2, picture.height() / 2), palette.color(QPalette::Window));

    const QList<TextOnGround> texts = shownTexts(window);
    QVERIFY(texts.size() >= 6);
    const auto lowest = std::min_element(texts.cbegin(), texts.cend(),
                                         [](const TextOnGround &a, const TextOnGround &b) { return a.ratio() < b.ratio(); });
    qInfo("%lld texts, the least contrast %.2f:1 (%s)", qlonglong(texts.size()), lowest->ratio(), qPrintable(lowest->what));
    for (const TextOnGround &text : texts) {
        QVERIFY2(text.ratio() >= Contrast::TextMinimum,
                 qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                .arg(text.what, text.text.name(), text.ground.name())
                                .arg(text.ratio(), 0, 'f', 2)));
    }

    if (auto *project = qobject_cast<frmProject *>(window)) {
        // The progress keeps its grey bar and green fill: 2 of 5 done.
        auto *progress = project->findChild<ProgressPanel *>();
        const QImage panel = progress->grab().toImage();
        const QRect fill = progress->fillGeometry();
        const QRect bar = progress->barGeometry();
        QCOMPARE(panel.pixelColor(fill.center()), QColor(204, 238, 204));
        QCOMPARE(panel.pixelColor((fill.right() + bar.right()) / 2, bar.center().y()), QColor(192, 192, 192));
        const bool hidden = kind.endsWith(QLatin1String("done hidden"));
        QCOMPARE(progress->shownText(), hidden ? QStringLiteral("Ремонт Progress (2/5 - 40%) — 2 done tasks hidden")
                                               : QStringLiteral("Ремонт Progress (2/5 - 40%)"));
    }
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
