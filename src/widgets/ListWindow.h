#pragma once

#include <QDialog>

#include <optional>

#include "data/RowSet.h"

class QPushButton;
class RowSetGrid;

// What the list windows (searches, pickers, the query window) share: the OK
// button ends the window with result 1, "&Voltar" and Esc with result 2, and
// Enter or a double-click on a row of the list acts as OK.
//
// The rows a window lists over its own statement belong here, so that they
// outlive the list: the list is detached from them before they go. A window
// listing rows it keeps elsewhere detaches its list itself.
class ListWindow : public QDialog {
    Q_OBJECT

public:
    ~ListWindow() override;

    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnVoltar() const { return m_back; }

protected:
    struct Buttons {
        QString ok = QStringLiteral("&OK");
        QString okName = QStringLiteral("btnOK");
        QString backName = QStringLiteral("btnVoltar");
        int minimumWidth = 96;
        bool icons = true;
        // OK is the dialog's default button (Enter anywhere presses it) and
        // both are ordinary dialog buttons; otherwise Enter never presses them.
        bool okIsDefault = false;
    };

    // Lists rows kept elsewhere.
    explicit ListWindow(QWidget *parent);
    // Lists rows of its own, read from db.
    ListWindow(const QSqlDatabase &db, QWidget *parent);

    RowSet &rows() { return *m_rows; }
    const RowSet &rows() const { return *m_rows; }

    // Makes "&OK" and "&Voltar"; the caller places them.
    void createButtons(const Buttons &buttons);
    // Enter or a double-click on one of grid's rows presses OK.
    void setList(RowSetGrid *grid);

    void reject() override;

private:
    std::optional<RowSet> m_rows;
    RowSetGrid *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_back = nullptr;
};
