/*
 * Tests showBackdrop, which shows a dialog modally with a backdrop window placed in a numbered
 * slot for as long as it is open. Five dialogs can nest, each getting the next slot. A sixth call
 * returns 0 without showing its dialog, and every slot is empty again once all calls return. A
 * rejected target, or one that is already visible, gives 2. The backdrop classes differ in their
 * interval but share a frameless, grey, translucent look sized to the work area.
 */
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "widgets/BackdropHost.h"

namespace {

// Snapshot each NestingDialog records once it is on screen, read by the test after the outermost
// call returns.
struct Seen {
    int level;
    QStringList backdrops; // class of each slot's backdrop while this level is shown
    bool visible;
};

// Opens the next level through the host once it is on the screen, then
// closes with 10 + its level.
class NestingDialog : public QDialog {
public:
    // seen and results are shared by reference across every level, so the nested dialogs all
    // append to the test's own lists.
    NestingDialog(int level, int deepest, QList<Seen> &seen, QList<int> &results)
        : m_level(level), m_deepest(deepest), m_seen(seen), m_results(results)
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // The zero-delay timer runs the body on the next event-loop pass, inside the modal loop,
        // after the dialog and its backdrop are shown.
        QTimer::singleShot(0, this, [this] {
            Seen s{m_level, {}, isVisible()};
            // Slots are 1-based up to kBackdropSlots, and an empty slot is stored as an empty
            // string so the test can check that the higher slots are free.
            for (int slot = 1; slot <= kBackdropSlots; ++slot) {
                Backdrop *b = backdropInSlot(slot);
                s.backdrops << (b ? QString::fromLatin1(b->metaObject()->className()) : QString());
            }
            m_seen << s;
            // With deepest 5, level 5 still opens a level 6; that sixth call is refused and
            // returns 0, and level 6 records nothing.
            if (m_level <= m_deepest) {
                // next lives on this stack frame, which is enough because showBackdrop blocks
                // until next is closed.
                NestingDialog next(m_level + 1, m_deepest, m_seen, m_results);
                m_results << showBackdrop(&next);
            }
            // Closing only after the nested call returns makes the results arrive innermost first;
            // for example, level 2 closes with 12 and its host returns that to level 1.
            done(10 + m_level);
        });
    }

private:
    int m_level, m_deepest;
    QList<Seen> &m_seen;
    QList<int> &m_results;
};

} // namespace

TEST(showBackdrop, FiveLevelsNestAndASixthCallReturnsZero)
{
    QList<Seen> seen;
    QList<int> results;
    NestingDialog first(1, 5, seen, results);
    const int result = showBackdrop(&first);

    ASSERT_EQ(seen.size(), 5); // the sixth dialog was never shown
    const QStringList classes{"BackdropSlot1", "BackdropSlot2", "BackdropSlot3", "BackdropSlot4", "BackdropSlot5"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].level, i + 1);
        EXPECT_TRUE(seen[i].visible);
        // Level i+1 sees slots 1 to i+1 holding the matching classes; for example, level 3 sees
        // BackdropSlot1 to BackdropSlot3.
        EXPECT_EQ(seen[i].backdrops.mid(0, i + 1), classes.mid(0, i + 1));
        EXPECT_TRUE(seen[i].backdrops.mid(i + 1).join("").isEmpty());
    }
    // Innermost first: the sixth call, then levels 5 to 2 returning through their hosts.
    EXPECT_EQ(results, (QList<int>{0, 15, 14, 13, 12}));
    EXPECT_EQ(result, 11);
    for (int slot = 1; slot <= kBackdropSlots; ++slot)
        EXPECT_EQ(backdropInSlot(slot), nullptr);
}

TEST(showBackdrop, BackdropLooksAndTimers)
{
    QDialog target;
    BackdropSlot1 b1(&target);
    BackdropSlot4 b4(&target);
    EXPECT_EQ(b1.interval(), 100);
    EXPECT_EQ(b4.interval(), 50);
    EXPECT_TRUE(b1.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(b1.palette().color(QPalette::Window), QColor(83, 83, 83));
    // 200/255 is about 0.784.
    EXPECT_NEAR(b1.windowOpacity(), 200.0 / 255.0, 0.01);
    // Screen-sized: the desktop work area, from the top-left corner.
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(b1.geometry(), QRect(QPoint(0, 0), workArea.size()));
    EXPECT_EQ(b4.geometry(), b1.geometry());
}

TEST(showBackdrop, CancelFromTheTitleBarAndAVisibleTargetGiveTwo)
{
    // Rejects itself just after showing, as closing from the title bar would.
    struct Rejector : QDialog {
        void showEvent(QShowEvent *e) override
        {
            QDialog::showEvent(e);
            QTimer::singleShot(0, this, [this] { reject(); });
        }
    } target;
    // A rejection comes back as 2, not QDialog's Rejected value of 0.
    EXPECT_EQ(showBackdrop(&target), 2);

    QDialog visible;
    visible.show();
    // An already visible target also gives 2 and leaves slot 1 empty.
    EXPECT_EQ(showBackdrop(&visible), 2);
    EXPECT_EQ(backdropInSlot(1), nullptr);
}
