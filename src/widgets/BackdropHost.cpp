/*
 * Runs a target dialog modally above a dimmed window the size of the screen's work area, with
 * nested calls tracked in five process-wide slots. showBackdrop takes the first empty slot, builds
 * that slot's Backdrop subclass, records it in g_slots and runs its modal loop. The backdrop's
 * one-shot timer starts on its first show or first activation, depending on the subclass. When it
 * fires, showTarget runs the target's own loop and ends the backdrop with the target's result.
 */
#include "widgets/BackdropHost.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <memory>

namespace {

// Process-wide: a window opened through the host may open another through it.
std::array<QPointer<Backdrop>, kBackdropSlots> g_slots;

// The slot is counted from 0; 3 gives BackdropSlot4, and 4 or any other value gives BackdropSlot5.
std::unique_ptr<Backdrop> makeBackdrop(int slot, QDialog *target)
{
    switch (slot) {
    case 0:
        return std::make_unique<BackdropSlot1>(target);
    case 1:
        return std::make_unique<BackdropSlot2>(target);
    case 2:
        return std::make_unique<BackdropSlot3>(target);
    case 3:
        return std::make_unique<BackdropSlot4>(target);
    default:
        return std::make_unique<BackdropSlot5>(target);
    }
}

} // namespace

// Without a parent the backdrop is a top-level window of its own.
Backdrop::Backdrop(QDialog *target, int intervalMs, TimerStart start)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_target(target), m_start(start)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(83, 83, 83));
    setPalette(pal);
    // Opacity 200/255, about 0.78.
    setWindowOpacity(200.0 / 255.0);

    // Without a primary screen the area stays empty and the backdrop gets zero size.
    QRect area;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
        if (area.isEmpty())
            area = screen->geometry();
    }
    // Only the work area's size is used; the backdrop is always placed at (0,0).
    setGeometry(QRect(QPoint(0, 0), area.size()));

    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Backdrop::showTarget);
}

void Backdrop::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started makes a second show leave the timer alone, so the target is opened at most once.
    if (m_start == TimerStart::Shown && !m_started) {
        m_started = true;
        m_timer.start();
    }
}

void Backdrop::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only the first activation counts: the backdrop is activated again when
    // its target's loop ends, and must not show the target a second time.
    if (m_start == TimerStart::Activated && event->type() == QEvent::ActivationChange && isActiveWindow() &&
        !m_started) {
        m_started = true;
        m_timer.start();
    }
}

void Backdrop::showTarget()
{
    m_timer.stop();
    // A target that was destroyed (the QPointer is then null) or is already visible ends the
    // backdrop with cancel.
    if (!m_target || m_target->isVisible()) {
        done(kResultCancel);
        return;
    }
    const int result = m_target->exec();
    // Rejected (0) becomes kResultCancel (2); any other result passes through, for example
    // kResultOk (1).
    done(result == QDialog::Rejected ? kResultCancel : result);
}

int showBackdrop(QDialog *target)
{
    int slot = 0;
    // Example: with slots 0 and 1 in use, slot 2 is taken and a BackdropSlot3 is built.
    while (slot < kBackdropSlots && g_slots[slot])
        ++slot;
    if (slot == kBackdropSlots)
        return 0;
    std::unique_ptr<Backdrop> backdrop = makeBackdrop(slot, target);
    g_slots[slot] = backdrop.get();
    // The slot stays taken while the loop runs, so a target that opens another backdrop gets the
    // next slot; the unique_ptr deletes the backdrop on return.
    const int result = backdrop->exec();
    g_slots[slot] = nullptr;
    return result;
}

Backdrop *backdropInSlot(int slot)
{
    // The public slot numbers run from 1 to 5 and map to indexes 0 to 4.
    if (slot < 1 || slot > kBackdropSlots)
        return nullptr;
    return g_slots[slot - 1];
}
