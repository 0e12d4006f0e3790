/*
 * Builds a filled frame with fixed margins that holds one bold label, and passes that label back
 * through the out-parameter so that callers can change the title later.
 */
#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

// The coloured band with a title across the top of the relationship windows
// and their pickers.
inline QFrame *titleBand(const QString &text, QWidget *parent, QLabel **label, int enlarge = 5)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("pnlTitulo"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(51, 98, 115));
    palette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(palette);
    auto *title = new QLabel(text, band);
    title->setObjectName(QStringLiteral("lblTitulo"));
    QFont big = title->font();
    // The enlarge value adds points to the label's inherited size, so the default turns a 9-point
    // font into 14 points.
    big.setPointSize(big.pointSize() + enlarge);
    big.setBold(true);
    title->setFont(big);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(title);
    *label = title;
    return band;
}
