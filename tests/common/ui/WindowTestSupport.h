#pragma once

// What the window tests share: acting in a window that a modal loop shows,
// checking that a window is usable on the smallest screen the module meets,
// and writing its picture when one is asked for. Only for test programs that
// link the widget library.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Types text into a cell as a user does: the cell's editor opens, its text is
// replaced, and Enter hands the value over. The view drops the editor through
// queued events, and a refused value is said on the turn after.
inline void typeIntoCell(QAbstractItemView *grid, const QModelIndex &cell, const QString &text)
{
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QApplication::processEvents();
    QLineEdit *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    if (!editor)
        editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The values of one column of a grid's model, top to bottom.
inline QStringList columnValues(const QAbstractItemView *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->data(grid->model()->index(r, column)).toString();
    return out;
}

// The smallest screen the module is used on, and what a task bar leaves of it.
inline constexpr QSize SmallScreen(1024, 768);
inline constexpr int TaskBarHeight = 40;
inline constexpr int TitleBarHeight = 30;

// Runs act on the window of type T that the code under test shows (a modal
// window above all, as the backdrop host opens them), so that a test acts in
// it as the user would while the caller waits in its modal loop. A window
// that never shows fails the test, and whatever modal window is up instead
// is closed so that the test does not hang.
template <typename T> void whenShown(std::function<void(T *)> act, int timeoutMs = 10000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
        T *shown = qobject_cast<T *>(QApplication::activeModalWidget());
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (shown)
                break;
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                shown = t;
        }
        if (shown) {
            timer->stop();
            timer->deleteLater();
            // The window system activates a window it shows; the offscreen
            // platform may not have done so yet.
            QApplication::setActiveWindow(shown);
            QApplication::processEvents();
            act(shown);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start();
}

// Tab goes through the window's controls in reading order: each control Tab
// reaches next lies further on the same line or on a line below (the top of
// a column to the right counts as further on), except once, when Tab comes
// back round to the first.
inline void expectReadingTabOrder(QWidget &w)
{
    const auto where = [&w](const QWidget *c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
    const auto name = [](const QWidget *c) {
        QString caption;
        if (auto *b = qobject_cast<const QAbstractButton *>(c))
            caption = b->text();
        return QStringLiteral("%1 %2 \"%3\"").arg(c->metaObject()->className(), c->objectName(), caption).toStdString();
    };
    QList<QWidget *> chain;
    QWidget *c = &w;
    for (int guard = 0; guard < 10000; ++guard) {
        c = c->nextInFocusChain();
        if (c == &w)
            break;
        if (c->isWindow() || !w.isAncestorOf(c) || c->focusProxy() || !c->isVisibleTo(&w) || !c->isEnabledTo(&w)
            || (c->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // A widget inside a list's viewport (an open cell editor) is not a stop of the window.
        bool inList = false;
        for (QWidget *p = c->parentWidget(); p && p != &w; p = p->parentWidget())
            inList = inList || qobject_cast<QAbstractItemView *>(p);
        if (!inList)
            chain.append(c);
    }
    // Round the whole cycle, only the step from the last control back to the
    // first may go back.
    QStringList backs;
    for (qsizetype i = 0; i < chain.size() && chain.size() > 1; ++i) {
        const QWidget *a = chain.at(i), *b = chain.at((i + 1) % chain.size());
        const QRect from = where(a), to = where(b);
        const bool sameLine = to.top() <= from.bottom() && from.top() <= to.bottom();
        if (sameLine ? to.right() < from.left() : to.bottom() < from.top() && to.left() <= from.right())
            backs << QString::fromStdString(name(a) + " -> " + name(b));
    }
    EXPECT_LE(backs.size(), 1) << "Tab goes back: " << backs.join(QStringLiteral("; ")).toStdString();
}

// The window is usable on the small screen: it fits the work area with room
// for a title bar, every button, label, group box and list box lies inside it
// and shows its whole caption, and Tab goes in reading order.
inline void expectUsableLayout(QWidget &w, QSize screen = SmallScreen)
{
    SCOPED_TRACE(w.objectName().isEmpty() ? w.metaObject()->className() : w.objectName().toStdString());
    expectReadingTabOrder(w);
    EXPECT_LE(w.width(), screen.width());
    EXPECT_LE(w.height() + TitleBarHeight, screen.height() - TaskBarHeight);
    const QRect area = w.rect();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!c->isVisibleTo(&w) || c->isWindow())
            continue;
        auto *button = qobject_cast<QAbstractButton *>(c);
        auto *label = qobject_cast<QLabel *>(c);
        auto *group = qobject_cast<QGroupBox *>(c);
        auto *combo = qobject_cast<QComboBox *>(c);
        if (!button && !label && !group && !combo)
            continue;
        const QString caption = button ? button->text() : label ? label->text() : group ? group->title() : QString();
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c->metaObject()->className(), caption).toStdString());
        const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        const QFontMetrics fm = c->fontMetrics();
        if (auto *push = qobject_cast<QPushButton *>(c)) {
            // A push button's size hint has a floor of its own; what must fit is
            // the caption (and its icon) in the room the style draws it in.
            QStyleOptionButton option;
            option.initFrom(push);
            option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            const int iconRoom = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            int widest = 0;
            for (const QString &line : QString(caption).remove(QLatin1Char('&')).split(lineBreak))
                widest = qMax(widest, fm.horizontalAdvance(line.trimmed()));
            EXPECT_LE(widest + iconRoom, room.width());
        } else if (button) {
            EXPECT_LE(button->sizeHint().width(), button->width());
        } else if (label && !label->wordWrap() && label->textFormat() != Qt::RichText) {
            for (const QString &line : caption.split(lineBreak))
                EXPECT_LE(fm.horizontalAdvance(line.trimmed()), label->contentsRect().width()) << line.toStdString();
        } else if (group) {
            EXPECT_LE(fm.horizontalAdvance(caption) + 16, group->width());
        } else if (combo) {
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(fm.horizontalAdvance(combo->itemText(i)), combo->width() - 20)
                    << combo->itemText(i).toStdString();
        }
    }
}

// window drawn over the dimmed main window, as the backdrop host shows it.
inline QPixmap overBackdrop(QWidget &main, QWidget &window)
{
    QPixmap screen = main.grab();
    QPainter p(&screen);
    p.fillRect(screen.rect(), QColor(83, 83, 83, 200));
    const QPixmap shown = window.grab();
    p.drawPixmap((screen.width() - shown.width()) / 2, (screen.height() - shown.height()) / 2, shown);
    return screen;
}

// Writes picture as name.png into the folder SAGRES_SCREENSHOT_DIR names;
// nothing when it is not set.
inline void saveScreenshot(const QPixmap &picture, const QString &name)
{
    const QString out = qEnvironmentVariable("SAGRES_SCREENSHOT_DIR");
    if (out.isEmpty())
        return;
    QDir().mkpath(out);
    EXPECT_TRUE(picture.save(out + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}
