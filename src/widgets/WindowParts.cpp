/*
 * Builders for widgets the windows share: buttons Enter cannot press, the coloured title band and
 * the sunken status line. Each widget is created with the given parent, which owns it through Qt
 * parenting.
 */
#include "widgets/WindowParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QPushButton *plainButton(const QString &text, QWidget *parent, const QString &name, int minimumWidth,
                         int minimumHeight)
{
    auto *b = new QPushButton(text, parent);
    // An empty name leaves the object name unset.
    if (!name.isEmpty())
        b->setObjectName(name);
    // Clearing both autoDefault and default keeps Enter in a dialog from pressing this button.
    b->setAutoDefault(false);
    b->setDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    if (minimumHeight > 0)
        b->setMinimumHeight(minimumHeight);
    return b;
}

QFrame *titleBand(const QString &text, QWidget *parent, const BandLook &look, QLabel **label)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("pnlTitulo"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, look.background);
    palette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(palette);
    auto *title = new QLabel(text, band);
    title->setObjectName(QStringLiteral("lblTitulo"));
    QFont big = title->font();
    // A pixel size wins over enlarge; registerBand(5) on a 9-point font gives a 14-point title,
    // maintenanceBand a 16-pixel one.
    if (look.pixelSize > 0)
        big.setPixelSize(look.pixelSize);
    else
        big.setPointSize(big.pointSize() + look.enlarge);
    big.setBold(true);
    title->setFont(big);
    if (look.indented)
        title->setIndent(QFontMetrics(big).horizontalAdvance(QLatin1Char('x')) / 2);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(look.margins);
    layout->addWidget(title);
    // The title is handed out only when the caller asked for it.
    if (label)
        *label = title;
    return band;
}

QLabel *statusLine(const QString &name, QWidget *parent)
{
    auto *status = new QLabel(parent);
    status->setObjectName(name);
    status->setFrameShape(QFrame::StyledPanel);
    status->setFrameShadow(QFrame::Sunken);
    return status;
}
