/*
 * Installs an event filter on a window that catches its close events and, while the supplied
 * predicate reports unsaved edits, asks the user through UserDialogs whether to close anyway.
 * holdsUnsavedEdits is a ready predicate for a grid and its row set. The guard is a child of the
 * window, so Qt deletes it with the window.
 */
#include "widgets/UnsavedEditsGuard.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QWidget>

#include "config/LaunchContract.h"
#include "data/RowSet.h"
#include "base/UserDialogs.h"

namespace {

class UnsavedEditsGuard : public QObject {
public:
    UnsavedEditsGuard(QWidget *window, UserDialogs &dialogs, std::function<bool()> unsaved)
        : QObject(window), m_window(window), m_dialogs(dialogs), m_unsaved(std::move(unsaved))
    {
        // The filter sees the close event before the window's own closeEvent, so consuming it here
        // keeps the window open.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Lets through events of other objects, non-close events, closes of a window already
        // hidden and closes with no unsaved edits; m_unsaved is called only for a visible window's
        // close.
        if (watched != m_window || event->type() != QEvent::Close || !m_window->isVisible() || !m_unsaved())
            return false;
        // A Yes answer lets the close go on; any other answer ignores the event and consumes it.
        if (m_dialogs.question(LaunchContract::processTitle(), unsavedEditsQuestion()) == UserDialogs::Answer::Yes)
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget *m_window;
    UserDialogs &m_dialogs;
    std::function<bool()> m_unsaved;
};

} // namespace

void guardUnsavedEdits(QWidget *window, UserDialogs &dialogs, std::function<bool()> unsaved)
{
    // Not leaked: the window is its parent and deletes it.
    new UnsavedEditsGuard(window, dialogs, std::move(unsaved));
}

bool holdsUnsavedEdits(const QAbstractItemView *grid, const RowSet &rows)
{
    // An open cell editor is the view's widget of its current cell.
    if (grid && grid->indexWidget(grid->currentIndex()))
        return true;
    // A row set that is not open never counts; an open one counts while editing, inserting or
    // holding any pending change.
    return rows.isOpen()
           && (rows.state() == RowSet::State::Edit || rows.state() == RowSet::State::Insert || rows.changeCount() > 0);
}

QString unsavedEditsQuestion()
{
    // Each \r breaks the line, so the question comes after a blank line.
    return QStringLiteral("Existem Alterações Não Salvas!\r\rDeseja Fechar a Janela e Descartar as Alterações?");
}
