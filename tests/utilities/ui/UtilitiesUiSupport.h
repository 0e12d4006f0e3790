#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>
#include <type_traits>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "ui/WindowTestSupport.h"
#include "data/Sql.h"

// The column titles of a grid in the order they are shown, hidden ones left out.
inline QStringList shownTitles(const QTableView *grid)
{
    QStringList titles;
    const QHeaderView *header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!grid->isColumnHidden(logical))
            titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}

// The column of the grid whose title is title; -1 when none.
inline int columnTitled(const QTableView *grid, const QString &title)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// The texts a grid shows in one column, top to bottom, as its delegate writes them.
inline QStringList columnTexts(const QTableView *grid, const QString &title)
{
    QStringList texts;
    const int c = columnTitled(grid, title);
    EXPECT_GE(c, 0) << title.toStdString();
    const auto *delegate = qobject_cast<const QStyledItemDelegate *>(grid->itemDelegate());
    for (int r = 0; c >= 0 && r < grid->model()->rowCount(); ++r)
        texts << delegate->displayText(grid->model()->index(r, c).data(), QLocale());
    return texts;
}

// Types text into a cell of the grid as a user does: the cell's editor opens,
// its text is replaced, and Enter hands the value over.
inline void typeIntoCell(QTableView *grid, int row, const QString &title, const QString &text)
{
    typeIntoCell(grid, grid->model()->index(row, columnTitled(grid, title)), text);
}

// A window of type W over a host seeded with seed, shown by open() as its
// caller shows it.
template <typename W>
class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(const QString &seed) : db({seed}) {}

    void open(const std::function<void(W &)> &before = {})
    {
        ASSERT_TRUE(db.opened);
        if constexpr (std::is_constructible_v<W, HostDatabase &, UserDialogs &>)
            w = std::make_unique<W>(*db.dm, db.dialogs);
        else
            w = std::make_unique<W>(*db.dm);
        if (before)
            before(*w);
        w->show();
        QApplication::processEvents();
    }

    ExportHost db;
    std::unique_ptr<W> w;
};
