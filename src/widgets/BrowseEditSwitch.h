#pragma once

#include <QColor>

class QWidget;

// Browse mode: the list can be moved through, fields are read-only.
// Host: MODO_NAVEGACAO
void applyBrowseMode(QWidget *window);
// Edit mode: fields open, list locked.
// Host: MODO_EDICAO
void applyEditMode(QWidget *window);

// Colour of a field closed in browse mode.
inline QColor browseGrey()
{
    return QColor(232, 232, 232);
}
