/*
 * A frameless, slightly translucent wait card: a painted hourglass on the left and a bold, centred
 * message label (pST) taking the rest of the width. The hourglass is drawn once into a pixmap when
 * the dialog is built, paintEvent draws the rounded card behind both labels, and showEvent centres
 * the card on the primary screen each time it is shown.
 */
#include "widgets/WaitDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

QPixmap hourglass()
{
    // Transparent fill so only the drawn shapes cover the card.
    QPixmap pix(96, 96);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame(15, 124, 128);
    p.setPen(QPen(frame.darker(130), 3));
    p.setBrush(frame);
    // Top and bottom caps; the glass runs between them, from y 16 to y 80.
    p.drawRoundedRect(QRectF(22, 8, 52, 8), 3, 3);
    p.drawRoundedRect(QRectF(22, 80, 52, 8), 3, 3);
    p.setBrush(QColor(240, 240, 232));
    QPainterPath glass;
    // The bulbs span x 28 to 68 and narrow to a waist from x 44 to 52 at y 48.
    glass.moveTo(28, 16);
    glass.lineTo(68, 16);
    glass.cubicTo(68, 40, 52, 44, 52, 48);
    glass.cubicTo(52, 52, 68, 56, 68, 80);
    glass.lineTo(28, 80);
    glass.cubicTo(28, 56, 44, 52, 44, 48);
    glass.cubicTo(44, 44, 28, 40, 28, 16);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 170, 80));
    QPainterPath sand;
    // Upper sand narrowing to the neck at (48, 46), a heap at the bottom, and a 2-pixel stream
    // from y 48 to 70 joining them.
    sand.moveTo(34, 26);
    sand.lineTo(62, 26);
    sand.cubicTo(60, 38, 50, 42, 48, 46);
    sand.cubicTo(46, 42, 36, 38, 34, 26);
    p.drawPath(sand);
    p.drawEllipse(QRectF(36, 68, 24, 12));
    p.drawRect(QRectF(47, 48, 2, 22));
    return pix;
}

} // namespace

WaitDialog::WaitDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Aguarde..."));
    setFixedSize(402, 103);
    // 230/255 gives about 0.9 opacity.
    setWindowOpacity(230.0 / 255.0);
    // Keeps the corners outside the rounded card see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *picture = new QLabel(this);
    picture->setPixmap(hourglass());
    picture->setFixedSize(96, 96);

    m_pST = new QLabel(QStringLiteral("Aguarde..."), this);
    m_pST->setObjectName(QStringLiteral("pST"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    font.setBold(true);
    m_pST->setFont(font);
    m_pST->setAlignment(Qt::AlignCenter);
    // Black text whatever the style's palette.
    QPalette pal = m_pST->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    m_pST->setPalette(pal);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 16, 4);
    layout->addWidget(picture);
    layout->addWidget(m_pST, 1);
}

void WaitDialog::showEvent(QShowEvent *event)
{
    // For a 1920x1080 screen the centre (960, 540) minus the card's centre (200, 51) puts the
    // top-left at (760, 489).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void WaitDialog::paintEvent(QPaintEvent *)
{
    // The rounded card stands for the shaped background picture.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(252, 252, 246));
    fill.setColorAt(1, QColor(226, 228, 214));
    p.setBrush(fill);
    p.setPen(QPen(QColor(15, 124, 128), 2));
    // Inset by one pixel so the 2-pixel pen is not clipped at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
}
