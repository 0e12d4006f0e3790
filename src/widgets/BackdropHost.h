#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

// Modal results of the program's windows.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;

// A dimmed, borderless, work-area-sized window that shows its target window
// modally on top of itself once its one-shot timer fires, and ends with the
// target's result. It does not own the target.
class Backdrop : public QDialog {
    Q_OBJECT

public:
    enum class TimerStart { Shown, Activated };

    Backdrop(QDialog *target, int intervalMs, TimerStart start);
    QDialog *target() const { return m_target; }
    int interval() const { return m_timer.interval(); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showTarget();

    QPointer<QDialog> m_target;
    QTimer m_timer;
    TimerStart m_start;
    bool m_started = false;
};

// One class per slot: alike but for when and how soon the timer fires.
// Host form: TFrmFundo
class BackdropSlot1 : public Backdrop {
    Q_OBJECT
public:
    explicit BackdropSlot1(QDialog *target) : Backdrop(target, 100, TimerStart::Shown) {}
};
// Host form: TFrmFundo2
class BackdropSlot2 : public Backdrop {
    Q_OBJECT
public:
    explicit BackdropSlot2(QDialog *target) : Backdrop(target, 100, TimerStart::Shown) {}
};
// Host form: TFrmFundo3
class BackdropSlot3 : public Backdrop {
    Q_OBJECT
public:
    explicit BackdropSlot3(QDialog *target) : Backdrop(target, 100, TimerStart::Shown) {}
};
// Host form: TFrmFundo4
class BackdropSlot4 : public Backdrop {
    Q_OBJECT
public:
    explicit BackdropSlot4(QDialog *target) : Backdrop(target, 50, TimerStart::Activated) {}
};
// Host form: TFrmFundo5
class BackdropSlot5 : public Backdrop {
    Q_OBJECT
public:
    explicit BackdropSlot5(QDialog *target) : Backdrop(target, 50, TimerStart::Activated) {}
};

inline constexpr int kBackdropSlots = 5;

// Shows target modally over a backdrop in the first free of five slots, so up
// to five levels nest. Returns the target's modal result (a target closed
// from its title bar counts as cancel, 2), 2 when the target could not be
// shown (already visible), or 0 without showing anything when every slot is
// taken. The caller keeps ownership of target and destroys it afterwards.
// Host: MOSTRA_FUNDO
int showBackdrop(QDialog *target);

// The backdrop in slot (1 to 5), or nullptr when the slot is empty.
Backdrop *backdropInSlot(int slot);
