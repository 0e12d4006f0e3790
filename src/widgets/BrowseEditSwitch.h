#pragma once

#include <QColor>

class QWidget;

// Browse mode: the list can be moved through, fields are read-only.
void MODO_NAVEGACAO(QWidget *window);
// Edit mode: fields open, list locked.
void MODO_EDICAO(QWidget *window);

// Colour of a field closed in browse mode.
inline QColor browseGrey()
{
    return QColor(232, 232, 232);
}
