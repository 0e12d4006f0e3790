#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;
class RowSet;
class UserDialogs;

// Before window closes (its title-bar button, or close()) while unsaved()
// says it holds edits not yet saved, the user is asked; "Não" keeps the
// window open with its edits. What the window does on closing (discarding
// the edits) is left to it. The guard lives as long as the window.
void guardUnsavedEdits(QWidget *window, UserDialogs &dialogs, std::function<bool()> unsaved);

// A grid's edits: a cell editor open, or rows changed and not yet saved.
bool holdsUnsavedEdits(const QAbstractItemView *grid, const RowSet &rows);

QString unsavedEditsQuestion();
