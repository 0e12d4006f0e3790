/*
 * Tests applyBrowseMode and applyEditMode, which walk a window's controls and enable or disable
 * each one by its kind, object name and control tag. A table of rows gives each kind's expected
 * state in both modes. Unchanged means the switch leaves the widget as it found it, and grey rows
 * also get a grey Base colour in browse and the application's Base back in edit. Every row is run
 * from both an enabled and a disabled start, so Unchanged can be told apart from a forced state.
 * Further tests check that inner parts, plain frames and child windows are left alone, while tab
 * pages and scroll-area contents are switched.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "widgets/BrowseEditSwitch.h"
#include "widgets/ControlKinds.h"
#include "widgets/DateField.h"

namespace {

// Unchanged is checked against the state the widget started in, not against a fixed value.
enum class Expect { Enabled, Disabled, Unchanged };

struct Row {
    const char *what;
    std::function<QWidget *(QWidget *parent)> make;
    Expect browse;
    Expect edit;
    bool grey = false; // grey in browse, window colour in edit
};

// The factory sets the object name and tag before the switch sees the widget; the defaults are an
// empty name and tag 0.
template <typename T> std::function<QWidget *(QWidget *)> make(const char *name = "", int tag = 0)
{
    return [name, tag](QWidget *parent) {
        QWidget *w = new T(parent);
        w->setObjectName(QLatin1String(name));
        setControlTag(w, tag);
        return w;
    };
}

} // namespace

TEST(BrowseEditSwitch, EachKindFollowsItsRow)
{
    using E = Expect;
    // Push buttons match ok/cancel names with case (BTNOK counts as an other button), but glyph
    // buttons do not. Tag 99 exempts date fields, and the grid goes the other way from the fields.
    // For styled glyph buttons the name and the tag decide together, and tag 3 ends enabled in
    // both modes.
    const QList<Row> rows = {
        {"text field", make<QLineEdit>(), E::Disabled, E::Enabled, true},
        {"memo", make<QPlainTextEdit>(), E::Disabled, E::Enabled, true},
        {"drop-down", make<QComboBox>(), E::Disabled, E::Enabled, true},
        {"date field", make<QDateEdit>(), E::Disabled, E::Enabled, true},
        {"date field tag 99", make<QDateEdit>("", 99), E::Unchanged, E::Unchanged},
        {"date field with empty state", make<DateField>(), E::Disabled, E::Enabled, true},
        {"date field with empty state, tag 99", make<DateField>("", 99), E::Unchanged, E::Unchanged},
        {"styled text field", make<StyledEdit>(), E::Unchanged, E::Unchanged},
        {"check box", make<QCheckBox>(), E::Disabled, E::Enabled},
        {"radio group", make<RadioGroup>(), E::Disabled, E::Enabled},
        {"styled radio group", make<StyledRadioGroup>(), E::Unchanged, E::Enabled},
        {"speed button", make<QToolButton>(), E::Disabled, E::Enabled},
        {"grid", make<QTableView>(), E::Enabled, E::Disabled},
        {"push btnOK", make<QPushButton>("btnOK"), E::Disabled, E::Enabled},
        {"push btncancel", make<QPushButton>("btncancel"), E::Disabled, E::Enabled},
        {"push BTNOK (case counts)", make<QPushButton>("BTNOK"), E::Enabled, E::Disabled},
        {"push other", make<QPushButton>("btnIncluir"), E::Enabled, E::Disabled},
        {"glyph btnok", make<GlyphButton>("btnok"), E::Disabled, E::Enabled},
        {"glyph BtnCancel", make<GlyphButton>("BtnCancel"), E::Disabled, E::Enabled},
        {"glyph other", make<GlyphButton>("btnSair"), E::Enabled, E::Disabled},
        {"styled named tag 2", make<StyledGlyphButton>("btAux", 2), E::Enabled, E::Disabled},
        {"styled named tag 0", make<StyledGlyphButton>("BTNOK", 0), E::Disabled, E::Enabled},
        {"styled named tag 66", make<StyledGlyphButton>("btnCancel", 66), E::Disabled, E::Enabled},
        {"styled tag 2", make<StyledGlyphButton>("btGravar", 2), E::Disabled, E::Enabled},
        {"styled tag 3", make<StyledGlyphButton>("btImprimir", 3), E::Enabled, E::Enabled},
        {"styled tag 66", make<StyledGlyphButton>("btConfirma", 66), E::Disabled, E::Enabled},
        {"styled tag 0", make<StyledGlyphButton>("btIncluir", 0), E::Enabled, E::Disabled},
    };

    // Running from both starts is what makes Unchanged visible: a forced state gives the same
    // result from either start, while Unchanged follows the start.
    for (const bool startEnabled : {true, false}) {
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        QList<QWidget *> widgets;
        for (const Row &r : rows) {
            QWidget *w = r.make(&window);
            w->setEnabled(startEnabled);
            layout->addWidget(w);
            widgets << w;
        }
        const auto check = [&](bool edit) {
            for (int i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(std::string(rows[i].what) + (edit ? " edit" : " browse") +
                             (startEnabled ? " from enabled" : " from disabled"));
                const Expect e = edit ? rows[i].edit : rows[i].browse;
                // For example, an Unchanged row started disabled must still be disabled, while an
                // Enabled row must be enabled from either start.
                const bool expected = e == Expect::Unchanged ? startEnabled : e == Expect::Enabled;
                EXPECT_EQ(widgets[i]->isEnabled(), expected);
                if (rows[i].grey) {
                    EXPECT_EQ(widgets[i]->palette().color(QPalette::Base),
                              edit ? QApplication::palette(widgets[i]).color(QPalette::Base) : browseGrey());
                }
            }
        };
        applyBrowseMode(&window);
        check(false);
        // Resetting to the start state before edit mode keeps the edit check independent of what
        // browse mode did.
        for (QWidget *w : widgets)
            w->setEnabled(startEnabled);
        applyEditMode(&window);
        check(true);
    }
}

TEST(BrowseEditSwitch, InnerPartsAndOtherWindowsAreLeftAlone)
{
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *date = new QDateEdit(&window);
    setControlTag(date, 99);
    layout->addWidget(date);
    auto *group = new QGroupBox(&window); // a plain frame: its fields are switched, not the frame
    auto *inner = new QLineEdit(group);
    layout->addWidget(group);
    // A child dialog is a separate window, so its line edit must keep its state.
    QDialog other(&window);
    auto *foreign = new QLineEdit(&other);

    applyBrowseMode(&window);
    EXPECT_TRUE(date->isEnabled());
    // Tag 99 also spares the date edit's inner line edit, so the composite's parts are not
    // switched on their own.
    EXPECT_TRUE(date->findChild<QLineEdit *>()->isEnabled());
    EXPECT_TRUE(group->isEnabled());
    // The field inside a plain group box is still switched, even though the group box itself is
    // not.
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(foreign->isEnabled());
}

TEST(BrowseEditSwitch, ControlsOnTabPagesAndInScrollAreasAreSwitched)
{
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget(&window);
    auto *page = new QWidget;
    auto *onPage = new QLineEdit(page);
    auto *grid = new QTableView(page);
    tabs->addTab(page, "page");
    // Scroll buttons give the tab bar tool buttons of its own, yet the tab bar must stay enabled
    // in browse mode.
    tabs->setUsesScrollButtons(true);
    layout->addWidget(tabs);
    auto *scroll = new QScrollArea(&window);
    auto *content = new QWidget;
    auto *inScroll = new QLineEdit(content);
    // setWidget places the content under the scroll area's viewport, so the switch must reach
    // controls nested there.
    scroll->setWidget(content);
    layout->addWidget(scroll);

    applyBrowseMode(&window);
    EXPECT_FALSE(onPage->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_FALSE(inScroll->isEnabled());
    EXPECT_TRUE(tabs->tabBar()->isEnabled());
    applyEditMode(&window);
    EXPECT_TRUE(onPage->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(inScroll->isEnabled());
}
