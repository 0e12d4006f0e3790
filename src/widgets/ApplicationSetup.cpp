/*
 * Sets up the application before its first window: the Fusion style, Qt's Brazilian Portuguese
 * texts, and an event filter that rebuilds a window's Tab chain each time the window is shown. The
 * Tab order comes from collect, which walks a window depth first: the widget itself, a tab
 * widget's bar, a splitter's panes, its layout's items in row and column order, then the children
 * no layout reached, grouped into lines. collect and collectLayout share one seen set, so a widget
 * reached both through a layout and as a child becomes a stop only once.
 */
#include "widgets/ApplicationSetup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget *w)
{
    // Windows are not stops. A widget with a focus proxy is not a stop either, because focus given
    // to it passes on to the proxy.
    return !w->isWindow() && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Declared ahead because collect and collectLayout call each other.
void collect(QWidget *w, QList<QWidget *> &order, QSet<QWidget *> &seen);

// Widgets placed by hand, line by line: a widget whose middle lies within the
// height of the line's first widget is on that line; lines top to bottom,
// each left to right.
QList<QWidget *> inLines(QList<QWidget *> widgets)
{
    // A stable sort keeps widgets with the same top in child order. Example: A has top 10 and
    // height 20, so its band is 10 to 29; B, with top 15 and height 20, has its middle at 24 and
    // joins A's line; C, with top 40, starts the next line.
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> out;
    while (!widgets.isEmpty()) {
        const QRect first = widgets.first()->geometry();
        QList<QWidget *> line{widgets.takeFirst()};
        for (auto i = widgets.begin(); i != widgets.end();) {
            const int middle = (*i)->geometry().center().y();
            // The band is inclusive at both ends and comes only from the line's first widget, so a
            // taller widget later in the line does not widen it.
            if (middle >= first.top() && middle <= first.bottom()) {
                line.append(*i);
                i = widgets.erase(i);
            } else {
                ++i;
            }
        }
        std::stable_sort(line.begin(), line.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        out += line;
    }
    return out;
}

// The layout's widgets and nested layouts in reading order.
void collectLayout(QLayout *layout, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    struct Item {
        QLayoutItem *item;
        int row, column;
    };
    QList<Item> items;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        // Items of layouts other than grids count as row 0 with their index as column, so they
        // keep insertion order.
        int row = 0, column = i;
        if (grid) {
            int rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.append({layout->itemAt(i), row, column});
    }
    auto *box = qobject_cast<QBoxLayout *>(layout);
    // Reversing the items of a right-to-left or bottom-to-top box puts them in the order they
    // appear on screen.
    if (box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    // The sort is by row, then column; an item that spans cells sorts by its top-left cell.
    if (grid)
        std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
    for (const Item &i : items) {
        // Spacer items have neither a widget nor a layout and are skipped.
        if (QWidget *w = i.item->widget())
            collect(w, order, seen);
        else if (QLayout *l = i.item->layout())
            collectLayout(l, order, seen);
    }
}

// w, then what it holds: a tab bar before its pages, a splitter's panes in
// their order, the items of its layout, then the children no layout places.
void collect(QWidget *w, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    // Without this guard a child that a layout already reached would be collected again.
    if (seen.contains(w))
        return;
    seen.insert(w);
    // A container that takes Tab itself comes before the widgets it holds.
    if (takesTab(w))
        order.append(w);
    // A list's own parts (scroll bars, an open cell editor) are not stops.
    if (qobject_cast<QAbstractItemView *>(w))
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(w))
        collect(tabs->tabBar(), order, seen);
    if (auto *splitter = qobject_cast<QSplitter *>(w))
        for (int i = 0; i < splitter->count(); ++i)
            collect(splitter->widget(i), order, seen);
    if (w->layout())
        collectLayout(w->layout(), order, seen);
    // Only children that are not yet seen and are not windows are left here, such as a tab
    // widget's pages container or widgets placed by hand.
    QList<QWidget *> rest;
    for (QObject *o : w->children())
        if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow() && !seen.contains(c))
            rest.append(c);
    for (QWidget *c : inLines(rest))
        collect(c, order, seen);
}

class ReadingTabOrder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application, so it sees Show events of every object; only
        // top-level windows are reordered.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                setReadingTabOrder(w);
        }
        // Returning false lets every event go on to its receiver.
        return false;
    }
};

} // namespace

void setReadingTabOrder(QWidget *window)
{
    QList<QWidget *> order;
    QSet<QWidget *> seen;
    collect(window, order, seen);
    // Each stop is chained to the one before it; with fewer than two stops nothing changes.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

bool loadQtTranslations(QApplication &app)
{
    // The translator is parented to the application, so it lives as long as the application does.
    auto *qt = new QTranslator(&app);
    // Looks for the qtbase translation files for the pt_BR locale in Qt's own translations folder.
    if (!qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that could not load is deleted at once rather than left as a child of the
        // application.
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

void prepareWindowApplication(QApplication &app)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The result is ignored: without the files the program runs with Qt's untranslated texts.
    loadQtTranslations(app);
    // The filter object is parented to the application, which deletes it.
    app.installEventFilter(new ReadingTabOrder(&app));
}
