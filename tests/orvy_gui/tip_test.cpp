// Hover help: opens once under its widget, closes on leaving and on a click,
// and the help table holds what the window asks for.
#include <QEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "orvy_gui/tip.h"

namespace {

// sendEvent delivers at once, so the handlers have run when this returns and no real pointer is
// needed. The event may live on the stack, since sendEvent takes no ownership.
void enter(QWidget* w) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

int help_windows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // All bits of Qt::ToolTip must be set, which leaves the test's own window out. Hidden
        // windows do not count, even if they still await deletion.
        if (w->windowFlags().testFlag(Qt::ToolTip) && w->isVisible()) ++n;
    }
    return n;
}

}  // namespace

class TipTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init before each test and cleanup after it, so each starts with a new window
    // and button and no help attached.
    void init() {
        window = new QWidget;
        auto* v = new QVBoxLayout(window);
        button = new QPushButton("Render all");
        v->addWidget(button);
        window->move(100, 80);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The button goes with its parent window. If a test has deleted it already, Qt has taken it
    // off the window's children, so it is not deleted twice.
    void cleanup() { delete window; }

    void opens_once_under_the_widget() {
        auto* help = new gui::Tip(button, "line one\nline two");
        enter(button);
        QVERIFY(help->win);
        QCOMPARE(help->win->text(), QString("line one\nline two"));
        // The help sits 20 pixels right of the button's left edge and 4 below its bottom: a button
        // at (109, 89) and 24 high puts it at (129, 117).
        const QPoint expected =
            button->mapToGlobal(QPoint(0, 0)) + QPoint(20, button->height() + 4);
        QCOMPARE(help->win->pos(), expected);
        QLabel* first = help->win;
        enter(button);  // the pointer comes back without having left
        // The pointer shows that the help was not closed and reopened, the count that no second
        // window was added beside it.
        QCOMPARE(help->win, first);
        QCOMPARE(help_windows(), 1);
    }

    // Near the screen's right and bottom edges the help moves left and above
    // the widget, so that all of it can be read.
    void stays_on_the_screen() {
        const QRect area = window->screen()->availableGeometry();
        // right() is the last column inside the area: with 1919 there and a window 120 wide, x is
        // 1797, so help in its usual place would run over the edges.
        window->move(area.right() - window->width() - 2, area.bottom() - window->height() - 2);
        // The window system may carry out the move later, so the button's position is used only
        // after a short wait.
        QTest::qWait(50);
        auto* help = new gui::Tip(button, QString("a long line of help text ").repeated(3));
        enter(button);
        QVERIFY(help->win);
        const QRect shown(help->win->pos(), help->win->sizeHint());
        QVERIFY2(area.contains(shown), qPrintable(QString("%1,%2 %3x%4")
                                                      .arg(shown.x())
                                                      .arg(shown.y())
                                                      .arg(shown.width())
                                                      .arg(shown.height())));
        // The help must end above the button's top row, not just fit on the screen by covering the
        // button.
        QVERIFY(shown.bottom() < button->mapToGlobal(QPoint(0, 0)).y());
    }

    void hides_on_leave_and_shows_again() {
        auto* help = new gui::Tip(button, "text");
        enter(button);
        QVERIFY(help->win);
        leave(button);
        QVERIFY(!help->win);
        QCOMPARE(help_windows(), 0);
        enter(button);
        QVERIFY(help->win);
    }

    void hides_on_a_click() {
        auto* help = new gui::Tip(button, "text");
        enter(button);
        QVERIFY(help->win);
        // The help must close on the press, before the release, and for the right button too,
        // which does not click a QPushButton.
        QTest::mousePress(button, Qt::RightButton);
        QVERIFY(!help->win);
        QTest::mouseRelease(button, Qt::RightButton);
        leave(button);
        enter(button);
        QVERIFY(help->win);
    }

    void empty_text_never_opens() {
        auto* help = new gui::Tip(button, "");
        enter(button);
        QVERIFY(!help->win);
        QCOMPARE(help_windows(), 0);
    }

    void goes_with_its_widget() {
        new gui::Tip(button, "text");
        enter(button);
        QCOMPARE(help_windows(), 1);
        delete button;
        button = nullptr;
        QCOMPARE(help_windows(), 0);
    }

    void keeps_its_own_colours() {
        auto* help = new gui::Tip(button, "text");
        window->setStyleSheet("QWidget { background-color: #2b2b2b; color: #e8e8e8; }");
        enter(button);
        // The sample is taken near the top edge, above the text. A background inherited from the
        // window's sheet would give #2b2b2b here.
        const QImage shot = help->win->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, 2).name(), QString("#ffffe0"));
    }

    // Help laid out in two columns (the presets') keeps them lined up in a
    // fixed-pitch font; running text keeps the ordinary font.
    void columns_stay_lined_up() {
        auto* table = gui::tip(button, "Preset");
        enter(button);
        QVERIFY(table->win);
        // QFontInfo tells of the font in use, while QFont only holds the request.
        QVERIFY(QFontInfo(table->win->font()).fixedPitch());
        leave(button);
        // Both tips would answer the same button, so the first is removed before the second is
        // attached.
        delete table;
        auto* prose = gui::tip(button, "wpm");
        enter(button);
        QVERIFY(prose->win);
        QVERIFY(!QFontInfo(prose->win->font()).fixedPitch());
    }

    void tip_uses_the_table() {
        auto* attached = gui::tip(button, "Render all");
        QVERIFY(attached);
        QCOMPARE(attached->text,
                 QString("Press to create the actual files to be transferred to phone."));
        QVERIFY(!gui::tip(button, "no such key"));
    }

    void table_holds_every_key() {
        const char* keys[] = {"Morse minutes",
                              "wpm",
                              "Farnsworth",
                              "Tone Hz",
                              "Delay before",
                              "Delay after",
                              "CW gain",
                              "Voice gain",
                              "Voice rate",
                              "kbps",
                              "For",
                              "Class",
                              "Content",
                              "Lesson",
                              "Preset",
                              "Letters",
                              "Voice",
                              "Version",
                              "Download / update",
                              "Group by",
                              "Cover art",
                              "Output folder",
                              "Find phone",
                              "Send to VLC",
                              "Add",
                              "Render all",
                              "QR",
                              "Coffee",
                              "Theme"};
        for (const char* key : keys) {
            const auto text = gui::tip_text(key);
            // Presence alone is not enough, as a tip with empty text never opens. The key is the
            // failure message.
            QVERIFY2(text && !text->empty(), key);
        }
        QCOMPARE(*gui::tip_text("Tone Hz"), "Pitch of the Morse tone. TORVEK default is 500 Hz.");
        // The preset list: each name in a column 13 characters wide.
        const std::string preset(*gui::tip_text("Preset"));
        // The leading line break ties each entry to the start of a line: "Default" has 7 letters
        // and 6 spaces before its text, and a continued line has 13 spaces.
        for (const char* entry : {"\nFamiliarity  single", "\nRecognition  single",
                                  "\nDefault      three", "\n             it three"}) {
            QVERIFY2(preset.find(entry) != std::string::npos, entry);
        }
        QVERIFY(
            preset.ends_with("\n\nChoosing a preset refills the boxes below. Anything you\n"
                             "type yourself is kept until you change lesson."));
    }

  private:
    QWidget* window = nullptr;
    QPushButton* button = nullptr;
};

QTEST_MAIN(TipTest)
#include "tip_test.moc"
