/*
 * Tests the About window opened over a project window. One test checks its fixed look once it is
 * shown: caption, size, centring over the owner, icon, labels, and that only the Close button can
 * take focus. The other opens it modally twice for each way of closing it, and checks that each
 * way closes it, that both showings look alike and that the project is left untouched. Because
 * exec() blocks, closeWhenShown must be called just before exec(): it queues work that runs inside
 * the modal loop, writes what it saw into a Showing the test owns, and then closes the window.
 */
#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "document/NewProject.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmAbout.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Each value picks one branch of the switch in closeWhenShown, and closesAndShowsTheSameAgain_data
// has one row for each.
enum class CloseBy { Return, KeypadEnter, Escape, Click, AccessKey, CloseBox };

// What one showing of the About window looked like.
struct Showing
{
    QString caption;
    QStringList texts;
    QString focus;
    // Set only when the window went away within a second of the close attempt; the fallback reject
    // below never sets it, so a way of closing that fails shows up as false.
    bool closed = false;
};

// Acts on the About window while it runs modal: notes what it shows, then
// closes it the given way. A way that fails leaves it to a plain reject.
void closeWhenShown(CloseBy closeBy, Showing &showing)
{
    // A zero-delay timer fires only once an event loop runs, which is the modal loop that exec()
    // starts. The lambda holds showing by reference, so the caller's Showing must live until
    // exec() returns.
    QTimer::singleShot(0, [closeBy, &showing] {
        // QPointer becomes null if the window is deleted while closing, so the checks below never
        // touch a dangling pointer.
        QPointer<QWidget> about = QApplication::activeModalWidget();
        // Nothing is recorded in that case, so showing.closed stays false and the caller's check
        // fails.
        if (!about || !WindowSupport::waitUntilActive(about))
            return;
        showing.caption = about->windowTitle();
        // The order matters: the test compares texts against the status line first and the maker
        // line second.
        for (const char *name : {"lblStatus", "Label1"})
            showing.texts.append(about->findChild<QLabel *>(name)->text());
        showing.focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();

        // Keys go to the focused widget, which is where a user's keystrokes would land.
        QWidget *focus = QApplication::focusWidget();
        switch (closeBy) {
        case CloseBy::Return:
            QTest::keyClick(focus, Qt::Key_Return);
            break;
        case CloseBy::KeypadEnter:
            // A numeric keypad's Enter arrives as Key_Enter with KeypadModifier, not as
            // Key_Return.
            QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case CloseBy::Escape:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case CloseBy::Click:
            QTest::mouseClick(about->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
            break;
        case CloseBy::AccessKey:
            QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier);
            break;
        case CloseBy::CloseBox:
            // close() sends the same close event that the title bar's close box sends.
            about->close();
            break;
        }
        // An access key presses its button with a short visible delay.
        showing.closed = QTest::qWaitFor([&about] { return !about || !about->isVisible(); }, 1000);
        // Only a window still shown gets the fallback reject, which ends exec() so the test can
        // report the failure.
        if (about && about->isVisible())
            static_cast<QDialog *>(about.data())->reject();
    });
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void opensInItsDesignState();
    void closesAndShowsTheSameAgain_data();
    void closesAndShowsTheSameAgain();

private:

    TestSupport::ProgramFolder m_program;
};

void TestAboutDialog::initTestCase()
{
    // Registers the program's compiled-in resources, so the icons load inside the test binary too.
    Q_INIT_RESOURCE(taskmere);
}

