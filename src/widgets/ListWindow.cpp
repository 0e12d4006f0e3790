/*
 * Holds what the list dialogs share: OK and Voltar buttons that end the dialog with fixed result
 * codes, an optional row set of its own, and a list grid whose chosen row presses OK.
 */
#include "widgets/ListWindow.h"

#include <QPushButton>
#include <QStyle>

#include "widgets/BackdropHost.h"
#include "widgets/RowSetGrid.h"
#include "widgets/WindowParts.h"

ListWindow::ListWindow(QWidget *parent) : QDialog(parent) {}

ListWindow::ListWindow(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_rows(std::in_place, db) {}

ListWindow::~ListWindow()
{
    // The grid is detached before the rows close, so it never reads a closed set. Windows without
    // rows of their own do the detaching themselves.
    if (m_list && m_rows)
        m_list->detach();
    if (m_rows)
        m_rows->close();
}

void ListWindow::createButtons(const Buttons &buttons)
{
    if (buttons.okIsDefault) {
        m_ok = new QPushButton(buttons.ok, this);
        m_back = new QPushButton(QStringLiteral("&Voltar"), this);
        m_ok->setDefault(true);
        m_ok->setMinimumWidth(buttons.minimumWidth);
        m_back->setMinimumWidth(buttons.minimumWidth);
    } else {
        m_ok = plainButton(buttons.ok, this, QString(), buttons.minimumWidth);
        m_back = plainButton(QStringLiteral("&Voltar"), this, QString(), buttons.minimumWidth);
    }
    m_ok->setObjectName(buttons.okName);
    m_back->setObjectName(buttons.backName);
    if (buttons.icons) {
        m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(m_back, &QPushButton::clicked, this, [this] { done(kResultCancel); });
}

void ListWindow::setList(RowSetGrid *grid)
{
    m_list = grid;
    // The handler uses m_ok when a row is chosen, so createButtons must run before the list can
    // emit.
    connect(grid, &RowSetGrid::rowChosen, this, [this] { m_ok->click(); });
}

void ListWindow::reject()
{
    // Esc and the close button give result 2 instead of QDialog's 0.
    done(kResultCancel);
}
