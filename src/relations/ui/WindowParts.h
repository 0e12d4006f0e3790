#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Pieces the relationship and register windows share.

// A button that Enter never presses: Enter belongs to the fields and lists.
inline QPushButton *plainButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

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
    big.setPointSize(big.pointSize() + enlarge);
    big.setBold(true);
    title->setFont(big);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(title);
    *label = title;
    return band;
}