void TestAboutDialog::cleanup()
{
    // QTRY retries until late closes have finished, so a window left open fails the test that
    // opened it rather than the next one.
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

void TestAboutDialog::opensInItsDesignState()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmAbout about(project.get());
    about.open();
    QVERIFY(WindowSupport::waitUntilActive(&about));

    QCOMPARE(about.windowTitle(), QStringLiteral("About Taskmere"));
    QVERIFY(about.isModal());
    QCOMPARE(about.size(), QSize(332, 112)); // 4980 x 1680 twips at 96 DPI
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(about.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!about.windowIcon().isNull());
    QCOMPARE(about.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    // A tolerance of 2 allows for rounding when odd sizes are halved, for example an offset of (1,
    // 1).
    const QPoint offset = about.frameGeometry().center() - project->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));

    const QLabel *image = about.findChild<QLabel *>("Image1");
    QVERIFY(image);
    const QPixmap icon = image->pixmap();
    QVERIFY(!icon.isNull());
    // 32 logical pixels whatever the screen, with the pixmap drawn at the window's own pixel
    // ratio, for example 64 × 64 device pixels at ratio 2.
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(icon.devicePixelRatio(), about.devicePixelRatio());
    QCOMPARE(image->geometry(), QRect(16, 18, 32, 32));

    const QLabel *status = about.findChild<QLabel *>("lblStatus");
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Taskmere 1.0"));
    // A screen reader reads only a dialog's lines of three words or more.
    QCOMPARE(status->accessibleName(), QStringLiteral("Taskmere version 1.0"));
    QVERIFY(status->font().bold());
    QCOMPARE(status->font().pointSizeF(), 12.0);
    QVERIFY(status->alignment() & Qt::AlignHCenter);
    const QLabel *maker = about.findChild<QLabel *>("Label1");
    QVERIFY(maker);
    QCOMPARE(maker->text(), QStringLiteral("© 2026 The Taskmere developers"));
    QVERIFY(maker->alignment() & Qt::AlignHCenter);

    const QPushButton *close = about.findChild<QPushButton *>("cmdClose");
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QVERIFY(close->isDefault());
    // Close has focus as soon as the window opens, and the loop below shows it is the only control
    // that can take it.
    QCOMPARE(QApplication::focusWidget(), close);
    for (const QWidget *control : about.findChildren<QWidget *>()) {
        QVERIFY2(control == close || control->focusPolicy() == Qt::NoFocus, qPrintable(control->objectName()));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // Closed here so that cleanup finds no window left over.
    about.reject();
}

void TestAboutDialog::closesAndShowsTheSameAgain_data()
{
    QTest::addColumn<CloseBy>("closeBy");
    QTest::newRow("Enter") << CloseBy::Return;
    QTest::newRow("keypad Enter") << CloseBy::KeypadEnter;
    QTest::newRow("Esc") << CloseBy::Escape;
    QTest::newRow("Close clicked") << CloseBy::Click;
    QTest::newRow("Alt+C") << CloseBy::AccessKey;
    QTest::newRow("close box") << CloseBy::CloseBox;
}

void TestAboutDialog::closesAndShowsTheSameAgain()
{
    QFETCH(CloseBy, closeBy);
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    // Snapshots taken before both openings, compared with the state after them at the end.
    const QByteArray document = project->XMLProject->ToBytes();
    const QString caption = project->windowTitle();
    const QString progress = project->ProgressText();

    // A second opening checks that closing the first one left nothing behind that changes the next
    // showing.
    for (int opening = 1; opening <= 2; ++opening) {
        Showing showing;
        closeWhenShown(closeBy, showing);
        // A fresh window on each pass; closeWhenShown was already queued before exec() blocks.
        frmAbout about(project.get());
        about.exec();
        QVERIFY2(showing.closed, qPrintable(QStringLiteral("opening %1").arg(opening)));
        QCOMPARE(showing.caption, QStringLiteral("About Taskmere"));
        QCOMPARE(showing.texts, (QStringList{"Taskmere 1.0", "© 2026 The Taskmere developers"}));
        QCOMPARE(showing.focus, QStringLiteral("cmdClose"));
    }
    QCOMPARE(project->XMLProject->ToBytes(), document);
    QCOMPARE(project->windowTitle(), caption);
    QCOMPARE(project->ProgressText(), progress);
    // Showing and closing the About window must not mark the project as changed.
    QVERIFY(!project->IsProjectDirty());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
